/*
 * Takes the program's main window through opening, rest, resizing, list painting, page loading,
 * printing and closing, and checks what can be seen or read at each stage. Qt Test runs the slots
 * in the order they are declared, and they work on one window, which initTestCase opens and the
 * last slot closes. The order therefore matters: the log and the state at rest are checked before
 * later slots put other pages into the view, and slots that fill a list or resize the window put
 * that back for those that follow.
 */
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QPrinter>
#include <QStyle>
#include <QToolButton>

#include "shell/app.h"
#include "shell/core/paths.h"
#include "shell/core/preferences.h"
#include "shell/menu_bar.h"
#include "support/log_lines.h"
#include "support/message_box.h"
#include "support/test_main.h"
#include "support/view_text.h"
#include "viewer/listbox.h"
#include "viewer/main_window.h"
#include "viewer/search_picture.h"

namespace {

// Paints the list's viewport into an image and reads one pixel, 5 to the right of the first column
// and 3 below the row's top. With a first column of 30 the pixel for row 2 is at x = 35, y = 2 *
// kRowHeight + 3. The row need not exist, since its place comes from the fixed row height, so the
// tint below the last row can be checked too.
QColor pixelOfRow(Listbox* list, int row) {
    QImage image(list->viewport()->size(), QImage::Format_ARGB32);
    list->viewport()->render(&image);
    return image.pixelColor(list->columnWidth(0) + 5, row * Listbox::kRowHeight + 3);
}

}  // namespace

class TestMainWindow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        App().Event_Open();
        // Removed after the open event and before the window is made, so that the log holds just
        // what the window's opening writes.
        QFile::remove(Paths::logFile());
        mainWindow();
        QVERIFY(waitForLoad(mainWindow().HTMLVisore));
    }

    void openingLogsAndTitles() {
        QCOMPARE(TestSupport::logFileLines(Qt::SkipEmptyParts),
                 (QStringList{
                     "mainWindow.Open - Setto la data nella finestra principale",
                     "mainWindow.Open - Chiedo alla finestra di andare in modalità massimizzata",
                     "mainWindow.Open - Se presente un database, ripopolo la listbox fornitori a sinistra",
                     "mainWindow.Open - Mostro il manuale a destra",
                     "mainWindow.mostraManuale - mostro il manuale su MacOS",
                 }));
        // Day and month are written without a leading zero: 2 October 2019 gives 2/10/2019.
        QCOMPARE(mainWindow::titleFor(1, 1, QDate(2019, 10, 2)),
                 QStringLiteral("La Bruvallina - versione 1.1 del 2/10/2019"));
        QVERIFY(mainWindow().windowTitle().startsWith(QStringLiteral("La Bruvallina - versione 1.1 del ")));
        QVERIFY(mainWindow().isMaximized());
        QVERIFY(App().AutoQuit());
        QCOMPARE(mainWindow().menuBar()->actions(), MainMenuBar().menus());
        QCOMPARE(&mainWindow(), mainWindow::existing());
    }

    void restsWithTheManual() {
        // The keyword class is needed because the function mainWindow() has the same name as the
        // class and hides it.
        class mainWindow& w = mainWindow();
        QCOMPARE(w.HTMLVisore->url(), QUrl::fromLocalFile(Paths::resource(QStringLiteral("Manuale/index.htm"))));
        for (QWidget* off : std::initializer_list<QWidget*>{
                 w.gui_stampaFatturaSingola, w.gui_popUpXSL, w.gui_dataInizioBtn, w.gui_dataFineBtn,
                 w.gui_cestinaDataInizio, w.gui_cestinaDataFine, w.gui_dataInizio, w.gui_dataFine})
            QVERIFY2(!off->isEnabled(), qPrintable(off->objectName()));
        for (QWidget* on : std::initializer_list<QWidget*>{w.gui_caricaftt, w.gui_ricercaFornitori, w.listbox_fornitori,
                                                           w.listbox_fatture, w.HTMLVisore})
            QVERIFY2(on->isEnabled(), qPrintable(on->objectName()));
        QCOMPARE(w.gui_filename->text(), QString());
        QCOMPARE(w.gui_filetype->text(), QString());
        QCOMPARE(w.listbox_fatture->rowCount(), 0);
    }

    void controlsAreNamedAndLabelled() {
        class mainWindow& w = mainWindow();
        QCOMPARE(w.findChildren<QWidget*>(QStringLiteral("gui_popUpXSL")).size(), 1);
        QCOMPARE(w.gui_popUpXSL->count(), 3);
        QCOMPARE(w.gui_popUpXSL->itemText(0), QStringLiteral("Standard"));
        QCOMPARE(w.gui_popUpXSL->itemText(1), QStringLiteral("Ministeriale"));
        QCOMPARE(w.gui_popUpXSL->itemText(2), QStringLiteral("AssoSoftware"));
        QCOMPARE(w.gui_popUpXSL->currentText(), QStringLiteral("Standard"));
        QCOMPARE(w.gui_ricercaFornitori->placeholderText(), QStringLiteral("cerca fornitore..."));
        QCOMPARE(w.gui_caricaftt->text(), QStringLiteral("Carica fattura"));
        QCOMPARE(w.gui_stampaFatturaSingola->text(), QStringLiteral("Stampa fattura"));
        QCOMPARE(w.HTMLVisore->toolTip(), QStringLiteral("Visualizzatore delle fatture"));
        QCOMPARE(w.listbox_fornitori->horizontalHeaderItem(0)->text(), QStringLiteral("n\u00b0"));
        QCOMPARE(w.listbox_fornitori->horizontalHeaderItem(1)->text(), QStringLiteral("Fornitore"));
        QCOMPARE(w.listbox_fornitori->columnWidth(0), 30);
        QCOMPARE(w.listbox_fatture->horizontalHeaderItem(2)->text(), QStringLiteral("Data fatt."));
        QCOMPARE(w.listbox_fatture->columnWidth(0), 30);
        QCOMPARE(w.listbox_fatture->columnWidth(1), 140);
        // A QLabel left at its default format would render text that looks like HTML as rich text;
        // plain text shows it as it is written.
        for (QLabel* l : {w.gui_filename, w.gui_filetype, w.label_listaFatture, w.gui_dataInizio, w.gui_dataFine})
            QCOMPARE(l->textFormat(), Qt::PlainText);
    }

    void tabOrderFollowsTheDesign() {
        class mainWindow& w = mainWindow();
        // (The web view hands its focus to an inner widget of its own, so the chain is checked from the list on.)
        const QList<QWidget*> expected{w.listbox_fornitori, w.gui_ricercaFornitori,  w.gui_dataInizioBtn,
                                       w.gui_dataFineBtn,   w.listbox_fatture,       w.gui_stampaFatturaSingola,
                                       w.gui_caricaftt,     w.gui_cestinaDataInizio, w.gui_cestinaDataFine,
                                       w.gui_popUpXSL};
        for (int i = 0; i + 1 < expected.size(); ++i) {
            QWidget* next = expected[i]->nextInFocusChain();
            // nextInFocusChain() also returns widgets that Tab passes over, such as labels, so
            // those without a focus policy are skipped until one that can take the focus comes up.
            while (next && next->focusPolicy() == Qt::NoFocus)
                next = next->nextInFocusChain();
            QCOMPARE(next, expected[i + 1]);
        }
    }

    void resizingKeepsTheAnchors() {
        class mainWindow& w = mainWindow();
        w.showNormal();
        // Lowers the minimum so that the design size can be reached whatever limit the window had
        // set.
        w.setMinimumSize(64, 64);
        w.resize(mainWindow::kDesignWidth, mainWindow::kDesignHeight + w.menuBar()->height());
        // The window system may apply a resize later, so the size is waited for before the
        // geometries that follow from it are read.
        QTRY_COMPARE(w.content()->size(), QSize(mainWindow::kDesignWidth, mainWindow::kDesignHeight));
        QCOMPARE(w.HTMLVisore->geometry(), QRect(579, 64, 767, 466));
        QCOMPARE(w.listbox_fornitori->geometry(), QRect(20, 64, 217, 466));

        // 100 more in width and 50 in height: the supplier list takes up both (217 + 100 = 317,
        // 466 + 50 = 516), while the page view keeps its width of 767 and moves from 579 to 679.
        w.resize(w.width() + 100, w.height() + 50);
        QTRY_COMPARE(w.content()->width(), mainWindow::kDesignWidth + 100);
        QCOMPARE(w.listbox_fornitori->geometry(), QRect(20, 64, 317, 516));    // wider and taller
        QCOMPARE(w.gui_ricercaFornitori->geometry(), QRect(64, 19, 273, 32));  // wider
        QCOMPARE(w.listbox_fatture->geometry(), QRect(356, 64, 306, 412));     // moved, taller
        QCOMPARE(w.HTMLVisore->geometry(), QRect(679, 64, 767, 516));
        QCOMPARE(w.gui_caricaftt->geometry(), QRect(529, 504, 133, 32));  // follows right and bottom
        QCOMPARE(w.gui_popUpXSL->geometry(), QRect(679, 29, 203, 32));
        QCOMPARE(w.Canvas1->geometry(), QRect(20, 20, 32, 32));
        w.showMaximized();
    }

    // The list is sampled empty and then with two rows, so the stripes must come from a row's
    // position and not from its cells: row 4 is tinted though only rows 0 and 1 exist then.
    void listsTintEveryEvenRowAlsoWhenEmpty() {
        class mainWindow& w = mainWindow();
        const QColor tint(232, 239, 255);
        Listbox* list = w.listbox_fatture;
        QCOMPARE(pixelOfRow(list, 0), tint);
        QVERIFY(pixelOfRow(list, 1) != tint);
        QCOMPARE(pixelOfRow(list, 2), tint);
        list->AddRow();
        list->setCell(0, 0, QStringLiteral("0"));
        list->AddRow();
        QCOMPARE(pixelOfRow(list, 0), tint);
        QVERIFY(pixelOfRow(list, 1) != tint);
        QCOMPARE(pixelOfRow(list, 4), tint);
        list->DeleteAllRows();
        QCOMPARE(pixelOfRow(w.listbox_fornitori, 0), tint);
    }

    void numbersInTheNarrowColumnsAreNeverCut_data() {
        QTest::addColumn<bool>("suppliers");  // the supplier list's counts, or the invoice list's IDs
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("counts below a thousand") << true << QStringList{"7", "42", "999"};
        QTest::newRow("counts of a thousand and more") << true << QStringList{"3", "1000", "123456"};
        QTest::newRow("IDs below a thousand") << false << QStringList{"1", "999"};
        // The short 12 comes last, so a column sized for the latest text alone would be too narrow
        // for 2147483647.
        QTest::newRow("IDs of a thousand and more") << false << QStringList{"999", "1000", "2147483647", "12"};
    }
    void numbersInTheNarrowColumnsAreNeverCut() {
        QFETCH(bool, suppliers);
        QFETCH(QStringList, texts);
        class mainWindow& w = mainWindow();
        Listbox* list = suppliers ? w.listbox_fornitori : w.listbox_fatture;
        const int rest = list->columnWidth(0);
        // Holds for each data row only if the one before it gave the width back through
        // DeleteAllRows().
        QCOMPARE(rest, 30);
        const int totalWidth = list->viewport()->width();
        for (const QString& text : std::as_const(texts)) {
            list->AddRow();
            list->setCell(list->LastIndex(), 0, text);
            list->setCell(list->LastIndex(), 1, QStringLiteral("Fornitore o numero"));
        }
        // The cell's painter draws its text within the focus margins on either side.
        const int margins = 2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
        int widest = 0;
        for (const QString& text : std::as_const(texts))
            widest = std::max(widest, list->fontMetrics().horizontalAdvance(text) + margins);
        // Whole, and no wider than it takes.
        QVERIFY2(list->columnWidth(0) >= widest,
                 qPrintable(QStringLiteral("%1 < %2").arg(list->columnWidth(0)).arg(widest)));
        // If the widest text with its margins takes 46, the column may be 46 to 48 wide; if it
        // takes 20, the column may not exceed the resting 30.
        QVERIFY(list->columnWidth(0) <= std::max(rest, widest + 2));
        if (!suppliers)
            QCOMPARE(list->columnWidth(1), 140);
        QCOMPARE(list->viewport()->width(), totalWidth);  // the list itself keeps its size

        list->DeleteAllRows();
        QCOMPARE(list->columnWidth(0), rest);
    }

    void searchPictureIsCentred() {
        class mainWindow& w = mainWindow();
        QImage image(w.Canvas1->size(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        // DrawChildren without DrawWindowBackground leaves the canvas's own background out, so a
        // pixel with alpha above 0 belongs to the picture. The fill before it is needed because a
        // new QImage has undefined contents.
        w.Canvas1->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        QCOMPARE(image.pixelColor(1, 1).alpha(), 0);  // the 24-point picture starts at (4, 4)
        bool drawn = false;
        for (int y = 4; y < 28; ++y)
            for (int x = 4; x < 28; ++x)
                drawn |= image.pixelColor(x, y).alpha() > 0;
        QVERIFY(drawn);
    }

    void aLargePageStillShows() {
        class mainWindow& w = mainWindow();
        QString html = QStringLiteral("<html><body><p>inizio</p>");
        const QString row = QStringLiteral("<p>riga di riempimento della fattura molto lunga %1</p>");
        // Grows until the text passes 2.5 million characters, beyond the 2 MB that
        // QWebEngineView::setHtml() can display. The marker appended after the loop is found only
        // if the page arrived to its end.
        for (int i = 0; html.size() < 2'500'000; ++i)
            html += row.arg(i);
        html += QStringLiteral("<p>FINE DELLA PAGINA</p></body></html>");
        w.HTMLVisore->LoadPage(html, App().temporaryFolder() + QStringLiteral("/grande.html"));
        QVERIFY(waitForLoad(w.HTMLVisore));
        QVERIFY(viewText(w.HTMLVisore).contains(QStringLiteral("FINE DELLA PAGINA")));
    }

    void editMenuActsOnTheFocusedView() {
        class mainWindow& w = mainWindow();
        w.HTMLVisore->LoadPage(QStringLiteral("<html><body><p>Copiami tutto</p></body></html>"),
                               App().temporaryFolder() + QStringLiteral("/copia.html"));
        QVERIFY(waitForLoad(w.HTMLVisore));
        w.activateWindow();
        w.HTMLVisore->setFocus();
        // The focus may land on the view itself or on one of its inner widgets, and either counts.
        // The Edit commands are triggered only once it is there.
        QTRY_VERIFY(QApplication::focusWidget() && (QApplication::focusWidget() == w.HTMLVisore ||
                                                    w.HTMLVisore->isAncestorOf(QApplication::focusWidget())));
        // Emptied so that a text left there earlier cannot pass for the copied one.
        QApplication::clipboard()->clear();
        MainMenuBar().item(QStringLiteral("EditSelectAll"))->trigger();
        QTRY_VERIFY(w.HTMLVisore->hasSelection());
        MainMenuBar().item(QStringLiteral("EditCopy"))->trigger();
        QTRY_COMPARE(QApplication::clipboard()->text().trimmed(), QStringLiteral("Copiami tutto"));
        MainMenuBar().item(QStringLiteral("EditClear"))->trigger();  // nothing to delete on a page
        QVERIFY(w.HTMLVisore->hasSelection());
    }

    void printingRunsOnceAtATime() {
        class mainWindow& w = mainWindow();
        const QString pdf = App().temporaryFolder() + QStringLiteral("/stampa.pdf");
        auto printer = std::make_unique<QPrinter>(QPrinter::ScreenResolution);
        printer->setResolution(300);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
        QSignalSpy finished(w.HTMLVisore, &QWebEngineView::printFinished);
        // The printer is handed over because it has to live until printFinished, which comes after
        // this call has returned.
        QVERIFY(w.HTMLVisore->printTo(std::move(printer)));
        QVERIFY(!w.HTMLVisore->printTo(std::make_unique<QPrinter>()));  // refused while the first runs
        QVERIFY(finished.wait(20000));
        QVERIFY(finished.first().at(0).toBool());
        QVERIFY(!w.HTMLVisore->isPrinting());
        QVERIFY(QFileInfo(pdf).size() > 1000);
    }

    void closingSavesThePreferencesOrWarns() {
        PreferencesModule::Preferences().Set(QStringLiteral("dirLavoro"), QStringLiteral("/fatture"));
        mainWindow().close();
        QTRY_VERIFY(mainWindow::existing() == nullptr);
        QFile saved(Paths::applicationDataDir() + QStringLiteral("/PreferenzeBruvallina/PreferenzeBruvallina.pref"));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        // Compared byte for byte: two spaces of indent, the slash escaped with a backslash and no
        // line break at the end.
        QCOMPARE(saved.readAll(), QByteArray("{\n  \"dirLavoro\":\"\\/fatture\"\n}"));
        QVERIFY(!ShownBox::current().open);

        // A fresh window after a close; a save that fails warns, and the window closes all the same.
        mainWindow();
        // Without its folder the file cannot be written, which brings about the failed save that
        // the next close has to report.
        QVERIFY(QDir(Paths::applicationDataDir() + QStringLiteral("/PreferenzeBruvallina")).removeRecursively());
        mainWindow().close();
        QTRY_VERIFY(mainWindow::existing() == nullptr);
        const ShownBox box = ShownBox::current();
        QVERIFY(box.open);
        QCOMPARE(box.cosa, QStringLiteral("Attenzione..."));
        QCOMPARE(box.dove, QStringLiteral("Locazione:mainWindow.Close"));
        QCOMPARE(box.spiega, QStringLiteral("Non riesco a salvare le preferenze"));
    }
};

// A class with Q_OBJECT that is defined in a .cpp file needs its moc code included after it, in
// the same file.
BRUVALLINA_TEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
