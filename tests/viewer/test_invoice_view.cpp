/*
 * Opens invoice files in the real main window and checks the rendered page, the labels, the
 * buttons, the message box and the document kept in App(). Files are written to one temporary
 * folder, and open() hands a path to the window and waits for the web view before any text is
 * read. Pages load asynchronously, so a spy on loadFinished is created before the action that
 * starts the load. The window, App().fileXML and the chosen stylesheet outlive a test. init
 * therefore resets the box, the stylesheet and the log, and a test that needs an invoice on show
 * opens one itself.
 */
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include "shell/app.h"
#include "shell/core/paths.h"
#include "shell/core/preferences.h"
#include "shell/file_types.h"
#include "support/invoice_fixtures.h"
#include "support/log_lines.h"
#include "support/message_box.h"
#include "support/test_main.h"
#include "support/view_text.h"
#include "viewer/decoding/xml.h"
#include "viewer/listbox.h"
#include "viewer/main_window.h"

namespace {

// Created at the first call and shared by all helpers; the folder and its files are removed when
// the process ends.
QTemporaryDir& folder() {
    static QTemporaryDir dir;
    return dir;
}

// Writing to a name already used replaces the file, which lets showInvoice reuse one name for each
// supplier.
QString writeFile(const QString& name, const QByteArray& bytes) {
    QFile file(folder().filePath(name));
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(bytes);
    // The path is taken before the destructor of file flushes and closes it, so the caller
    // receives the name of a complete file.
    return file.fileName();
}

// The supplier goes into the XML as raw bytes. Callers have to escape markup themselves and use
// the encoding that the declaration names.
QByteArray invoiceOf(const QByteArray& supplier) {
    Fixtures::Invoice wanted;
    wanted.supplier = supplier;
    return Fixtures::invoice(wanted);
}

// The page shown at rest. Comparing the view's URL with it tells whether the window has left the
// invoice.
QUrl manual() { return QUrl::fromLocalFile(Paths::resource(QStringLiteral("Manuale/index.htm"))); }

// Shows a file as the open command would, and waits for the page when one is due.
void open(const QString& path, bool newPage = true) {
    class mainWindow& w = mainWindow();
    // Has to exist before the call, or a load that finishes within it would go unnoticed. For the
    // same reason the wait is skipped when a signal has already been recorded.
    QSignalSpy loaded(w.HTMLVisore, &QWebEngineView::loadFinished);
    w.CaricaSingolaFatturaConFolderitem(path);
    if (newPage && loaded.isEmpty())
        QVERIFY(loaded.wait(15000));
}

// The fixed name mostrata.xml is what later checks expect to find in the file name label.
void showInvoice(const QByteArray& supplier) { open(writeFile(QStringLiteral("mostrata.xml"), invoiceOf(supplier))); }

}  // namespace

class TestInvoiceView : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        FileAccettati::_Initialize();
        App().Event_Open();
        mainWindow();
        // Lets the first page finish, so that its loadFinished is not taken for that of the first
        // file opened by a test.
        QVERIFY(waitForLoad(mainWindow().HTMLVisore));
    }

    void init() {
        ShownBox::close();
        // A stylesheet picked by one test would otherwise apply to the invoices of the next. This
        // comes before the log is removed, because changing the stylesheet can write a line.
        mainWindow().gui_popUpXSL->setCurrentIndex(0);
        QFile::remove(Paths::logFile());
    }

    void everyKindOfFileIsShown_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("supplier");
        const QByteArray plain = invoiceOf("Rossi Ferramenta");
        QTest::newRow("plain") << "IT01_A.xml" << plain << "Rossi Ferramenta";
        QTest::newRow("plain, capital extension") << "IT01_B.XML" << plain << "Rossi Ferramenta";
        // Each envelope below holds a supplier of its own, so text left over from another row
        // cannot satisfy the check.
        QTest::newRow("DER envelope") << "IT01_C.xml.p7m" << Fixtures::signedDer(invoiceOf("Bianchi DER"))
                                      << "Bianchi DER";
        // Kept in a variable because indefinite() needs the same bytes twice: inside the signed
        // envelope and on their own.
        const QByteArray content = invoiceOf("Verdi BER");
        QTest::newRow("BER envelope") << "IT01_D.xml.p7m"
                                      << Fixtures::indefinite(Fixtures::signedDer(content), content, 1000)
                                      << "Verdi BER";
        QTest::newRow("Base64 with CRLF")
            << "IT01_E.xml.p7m" << Fixtures::base64(Fixtures::signedDer(invoiceOf("Neri Base64")), 76, "\r\n")
            << "Neri Base64";
        Fixtures::Invoice cp1252;
        // The declaration has to match the bytes below: in Windows-1252, E8 is è, E0 is à and 80
        // is the euro sign. The last one also rules out a reading as Latin-1, where 80 is a
        // control character.
        cp1252.declaration = "<?xml version=\"1.0\" encoding=\"windows-1252\"?>";
        // Each hex escape is followed by a character that is not a hex digit, a space or "u"; a
        // digit would be read as part of the escape.
        cp1252.supplier = "Caff\xe8 Societ\xe0 \x80uro";
        QTest::newRow("Windows-1252 envelope") << "IT01_F.xml.p7m" << Fixtures::signedDer(Fixtures::invoice(cp1252))
                                               << QStringLiteral("Caffè Società €uro");
    }
    void everyKindOfFileIsShown() {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, supplier);
        class mainWindow& w = mainWindow();
        // Starts from the manual, so that the labels and enabled buttons checked below come from
        // this file and not from the row before.
        w.mostraManuale();
        open(writeFile(name, bytes));
        QVERIFY2(!ShownBox::current().open, qPrintable(ShownBox::current().spiega));
        QVERIFY(viewText(w.HTMLVisore).contains(supplier));
        QCOMPARE(w.gui_filename->text(), name);
        // The type is what follows the last dot, in the case it was written: "XML" for IT01_B.XML,
        // "p7m" for IT01_C.xml.p7m.
        QCOMPARE(w.gui_filetype->text(), name.section(u'.', -1));
        QVERIFY(w.gui_stampaFatturaSingola->isEnabled());
        QVERIFY(w.gui_popUpXSL->isEnabled());
        QVERIFY(App().fileXML);
    }

    void refusalsReturnToTheManual_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");  // empty: no such file
        QTest::addColumn<QString>("cosa");
        QTest::addColumn<QString>("spiega");
        // The content is no invoice either, but the message differs from the one for altro.xml, so
        // the check for a time stamp has to win over the check for an invoice.
        QTest::newRow("time stamp") << "IT01_MT_001.xml" << QByteArray("<x/>") << "Non riesco a caricare il file"
                                    << "Questa è una marca temporale, non una fattura";
        QTest::newRow("moved away")
            << "sparita.xml" << QByteArray() << "Eccezione sollevata!"
            << "Non riesco a caricare la fattura: sparita.xml\nÈ per caso stata spostata dalla directory di lavoro?";
        QTest::newRow("no invoice") << "altro.xml" << QByteArray("<nota>ciao</nota>") << "Non riesco a caricare il file"
                                    << "Questo è un file XML ma non una fattura elettronica";
        QTest::newRow("envelope moved away")
            << "sparita.p7m" << QByteArray() << "Eccezione sollevata!"
            << "Non riesco a caricare la fattura: sparita.p7m\nÈ per caso stata spostata dalla directory di lavoro?";
    }
    void refusalsReturnToTheManual() {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, cosa);
        QFETCH(QString, spiega);
        // Gives the refusal something to take away: without an invoice on show, the empty labels
        // and disabled buttons would prove nothing.
        showInvoice("Prima Fattura");
        class mainWindow& w = mainWindow();
        // Holding a shared pointer keeps the old document alive, so the comparison at the end
        // cannot match a new one that happens to reuse its address.
        const std::shared_ptr<XmlDocument> before = App().fileXML;
        // One row is enough to see that the return to the manual empties the list.
        w.listbox_fatture->AddRow();
        // For the files that were moved away only the path is put together, as writeFile would
        // create them.
        const QString path = bytes.isEmpty() ? folder().filePath(name) : writeFile(name, bytes);
        // Waits for a page here too, because the refusal loads the manual.
        open(path);

        const ShownBox box = ShownBox::current();
        QVERIFY(box.open);
        QCOMPARE(box.cosa, cosa);
        QCOMPARE(box.spiega, spiega);
        QCOMPARE(w.HTMLVisore->url(), manual());
        QCOMPARE(w.gui_filename->text(), QString());
        QVERIFY(!w.gui_stampaFatturaSingola->isEnabled());
        QVERIFY(!w.gui_popUpXSL->isEnabled());
        QCOMPARE(w.listbox_fatture->rowCount(), 0);
        QCOMPARE(App().fileXML, before);  // the last invoice is kept, though not shown
    }

    void contentThatIsNotXmlKeepsTheInvoiceShown_data() {
        QTest::addColumn<QString>("before");  // what the window shows when the file is refused
        QTest::addColumn<QString>("name");    // the labels after the refusal: the invoice still shown
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("printable");
        QTest::newRow("an invoice") << "invoice"
                                    << "mostrata.xml"
                                    << "xml" << true;
        // Cancelling the dialog empties the name label and turns printing off while the invoice
        // stays in view. The refusal that follows must write the invoice's name back, but leave
        // printing off.
        QTest::newRow("an invoice, open dialog cancelled") << "cancelled"
                                                           << "mostrata.xml"
                                                           << "xml" << false;
        QTest::newRow("the manual") << "manual"
                                    << ""
                                    << "" << false;
    }
    void contentThatIsNotXmlKeepsTheInvoiceShown() {
        QFETCH(QString, before);
        QFETCH(QString, name);
        QFETCH(QString, type);
        QFETCH(bool, printable);
        class mainWindow& w = mainWindow();
        // Opened for the manual row as well, so that App().fileXML holds a document there although
        // the view does not show it.
        showInvoice("Prima Fattura");
        if (before == u"manual") {
            w.mostraManuale();
            // The manual must have finished loading before its address is noted as the page to be
            // kept.
            QVERIFY(waitForLoad(w.HTMLVisore));
        } else if (before == u"cancelled") {
            // Answers at once as a cancelled dialog would, so no real dialog waits for a user.
            mainWindow::setFileChooser([](const QString&, const QString&, const QString&) { return std::nullopt; });
            // A work folder, so that no warning waits to be read before the dialog.
            PreferencesModule::Preferences().Set(QStringLiteral("dirLavoro"), QDir::tempPath());
            w.gui_caricaftt->click();
            // Preferences outlive this row, and a folder left here would suppress the warning that
            // another test waits for.
            PreferencesModule::Preferences().Set(QStringLiteral("dirLavoro"), QString());
            mainWindow::setFileChooser({});
            // Cancelling leaves a message box open. It is closed so that the box read below can
            // only be that of the refused file.
            ShownBox::close();
        }
        const std::shared_ptr<XmlDocument> kept = App().fileXML;
        const QUrl page = w.HTMLVisore->url();
        // The envelope can be opened but its content breaks off as XML, so the error arises in the
        // parser, after the unwrapping. Passing false skips the wait, since the page stays and no
        // load would come.
        open(writeFile(QStringLiteral("rotta.xml.p7m"), Fixtures::signedDer("<fattura><non chiusa>")), false);

        const ShownBox box = ShownBox::current();
        QCOMPARE(box.cosa, QStringLiteral("Eccezione sollevata!"));
        // Only the beginning is compared, because the XML parser's own message follows.
        QVERIFY(
            box.spiega.startsWith(QStringLiteral("Non riesco a caricare la fattura rotta.xml.p7m\n\nErrore XML: ")));
        QCOMPARE(w.HTMLVisore->url(), page);
        QCOMPARE(App().fileXML, kept);
        // The labels, the view and the print button speak of one file.
        QCOMPARE(w.gui_filename->text(), name);
        QCOMPARE(w.gui_filetype->text(), type);
        QCOMPARE(w.gui_stampaFatturaSingola->isEnabled(), printable);
        if (before != u"manual")
            QVERIFY(viewText(w.HTMLVisore).contains(QStringLiteral("Prima Fattura")));
    }

    void aPageThatCannotBeWrittenLeavesNothingShown_data() {
        QTest::addColumn<bool>("restyle");  // the page of a stylesheet picked, or of an invoice opened
        QTest::addColumn<QString>("dove");
        QTest::newRow("invoice opened") << false << "Locazione:mainWindow.caricaSingolaFatturaConFolderItem";
        QTest::newRow("stylesheet picked") << true << "Locazione:mainWindow.gui_popUpXSL.Change";
    }
    void aPageThatCannotBeWrittenLeavesNothingShown() {
        QFETCH(bool, restyle);
        QFETCH(QString, dove);
        class mainWindow& w = mainWindow();
        showInvoice("Prima Fattura");
        // The temporary folder goes away under the program (a cleaner, a full disk).
        const QString temporary = App().temporaryFolder();
        // With the folder gone the page file cannot be created. This has to happen after the first
        // invoice is shown, which needs the folder itself.
        QVERIFY(QDir(temporary).removeRecursively());
        // The load awaited below is that of the manual, since no page of an invoice is produced in
        // either branch.
        QSignalSpy loaded(w.HTMLVisore, &QWebEngineView::loadFinished);
        if (restyle)
            w.gui_popUpXSL->setCurrentText(QStringLiteral("Ministeriale"));
        else
            w.CaricaSingolaFatturaConFolderitem(writeFile(QStringLiteral("seconda.xml"), invoiceOf("Seconda Fattura")));
        // Put back at once, so that the tests after this one have a folder to write their pages
        // to.
        QVERIFY(QDir().mkpath(temporary));  // the page is written, or not, within the call
        QVERIFY(loaded.wait(15000));

        const ShownBox box = ShownBox::current();
        QVERIFY(box.open);
        QCOMPARE(box.cosa, QStringLiteral("Eccezione sollevata!"));
        QCOMPARE(box.dove, dove);
        QVERIFY2(box.spiega.startsWith(
                     QStringLiteral("Non riesco a scrivere la pagina della fattura nella cartella temporanea ") +
                     temporary + QStringLiteral(":\n")),
                 qPrintable(box.spiega));
        // At rest: neither the invoice before nor the new one, and nothing to print.
        QCOMPARE(w.HTMLVisore->url(), manual());
        QCOMPARE(w.gui_filename->text(), QString());
        QCOMPARE(w.gui_filetype->text(), QString());
        QVERIFY(!w.gui_stampaFatturaSingola->isEnabled());
        QVERIFY(!w.gui_popUpXSL->isEnabled());
        QVERIFY(!viewText(w.HTMLVisore).contains(QStringLiteral("Prima Fattura")));
        QVERIFY(TestSupport::logFileLines(Qt::SkipEmptyParts)
                    .last()
                    .contains(QStringLiteral(" - Non riesco a scrivere la pagina ")));
    }

    void switchingTheStylesheetRendersAgain() {
        showInvoice("Stile Srl");
        class mainWindow& w = mainWindow();
        // Opening the invoice may log lines, so the log is emptied here for the check that the
        // next two stylesheets write nothing.
        QFile::remove(Paths::logFile());
        const QString standardText = viewText(w.HTMLVisore);

        // One spy serves the three changes below, because wait() looks for a new signal each time
        // and ignores those already recorded.
        QSignalSpy loaded(w.HTMLVisore, &QWebEngineView::loadFinished);
        w.gui_popUpXSL->setCurrentText(QStringLiteral("Ministeriale"));
        QVERIFY(loaded.wait(15000));
        QVERIFY(viewText(w.HTMLVisore).contains(QStringLiteral("FATTURA ELETTRONICA")));
        w.gui_popUpXSL->setCurrentText(QStringLiteral("AssoSoftware"));
        QVERIFY(loaded.wait(15000));
        QVERIFY(viewText(w.HTMLVisore).contains(QStringLiteral("Cedente/prestatore (fornitore)")));
        QVERIFY(TestSupport::logFileLines(Qt::SkipEmptyParts).isEmpty());  // only "Standard" is logged

        // The choice applies to the next invoice too.
        showInvoice("Dopo Srl");
        QVERIFY(viewText(w.HTMLVisore).contains(QStringLiteral("Cedente/prestatore (fornitore)")));

        QFile::remove(Paths::logFile());
        w.gui_popUpXSL->setCurrentText(QStringLiteral("Standard"));
        QVERIFY(loaded.wait(15000));
        QCOMPARE(TestSupport::logFileLines(Qt::SkipEmptyParts),
                 QStringList{QStringLiteral(
                     "mainWindow.gui_popUpXSL.Change - Sono sotto Win o MacOS quindi applico il mio foglio di "
                     "stile originale 'app.kFoglioDiStileXSL_originaleTivendo' ")});
        // Both texts come from the same stylesheet, so the difference lies in the invoice: going
        // back to Standard renders the current document, not the page shown before.
        QVERIFY(viewText(w.HTMLVisore) != standardText);  // the later invoice, in Standard
        QVERIFY(viewText(w.HTMLVisore).contains(QStringLiteral("Dopo Srl")));
    }

    // Goes through three openings in a row: with a work folder set, with none, and with none while
    // Documents is missing too. The order counts, because the last part does away with the folder
    // that the second part expects the dialog to start in.
    void theOpenCommandStartsInTheWorkFolder() {
        class mainWindow& w = mainWindow();
        showInvoice("Aperta Srl");
        QString title, start, filter;
        // Records what the command hands to the dialog. The variables are captured by reference,
        // so the chooser must be replaced before they go out of scope.
        mainWindow::setFileChooser([&](const QString& t, const QString& f, const QString& types) {
            title = t;
            start = f;
            filter = types;
            return std::optional<QString>();  // cancelled
        });

        PreferencesModule::Preferences().Set(QStringLiteral("dirLavoro"), QStringLiteral("/non/esiste/piu"));
        w.gui_caricaftt->click();
        QCOMPARE(title, QStringLiteral("Scegli un file XML o PM7"));
        QCOMPARE(start, QStringLiteral("/non/esiste/piu"));  // handed over unchecked, without a message
        QCOMPARE(filter, FileAccettati::xml().nameFilter());

        // Cancelled: only the print button goes off, the invoice stays.
        ShownBox box = ShownBox::current();
        QCOMPARE(box.cosa, QStringLiteral("Eccezione sollevata!"));
        QCOMPARE(box.dove, QStringLiteral("Locazione: mainWindow.caricaSingolaFatturaConFolderItem"));
        QCOMPARE(box.spiega,
                 QStringLiteral("L'utente ha deliberatamente scelto di uscire dalla finestra di selezione"));
        QVERIFY(!w.gui_stampaFatturaSingola->isEnabled());
        QVERIFY(w.gui_popUpXSL->isEnabled());
        // The name label is emptied although the invoice stays in view, as the next line confirms.
        QCOMPARE(w.gui_filename->text(), QString());
        QVERIFY(viewText(w.HTMLVisore).contains(QStringLiteral("Aperta Srl")));

        // No work folder: a warning, and once it is closed the dialog opens in
        // Documents (opened with the warning, it would cover it).
        ShownBox::close();
        PreferencesModule::Preferences().Set(QStringLiteral("dirLavoro"), QString());
        // Starts as true, so that the check below also fails if the chooser is never called.
        bool warningOpenWithDialog = true;
        mainWindow::setFileChooser([&](const QString&, const QString& f, const QString&) {
            start = f;
            warningOpenWithDialog = ShownBox::current().open;
            return std::optional<QString>(writeFile(QStringLiteral("scelta.xml"), invoiceOf("Scelta Srl")));
        });
        // Has to be set up before the click, which does not return until the warning is closed and
        // the chooser has run. The timer fires while the warning is open, and copies its texts
        // before closing it.
        QTimer::singleShot(100, this, [&] {
            box = ShownBox::current();
            ShownBox::close();  // the user reads it and presses OK
        });
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        // The folder must exist for this part, because the command falls back to the home folder
        // when it does not.
        QVERIFY(QDir().mkpath(documents));
        // Created before the click, since the file returned by the chooser starts loading within
        // it.
        QSignalSpy loaded(w.HTMLVisore, &QWebEngineView::loadFinished);
        w.gui_caricaftt->click();
        // Can be checked straight after the click, because the chooser has already run by then.
        QVERIFY(!warningOpenWithDialog);
        QCOMPARE(start, documents);
        QCOMPARE(box.cosa, QStringLiteral("Attenzione"));
        QCOMPARE(box.dove, QStringLiteral("Locazione: App.FileCaricafattura"));
        QCOMPARE(box.spiega, QStringLiteral("Non avendo specificato alcuna cartella di lavoro, viene selezionata la "
                                            "cartella 'Documenti'\n\nPer selezionare la cartella di lavoro, accedi al "
                                            "menu File -> Preferenze..."));
        QVERIFY(loaded.wait(15000));
        QVERIFY(viewText(w.HTMLVisore).contains(QStringLiteral("Scelta Srl")));
        QVERIFY(w.gui_stampaFatturaSingola->isEnabled());

        // A home without Documents: the dialog opens in the home, not on a
        // file name that does not exist.
        QVERIFY(QDir(documents).removeRecursively());
        // The work folder is still unset, so the warning comes up again and has to be closed from
        // a timer, as before.
        QTimer::singleShot(100, this, [] { ShownBox::close(); });
        mainWindow::setFileChooser([&](const QString&, const QString& f, const QString&) {
            start = f;
            return std::optional<QString>();
        });
        w.gui_caricaftt->click();
        QCOMPARE(start, QDir::homePath());
        ShownBox::close();
        // Takes away the chooser that refers to the local variable start, before that variable
        // ceases to exist.
        mainWindow::setFileChooser({});
    }

    void invoiceTextIsShownAsText() {
        class mainWindow& w = mainWindow();
        // The entities keep the XML well formed, and the parser turns them into real angle
        // brackets in the supplier's name. The page has to escape them again.
        showInvoice("&lt;b&gt;Grassetto&lt;/b&gt; &lt;img src=x onerror=alert(1)&gt;");
        const QString text = viewText(w.HTMLVisore);
        // Were the name taken as markup, the tags would be missing from the visible text:
        // "Grassetto" would simply be bold and the img element would show no text at all.
        QVERIFY(text.contains(QStringLiteral("<b>Grassetto</b> <img src=x onerror=alert(1)>")));
    }
};

BRUVALLINA_TEST_MAIN(TestInvoiceView)
#include "test_invoice_view.moc"
