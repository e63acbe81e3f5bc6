/*
 * Exercises the preferences window from opening to quitting: its layout, the stored folder and the
 * rebuild of the archive. During a rebuild a worker thread reports through state shared with the
 * window, and a timer's ticks turn the reports into bar, status line and final box. Many cases
 * replace the worker, slow the timer down and call its handler by hand, which fixes the order of
 * reports and ticks; others let the real ones run. The cases share the application, main window
 * and settings store, so the one that quits comes last.
 */
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScreen>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include "importer/preferences_window.h"
#include "shell/app.h"
#include "shell/core/archive.h"
#include "shell/core/paths.h"
#include "shell/core/preferences.h"
#include "shell/pictures.h"
#include "support/archive_file.h"
#include "support/invoice_fixtures.h"
#include "support/log_lines.h"
#include "support/message_box.h"
#include "support/preferences_file.h"
#include "support/test_main.h"
#include "support/view_text.h"
#include "viewer/listbox.h"
#include "viewer/main_window.h"

using Failure = RebuildState::Failure;

namespace {

// Blank lines are skipped, so this is the last entry with text even when the log ends in line
// ends. An empty log gives an empty string.
QString lastLogLine() {
    const QStringList lines = TestSupport::logFileLines(Qt::SkipEmptyParts);
    return lines.isEmpty() ? QString() : lines.constLast();
}

// Makes one string of each row, its first two columns joined by a bar: a supplier with two
// invoices reads "2|Alfa Srl".
QStringList rowsOf(const Listbox* list) {
    QStringList rows;
    for (int r = 0; r < list->rowCount(); ++r)
        rows << list->Cell(r, 0) + u'|' + list->Cell(r, 1);
    return rows;
}

// Closes the open window, if any, and lets Qt discard it.
bool closeOpenWindow() {
    // False means that the window refused to close, as it does during a rebuild. The type needs
    // the class keyword because the accessor function of the same name hides it.
    if (class preferenzeWindow* open = preferenzeWindow::existing())
        if (!open->close())
            return false;
    // A closed window is deleted from the event loop, which this wait keeps running. With no
    // window open it succeeds at once.
    return QTest::qWaitFor([] { return preferenzeWindow::existing() == nullptr; });
}

// The window as the user would find it after "Preferenze...".
class preferenzeWindow& freshWindow() {
    // If the old window stayed, the accessor would return it with the state of the previous case,
    // so the run is ended instead.
    if (!closeOpenWindow())
        qFatal("the preferences window did not close");
    return preferenzeWindow();
}

// Ticks come only when a test asks for them: the real timer would fire in the
// middle of a hand-set sequence of reports.
void holdTheTimer(class preferenzeWindow& w) { w.timer_importaFatture->setInterval(3600 * 1000); }

// A worker that runs until the test lets it end.
struct HeldWorker {
    // The worker releases the first semaphore when it starts and then blocks on the second until
    // the test releases that one. The function returned by worker() points back to this struct,
    // which must therefore outlive the thread's run.
    QSemaphore started, release;
    preferenzeWindow::Worker worker() {
        // The state is left untouched, so the reports a case sees are the ones it sets itself.
        return [this](RebuildState&) {
            started.release();
            release.acquire();
        };
    }
};

// A worker that ends at once, leaving the reports to the test.
void quietWorker() {
    // The thread still starts and ends, so the window goes through a real run; it just finds no
    // report from it.
    preferenzeWindow::setWorker([](RebuildState&) {});
}

// The three buttons, and with them the folder's text: the folder being read is
// the one stored at closing, so it cannot be typed over while they are off.
bool buttonsEnabled(class preferenzeWindow& w) {
    return w.gui_aggiornaDirectory->isEnabled() && w.gui_controllaVersione->isEnabled() &&
           w.gui_scegliDirectory->isEnabled() && !w.gui_directoryDiLavoro->isReadOnly();
}
// This is not the opposite of buttonsEnabled(): if just some of the controls had changed, both
// would be false.
bool buttonsDisabled(class preferenzeWindow& w) {
    return !w.gui_aggiornaDirectory->isEnabled() && !w.gui_controllaVersione->isEnabled() &&
           !w.gui_scegliDirectory->isEnabled() && w.gui_directoryDiLavoro->isReadOnly();
}

// A close asked for as the close box asks: true when the window accepted it.
bool closeAccepted(class preferenzeWindow& w) {
    // A close event starts out accepted, and the window refuses by ignoring it. Sent this way the
    // event runs the window's close handler, but Qt neither hides nor deletes the window as
    // close() would, so the case can go on using it.
    QCloseEvent event;
    QCoreApplication::sendEvent(&w, &event);
    return event.isAccepted();
}

const QString kDove = QStringLiteral("Locazione:preferenzeWindow.thread_importaFatture.Run");

// An outcome as shown: the box, the status line and the bar; the buttons
// usable again, the timer stopped, and the window free to close.
void checkOutcome(class preferenzeWindow& w, const ShownBox& expected, const QString& status, int bar) {
    const ShownBox box = ShownBox::current();
    // A failed check returns from this helper and not from the case that called it; the case is
    // marked as failed but goes on.
    QVERIFY(box.open);
    QCOMPARE(box.cosa, expected.cosa);
    QCOMPARE(box.dove, expected.dove);
    QCOMPARE(box.spiega, expected.spiega);
    QCOMPARE(box.picture, expected.picture);
    QCOMPARE(w.gui_labelVersione->text(), status);
    QCOMPARE(w.ProgressBar1->value(), bar);
    // The controls must be usable while the box is still open, not just after it has been closed.
    QVERIFY(buttonsEnabled(w));
    QVERIFY(!w.timer_importaFatture->isActive());
    ShownBox::close();
    // A close is refused until the outcome has been shown, so this also proves that the window
    // counts the rebuild as finished.
    QVERIFY(closeAccepted(w));
}

}  // namespace

class TestPreferencesWindow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        App().Event_Open();
        QVERIFY(Archive::creaSeManca());
        mainWindow();
        QVERIFY(waitForLoad(mainWindow().HTMLVisore));
    }

    // Qt Test calls this before each row of a case with data as well as before each plain case, so
    // a box, worker or folder chooser set by one row does not reach the next.
    void init() {
        ShownBox::close();
        // An empty function stands for the window's real worker, which the case that rebuilds a
        // folder's archive relies on.
        preferenzeWindow::setWorker({});
        preferenzeWindow::setFolderChooser({});
    }

    void cleanup() {
        // A thread still running has to end before the worker is replaced. The wait returns at
        // once if the thread has ended or was never started.
        if (class preferenzeWindow* w = preferenzeWindow::existing())
            w->thread_importaFatture->wait();
        preferenzeWindow::setWorker({});
    }

    void windowFrame() {
        class preferenzeWindow& w = freshWindow();
        QCOMPARE(w.objectName(), QStringLiteral("preferenzeWindow"));
        QCOMPARE(w.windowTitle(), QStringLiteral("Preferenze"));
        QCOMPARE(w.size(), QSize(480, 236));
        QCOMPARE(w.minimumSize(), w.maximumSize());  // not resizable
        QCOMPARE(w.windowModality(), Qt::ApplicationModal);
        QVERIFY(w.windowFlags().testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!w.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!w.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
        QVERIFY(w.testAttribute(Qt::WA_DeleteOnClose));
        QVERIFY(w.isVisible());
        // The distance is the horizontal and vertical offsets added together; up to 4 pixels are
        // allowed for the rounding of the two centres.
        if (QScreen* screen = QGuiApplication::primaryScreen())
            QVERIFY((w.geometry().center() - screen->availableGeometry().center()).manhattanLength() <= 4);
        // While the window is open, the accessor returns that same window.
        QCOMPARE(&preferenzeWindow(), &w);
    }

    void controlsAtTheirPlaces_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("help");
        QTest::addColumn<int>("fontSize");  // a caption may shrink to fit, down to 10
        QTest::addColumn<bool>("bold");
        QTest::addColumn<Qt::FocusPolicy>("focus");
        // A picture's cache key, or 0 for none. The check uses it to tell whether the button must
        // have an icon, not which one.
        QTest::addColumn<qint64>("icon");
        // This button takes no focus, unlike the two other buttons, so it is left out of the round
        // made by Tab.
        QTest::newRow("version") << "gui_controllaVersione" << QRect(298, 136, 162, 32) << "Controlla versione"
                                 << "" << 14 << false << Qt::NoFocus << Pictures::help_24().cacheKey();
        QTest::newRow("caption") << "label_directoryDiLavoro" << QRect(20, 20, 140, 20) << "Cartella di lavoro:"
                                 << "" << 14 << false << Qt::NoFocus << qint64(0);
        QTest::newRow("status") << "gui_labelVersione" << QRect(20, 180, 440, 36) << ""
                                << "" << 12 << true << Qt::NoFocus << qint64(0);
        QTest::newRow("choose") << "gui_scegliDirectory" << QRect(298, 52, 162, 32) << "Scegli cartella..."
                                << "Scegli la cartella di lavoro" << 14 << false << Qt::StrongFocus
                                << Pictures::foldr_24().cacheKey();
        QTest::newRow("rebuild") << "gui_aggiornaDirectory" << QRect(298, 94, 162, 32) << "Aggiorna database"
                                 << "Aggiorna il database di lavoro" << 14 << false << Qt::StrongFocus
                                 << Pictures::ref_24().cacheKey();
        QTest::newRow("folder") << "gui_directoryDiLavoro" << QRect(20, 52, 266, 72) << ""
                                << "Cartella di lavoro corrente" << 14 << false << Qt::StrongFocus << qint64(0);
        // A font size of 0 means that the size is not checked.
        QTest::newRow("progress") << "ProgressBar1" << QRect(20, 136, 266, 20) << ""
                                  << "" << 0 << false << Qt::NoFocus << qint64(0);
    }
    void controlsAtTheirPlaces() {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        QFETCH(QString, text);
        QFETCH(QString, help);
        QFETCH(int, fontSize);
        QFETCH(bool, bold);
        QFETCH(Qt::FocusPolicy, focus);
        QFETCH(qint64, icon);
        class preferenzeWindow& w = freshWindow();
        // Looks the control up by its object name, so the names are part of what these rows fix.
        auto* control = w.findChild<QWidget*>(name);
        QVERIFY(control);
        QCOMPARE(control->parentWidget(), &w);
        QCOMPARE(control->geometry(), geometry);
        QCOMPARE(control->toolTip(), help);
        QCOMPARE(control->focusPolicy(), focus);
        QVERIFY(control->isVisible() && control->isEnabled());
        QCOMPARE(control->font().bold(), bold);
        if (fontSize > 0) {
            const int size = control->font().pixelSize();
            // A caption may have been shrunk to fit, so for a design size of 14 anything from 10
            // to 14 will do. A control without text had nothing to fit and must keep its design
            // size exactly.
            QVERIFY2(size <= fontSize && size >= (text.isEmpty() ? fontSize : 10), qPrintable(QString::number(size)));
        }
        // The casts pick the checks for each kind of control. The progress bar matches none of
        // them and gets just the common checks.
        if (auto* button = qobject_cast<QToolButton*>(control)) {
            QCOMPARE(button->text(), text);
            QCOMPARE(button->icon().pixmap(24, 24).isNull(), icon == 0);
            QCOMPARE(button->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
        } else if (auto* label = qobject_cast<QLabel*>(control)) {
            QCOMPARE(label->text(), text);
            QCOMPARE(label->textFormat(), Qt::PlainText);
        } else if (auto* area = qobject_cast<QPlainTextEdit*>(control)) {
            QVERIFY(!area->isReadOnly());
            QVERIFY(area->tabChangesFocus());
            QCOMPARE(area->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
            QCOMPARE(area->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        }
        // Captions shrink to their places rather than being cut.
        if (!text.isEmpty())
            QVERIFY2(control->sizeHint().width() <= control->width(), qPrintable(name));
    }

    void restingState() {
        class preferenzeWindow& w = freshWindow();
        QCOMPARE(w.gui_controllaVersione, w.findChild<QToolButton*>(QStringLiteral("gui_controllaVersione")));
        QCOMPARE(w.thread_importaFatture->objectName(), QStringLiteral("thread_importaFatture"));
        QCOMPARE(w.timer_importaFatture->objectName(), QStringLiteral("timer_importaFatture"));
        QCOMPARE(w.ProgressBar1->value(), 0);
        QCOMPARE(w.ProgressBar1->maximum(), 100);
        QCOMPARE(w.gui_labelVersione->text(), QString());
        QVERIFY(buttonsEnabled(w));
        // The timer runs even when no rebuild does; its ticks then find nothing to report.
        QVERIFY(w.timer_importaFatture->isActive());
        QCOMPARE(w.timer_importaFatture->interval(), 1000);
        QVERIFY(!w.thread_importaFatture->isRunning());
        QCOMPARE(w.rebuild.directoryDiLavoroThread(), QString());
        QCOMPARE(w.rebuild.progressValue.load(), 0.0);
        QCOMPARE(w.rebuild.fattureImportate.load(), 0);
        // The flag starts as true and a failed entry clears it, so a tick at rest sees no failure.
        QVERIFY(w.rebuild.tuttoImportatoCorrettamente.load());
        QCOMPARE(w.rebuild.fileSbagliato(), QString());
        QCOMPARE(w.rebuild.failure(), Failure::None);

        // Tabbing goes choose, rebuild, folder and round again; the text area passes Tab on.
        w.activateWindow();
        // The keyboard focus is settled only once the window is active, and the loop below depends
        // on it.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        w.gui_scegliDirectory->setFocus();
        QStringList order;
        // The name is noted before Tab is pressed. There are three stops, so the fourth name has
        // to be the first one again.
        for (int i = 0; i < 4; ++i) {
            QVERIFY(QApplication::focusWidget());
            order << QApplication::focusWidget()->objectName();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QCOMPARE(order, (QStringList{"gui_scegliDirectory", "gui_aggiornaDirectory", "gui_directoryDiLavoro",
                                     "gui_scegliDirectory"}));
        QVERIFY(!w.gui_directoryDiLavoro->toPlainText().contains(u'\t'));
    }

    // The folder's selection shows only while the text area has the focus.
    void selectionHiddenWithoutFocus() {
        class preferenzeWindow& w = freshWindow();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        w.gui_directoryDiLavoro->setPlainText(QStringLiteral("/home/anna/Fatture"));
        w.gui_directoryDiLavoro->setFocus();
        w.gui_directoryDiLavoro->selectAll();
        // Taken from the active group, because that is the colour the selection has while the text
        // area is focused.
        const QColor highlight = w.gui_directoryDiLavoro->palette().color(QPalette::Active, QPalette::Highlight);
        const auto highlighted = [&] {
            // Draws the viewport as it stands and counts the pixels of exactly the highlight
            // colour; the letters drawn over the selection are not counted.
            const QImage image = w.gui_directoryDiLavoro->viewport()->grab().toImage();
            int count = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    count += image.pixelColor(x, y) == highlight;
            return count;
        };
        // The exact number depends on the font, so the check asks just for clearly more than a
        // stray pixel.
        QVERIFY(highlighted() > 50);
        w.gui_aggiornaDirectory->setFocus();
        QCOMPARE(highlighted(), 0);
        // Losing the focus hides the colour but keeps the selection, which is why it can show
        // again once the focus returns.
        QCOMPARE(w.gui_directoryDiLavoro->textCursor().selectedText(), QStringLiteral("/home/anna/Fatture"));
        w.gui_directoryDiLavoro->setFocus();
        QVERIFY(highlighted() > 50);
    }

    void idleTicksChangeNothing() {
        class preferenzeWindow& w = freshWindow();
        w.gui_directoryDiLavoro->setPlainText(QStringLiteral("/scritta/a/mano"));
        const QStringList logBefore = TestSupport::logFileLines(Qt::SkipEmptyParts);
        // Several ticks are tried, in case the first changed some state that a later one would act
        // on.
        for (int i = 0; i < 3; ++i)
            w.timer_importaFatture_Action();
        QCOMPARE(w.ProgressBar1->value(), 0);
        QCOMPARE(w.gui_labelVersione->text(), QString());
        QVERIFY(buttonsEnabled(w));
        QVERIFY(w.timer_importaFatture->isActive());
        QVERIFY(!ShownBox::current().open);
        QCOMPARE(TestSupport::logFileLines(Qt::SkipEmptyParts), logBefore);
        // No rebuild was started, so there is no outcome to wait for and the close is accepted.
        QVERIFY(closeAccepted(w));
    }

    void openingReadsTheStoredFolder_data() {
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QString>("folder");
        QTest::newRow("stored") << true << QStringLiteral("/home/anna/Fatture 2019");
        QTest::newRow("two lines") << true << QStringLiteral("/home/anna\n/Fatture");
        QTest::newRow("empty") << true << QString();
        QTest::newRow("no key") << false << QString();
    }
    void openingReadsTheStoredFolder() {
        QFETCH(bool, stored);
        QFETCH(QString, folder);
        QVERIFY(closeOpenWindow());
        // A store read from a file that lacks the key.
        QCOMPARE(PreferencesFile::file(), PreferencesModule::Preferences().filePath());
        // The last row writes an empty object, so the key is absent rather than empty. Both have
        // to open as an empty text.
        PreferencesFile::write(stored ? PreferencesModule::Prefs::toText(QJsonObject{{"dirLavoro", folder}})
                                      : QByteArray("{}"));
        // A check that fails inside the helper returns from the helper alone, so the case has to
        // stop itself here.
        if (QTest::currentTestFailed())
            return;
        // The window reads the store in memory, so the file just written must be loaded before a
        // window is opened.
        QVERIFY(PreferencesModule::Preferences().Load());

        const QStringList logBefore = TestSupport::logFileLines(Qt::SkipEmptyParts);
        class preferenzeWindow& w = preferenzeWindow();
        QCOMPARE(w.gui_directoryDiLavoro->toPlainText(), folder);
        QCOMPARE(TestSupport::logFileLines(Qt::SkipEmptyParts), logBefore);  // opening logs nothing
        QCOMPARE(w.gui_labelVersione->text(), QString());
        QVERIFY(!ShownBox::current().open);

        // A second request shows the same window and does not read the store again.
        PreferencesModule::Preferences().Set(QStringLiteral("dirLavoro"), QStringLiteral("/altrove"));
        QCOMPARE(&preferenzeWindow(), &w);
        QCOMPARE(w.gui_directoryDiLavoro->toPlainText(), folder);
    }

    void folderDialog_data() {
        QTest::addColumn<QString>("before");
        // An optional without a value stands for a cancelled dialog.
        QTest::addColumn<std::optional<QString>>("chosen");
        QTest::addColumn<QString>("after");
        QTest::newRow("chosen") << QStringLiteral("/vecchia") << std::optional(QStringLiteral("/home/anna/Fatture"))
                                << QStringLiteral("/home/anna/Fatture");
        QTest::newRow("chosen over two lines")
            << QStringLiteral("/a\n/b") << std::optional(QStringLiteral("/c")) << QStringLiteral("/c");
        QTest::newRow("cancelled") << QStringLiteral("/vecchia") << std::optional<QString>()
                                   << QStringLiteral("/vecchia");
        QTest::newRow("cancelled, empty") << QString() << std::optional<QString>() << QString();
    }
    void folderDialog() {
        QFETCH(QString, before);
        QFETCH(std::optional<QString>, chosen);
        QFETCH(QString, after);
        class preferenzeWindow& w = freshWindow();
        w.gui_directoryDiLavoro->setPlainText(before);
        // This value differs from the texts in the rows, so a button that stored the folder at
        // once would be noticed.
        PreferencesModule::Preferences().Set(QStringLiteral("dirLavoro"), QStringLiteral("/nel/registro"));
        int asked = 0;
        // The chooser refers to variables of this case; init() takes it out before another row or
        // case runs.
        preferenzeWindow::setFolderChooser([&] {
            ++asked;
            return chosen;
        });
        QTest::mouseClick(w.gui_scegliDirectory, Qt::LeftButton);
        QCOMPARE(asked, 1);
        QCOMPARE(w.gui_directoryDiLavoro->toPlainText(), after);
        // The line is written after a cancelled dialog too and names the folder as it still is:
        // the row that cancels over "/vecchia" logs "/vecchia".
        QCOMPARE(lastLogLine(), QStringLiteral("preferenzeWindow.gui_scegliDirectory.Action - directory di lavoro "
                                               "cambiata: ") +
                                    after);
        // Stored only when the window closes.
        QCOMPARE(PreferencesModule::Preferences().textOrEmpty(QStringLiteral("dirLavoro")),
                 QStringLiteral("/nel/registro"));
    }

    // In the typed column '\r' stands for the Return key. The text area turns that key into a
    // '\n', which is what the stored column expects.
    void closingStoresTheTextAsTyped_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("path") << QStringLiteral("/home/anna/L'Archivio") << QStringLiteral("/home/anna/L'Archivio");
        // The text is stored without trimming, so a line end left at the end of a path is kept;
        // the row with blanks shows the same for spaces.
        QTest::newRow("stray line end") << QStringLiteral("/home/anna\r") << QStringLiteral("/home/anna\n");
        QTest::newRow("two lines") << QStringLiteral("/home\r/anna") << QStringLiteral("/home\n/anna");
        QTest::newRow("blanks") << QStringLiteral(" /x ") << QStringLiteral(" /x ");
        QTest::newRow("nothing") << QString() << QString();
    }
    void closingStoresTheTextAsTyped() {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QVERIFY(closeOpenWindow());
        PreferencesModule::Preferences().Set(QStringLiteral("dirLavoro"), QString());
        class preferenzeWindow& w = preferenzeWindow();
        w.gui_directoryDiLavoro->setFocus();
        for (const QChar c : typed) {
            // Return is sent as a key of its own, so that the text area handles it as it would for
            // a user.
            if (c == u'\r')
                QTest::keyClick(w.gui_directoryDiLavoro, Qt::Key_Return);
            else
                QTest::keyClicks(w.gui_directoryDiLavoro, QString(c));
        }
        const QString fileBefore = PreferencesModule::Preferences().filePath();
        QFile file(fileBefore);
        // The file's content before the close, to be compared with its content afterwards.
        const QByteArray onDisk = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        // The same object is opened again below, and a QFile that is still open cannot be.
        file.close();

        QVERIFY(w.close());
        QCOMPARE(PreferencesModule::Preferences().Get(QStringLiteral("dirLavoro")).toString(), stored);
        // Only the store in memory: the file is written when the main window closes.
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), onDisk);
        QTRY_VERIFY(preferenzeWindow::existing() == nullptr);

        // Reopening shows what was stored.
        QCOMPARE(preferenzeWindow().gui_directoryDiLavoro->toPlainText(), stored);
    }

    void closingRefreshesTheMainWindow() {
        // Three invoices from two suppliers: the list comes out with two rows only if the invoices
        // are grouped by supplier.
        TestSupport::makeArchive({{0, "f0.xml", "/f0.xml", "Alfa Srl", "0", "2019-10-02", {}},
                                  {1, "f1.xml", "/f1.xml", "Beta Spa", "1", "2019-10-02", {}},
                                  {2, "f2.xml", "/f2.xml", "Alfa Srl", "2", "2019-10-02", {}}});
        if (QTest::currentTestFailed())
            return;
        class mainWindow& main = mainWindow();
        // With the list emptied, the rows found after the close can only come from the refresh.
        main.listbox_fornitori->DeleteAllRows();
        // A supplier's invoices listed from the archive as it was, dates chosen.
        main.listbox_fatture->AddRow();
        main.listbox_fatture->setCell(0, 0, QStringLiteral("7"));
        main.label_listaFatture->setText(QStringLiteral("Gamma Snc"));
        main.gui_dataInizio->setText(QStringLiteral("2019-01-01"));
        main.gui_dataFine->setText(QStringLiteral("2019-12-31"));
        const QList<QWidget*> dateControls{main.gui_dataInizioBtn,     main.gui_dataFineBtn,
                                           main.gui_dataInizio,        main.gui_dataFine,
                                           main.gui_cestinaDataInizio, main.gui_cestinaDataFine};
        // Switched on by hand, so that finding them off afterwards shows that the close did it.
        for (QWidget* control : dateControls)
            control->setEnabled(true);

        // The window is opened just to be closed: no folder is changed and no rebuild is run, and
        // the main window must be refreshed all the same.
        QVERIFY(freshWindow().close());
        QCOMPARE(main.listbox_fornitori->rowCount(), 2);
        // Joining the two names checks the order as well as the names: Alfa Srl comes before Beta
        // Spa.
        QCOMPARE(main.listbox_fornitori->Cell(0, 1) + main.listbox_fornitori->Cell(1, 1),
                 QStringLiteral("Alfa SrlBeta Spa"));
        QCOMPARE(main.listbox_fatture->rowCount(), 0);
        QCOMPARE(main.label_listaFatture->text(), QString());
        QCOMPARE(main.gui_dataInizio->text(), QString());
        QCOMPARE(main.gui_dataFine->text(), QString());
        for (QWidget* control : dateControls)
            QVERIFY2(!control->isEnabled(), qPrintable(control->objectName()));
    }

    // Each row: the worker's reports seen at successive ticks, as progress
    // values, and the status line after each tick.
    void progressThenSuccess_data() {
        // Each value is set as the worker's progress just before a tick, and the status with the
        // same index is expected right after it.
        QTest::addColumn<QList<double>>("reports");
        QTest::addColumn<QStringList>("statuses");
        QTest::addColumn<int>("count");
        const QString running = QStringLiteral("Importazione in corso...");
        // A phase is worth 20 points, so 20 reads as phase 1 of 5 and 80 as phase 4. The value 100
        // fills the bar but leaves the line at phase 4, because the next tick brings the final
        // text.
        QTest::newRow("every phase seen") << QList<double>{0, 20, 40, 60, 80, 100} << QStringList{running,
                                                                                                  "Fase 1/5 terminata",
                                                                                                  "Fase 2/5 terminata",
                                                                                                  "Fase 3/5 terminata",
                                                                                                  "Fase 4/5 terminata",
                                                                                                  "Fase 4/5 terminata"}
                                          << 7;
        // A worker may finish before the first tick. The line then goes straight from the running
        // text to the outcome, which here counts 0 invoices.
        QTest::newRow("within a second") << QList<double>{100} << QStringList{running} << 0;
        // The first tick already sees 40, so phase 1 is never shown; the repeated value leaves the
        // line as it is.
        QTest::newRow("phases skipped") << QList<double>{40, 40, 100}
                                        << QStringList{"Fase 2/5 terminata", "Fase 2/5 terminata", "Fase 2/5 terminata"}
                                        << 12345;
    }
    void progressThenSuccess() {
        QFETCH(QList<double>, reports);
        QFETCH(QStringList, statuses);
        QFETCH(int, count);
        class preferenzeWindow& w = freshWindow();
        holdTheTimer(w);
        quietWorker();
        w.gui_directoryDiLavoro->setPlainText(QStringLiteral("/home/anna/Fatture\n"));
        QTest::mouseClick(w.gui_aggiornaDirectory, Qt::LeftButton);
        QCOMPARE(w.rebuild.directoryDiLavoroThread(), QStringLiteral("/home/anna/Fatture\n"));  // unchanged
        QCOMPARE(w.gui_labelVersione->text(), QStringLiteral("Importazione in corso..."));
        QVERIFY(buttonsDisabled(w));
        QVERIFY(w.timer_importaFatture->isActive());
        // The thread has ended without reporting, so nothing can overwrite the values set by hand
        // from here on.
        QVERIFY(w.thread_importaFatture->wait(5000));

        for (int i = 0; i < reports.size(); ++i) {
            // The count goes in before the 100, since the full value is what leads the window to
            // the outcome.
            if (reports[i] == 100)
                w.rebuild.fattureImportate = count;
            w.rebuild.progressValue = reports[i];
            w.timer_importaFatture_Action();
            QCOMPARE(w.ProgressBar1->value(), int(reports[i]));
            QCOMPARE(w.gui_labelVersione->text(), statuses[i]);
            QVERIFY(buttonsDisabled(w));
            // Even at 100 there is no box yet: the full bar stays on view for one tick before the
            // outcome replaces the running state.
            QVERIFY(!ShownBox::current().open);
            QVERIFY(!closeAccepted(w));  // the outcome is still to be shown
        }

        w.timer_importaFatture_Action();  // the tick after the full bar
        // The number is written without separators, so 12345 stays "12345".
        const QString loaded = QStringLiteral("Importazione terminata: ho caricato %1 fatture").arg(count);
        checkOutcome(
            w,
            {true, QStringLiteral("Importazione terminata con successo"), kDove,
             loaded + QStringLiteral("\nPuoi chiudere la finestra di preferenze."), Pictures::message_OK().cacheKey()},
            loaded, 100);
    }

    void failures_data() {
        QTest::addColumn<int>("kind");  // 0 an entry, else a Failure
        QTest::addColumn<double>("progress");
        QTest::addColumn<bool>("barFull");  // the bar already full when the report comes
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("cosa");
        QTest::addColumn<QString>("spiega");
        QTest::addColumn<QString>("status");
        const QString entryStatus = QStringLiteral(
            "Importazione FALLITA: dentro alla cartella ci sono dei file che non sono fatture elettroniche");
        const QString dbStatus = QStringLiteral("Importazione FALLITA: non riesco ad aprire il database");
        const QString folderStatus = QStringLiteral("Importazione FALLITA: non trovo la cartella di lavoro");
        const QString unchanged =
            QStringLiteral("\nIl database non è stato modificato: scegli la cartella delle fatture e riprova.");
        // The column holds plain numbers and 0 stands for a failed entry, so neither of these may
        // have the value 0.
        const int db = int(Failure::Database), folder = int(Failure::Folder);
        // The tags in the file's name must reach the box and be shown there as they are.
        QTest::newRow("an entry") << 0 << 40.0 << false << QStringLiteral("<b>note</b>.txt")
                                  << QStringLiteral("Non riesco a caricare una fattura!")
                                  << QStringLiteral(
                                         "Il file '<b>note</b>.txt' non è di tipo fattura\nIl programma non "
                                         "ha terminato la scansione e non è riuscito a creare un database "
                                         "utilizzabile")
                                  << entryStatus;
        QTest::newRow("database in phase 5") << db << 80.0 << false << QStringLiteral("database is locked")
                                             << QStringLiteral("Impossibile connettersi al database")
                                             << QStringLiteral("database is locked") << dbStatus;
        // A failure can arrive after the full bar has been shown. It must win over the success
        // that the next tick would otherwise report.
        QTest::newRow("database with the bar full")
            << db << 100.0 << true << QStringLiteral("attempt to write a readonly database")
            << QStringLiteral("Impossibile connettersi al database")
            << QStringLiteral("attempt to write a readonly database") << dbStatus;
        QTest::newRow("missing folder") << folder << 0.0 << false << QStringLiteral("/media/usb/Fatture")
                                        << QStringLiteral("Cartella di lavoro non trovata")
                                        << QStringLiteral(
                                               "La cartella '/media/usb/Fatture' non esiste o non è una "
                                               "cartella.") +
                                               unchanged
                                        << folderStatus;
        // The line end stays inside the quotes, so the box shows the folder exactly as it was
        // handed to the worker.
        QTest::newRow("stray line end") << folder << 0.0 << false << QStringLiteral("/home/anna\n")
                                        << QStringLiteral("Cartella di lavoro non trovata")
                                        << QStringLiteral(
                                               "La cartella '/home/anna\n' non esiste o non è una "
                                               "cartella.") +
                                               unchanged
                                        << folderStatus;
        // With no path there is nothing to quote, so the box has a sentence of its own, followed
        // by the same advice as for a missing folder.
        QTest::newRow("no folder") << folder << 0.0 << false << QString()
                                   << QStringLiteral("Cartella di lavoro non trovata")
                                   << QStringLiteral("Non è indicata alcuna cartella di lavoro.") + unchanged
                                   << folderStatus;
    }
    void failures() {
        QFETCH(int, kind);
        QFETCH(double, progress);
        QFETCH(bool, barFull);
        QFETCH(QString, detail);
        QFETCH(QString, cosa);
        QFETCH(QString, spiega);
        QFETCH(QString, status);
        class preferenzeWindow& w = freshWindow();
        holdTheTimer(w);
        quietWorker();
        w.gui_aggiornaDirectory_Action();
        QVERIFY(w.thread_importaFatture->wait(5000));
        w.rebuild.progressValue = progress;
        // This tick sees 100 and no failure, which puts the window just one tick away from
        // reporting success when the failure arrives.
        if (barFull) {
            w.timer_importaFatture_Action();
            QCOMPARE(w.ProgressBar1->value(), 100);
        }
        // In the worker's order: the name or detail first, then what the timer tests.
        if (kind == 0) {
            w.rebuild.setFileSbagliato(detail);
            w.rebuild.tuttoImportatoCorrettamente = false;
        } else {
            w.rebuild.setFailure(Failure(kind), detail);
        }
        // The failure has been reported but not shown, and until it is shown the window stays
        // closed to closing.
        QVERIFY(!closeAccepted(w));

        w.timer_importaFatture_Action();
        // A failure puts the bar back to 0, also in the row where it had already reached 100.
        checkOutcome(w, {true, cosa, kDove, spiega, Pictures::message_KO().cacheKey()}, status, 0);
    }

    void aSecondRebuildStartsClean_data() {
        QTest::addColumn<bool>("database");
        QTest::newRow("after an entry") << false;
        QTest::newRow("after the database") << true;
    }
    void aSecondRebuildStartsClean() {
        QFETCH(bool, database);
        class preferenzeWindow& w = freshWindow();
        holdTheTimer(w);
        quietWorker();
        w.gui_aggiornaDirectory_Action();
        QVERIFY(w.thread_importaFatture->wait(5000));
        // Leaves the traces of a run that failed halfway: a progress of 40 and one of the two
        // kinds of failure.
        w.rebuild.progressValue = 40;
        if (database) {
            w.rebuild.setFailure(Failure::Database, QStringLiteral("disk I/O error"));
        } else {
            w.rebuild.setFileSbagliato(QStringLiteral("sottocartella"));
            w.rebuild.tuttoImportatoCorrettamente = false;
        }
        w.timer_importaFatture_Action();
        QVERIFY(ShownBox::current().open);
        // Closed here so that a box found later must belong to the second run.
        ShownBox::close();

        w.gui_directoryDiLavoro->setPlainText(QStringLiteral("/di/nuovo"));
        w.gui_aggiornaDirectory_Action();
        QVERIFY(w.thread_importaFatture->wait(5000));
        // The ticks judge by these shared values, so a new run has to reset them before the timer
        // looks again. A flag left false, for example, would make the first tick show the old
        // failure.
        QCOMPARE(w.rebuild.directoryDiLavoroThread(), QStringLiteral("/di/nuovo"));
        QCOMPARE(w.rebuild.progressValue.load(), 0.0);
        QVERIFY(w.rebuild.tuttoImportatoCorrettamente.load());
        QCOMPARE(w.rebuild.fileSbagliato(), QString());
        QCOMPARE(w.rebuild.failure(), Failure::None);
        QCOMPARE(w.ProgressBar1->value(), 0);
        QCOMPARE(w.gui_labelVersione->text(), QStringLiteral("Importazione in corso..."));
        QVERIFY(w.timer_importaFatture->isActive());

        w.timer_importaFatture_Action();  // its first tick shows no failure
        QVERIFY(!ShownBox::current().open);
        QCOMPARE(w.gui_labelVersione->text(), QStringLiteral("Importazione in corso..."));
        QVERIFY(buttonsDisabled(w));
        w.rebuild.fattureImportate = 2;
        w.rebuild.progressValue = 100;
        // The first of these two ticks fills the bar and the second shows the outcome.
        w.timer_importaFatture_Action();
        w.timer_importaFatture_Action();
        QCOMPARE(ShownBox::current().cosa, QStringLiteral("Importazione terminata con successo"));
        QCOMPARE(w.gui_labelVersione->text(), QStringLiteral("Importazione terminata: ho caricato 2 fatture"));
    }

    // The real timer: the success box comes once, at the second tick after the
    // worker's end, and no tick comes after it.
    void theOutcomeIsShownOnce() {
        class preferenzeWindow& w = freshWindow();
        preferenzeWindow::setWorker([](RebuildState& state) {
            // The count is written before the 100. In the other order a tick falling between the
            // two could see a full bar while the count was still the old one.
            state.fattureImportate = 3;
            state.progressValue = 100;
        });
        // Connected before the lambda below. Qt calls slots in the order of their connection, so
        // the count read there already includes the tick being handled.
        QSignalSpy ticks(w.timer_importaFatture, &QTimer::timeout);
        QList<int> boxesAt;  // the ticks after which a box was open
        QStringList boxes;
        // Connected after the window's own handler, so it sees what each tick did.
        connect(w.timer_importaFatture, &QTimer::timeout, &w, [&] {
            if (!ShownBox::current().open)
                return;
            boxesAt << int(ticks.count());
            boxes << ShownBox::current().cosa;
            // Closing the box at once means that one shown again by a later tick would add a
            // second entry.
            ShownBox::close();
        });
        w.gui_aggiornaDirectory_Action();
        // No tick is handled while this waits: they are counted from the worker's end.
        QVERIFY(w.thread_importaFatture->wait(5000));
        QTRY_VERIFY_WITH_TIMEOUT(!w.timer_importaFatture->isActive(), 10000);
        // The first tick fills the bar; the second shows the box and stops the timer.
        QCOMPARE(ticks.count(), 2);
        QCOMPARE(boxesAt, QList<int>{2});
        QCOMPARE(boxes, QStringList{QStringLiteral("Importazione terminata con successo")});

        // A few more of the timer's periods bring no tick and no box.
        QVERIFY(!ticks.wait(3 * w.timer_importaFatture->interval()));
        QCOMPARE(ticks.count(), 2);
        QCOMPARE(boxesAt, QList<int>{2});
        QVERIFY(!ShownBox::current().open);
        QVERIFY(!w.timer_importaFatture->isActive());
    }

    // Close box, Escape and the program's quit are all refused while a rebuild
    // runs, and in the gap between the worker's end and the tick that shows it.
    void closingIsRefusedUntilTheOutcome() {
        class preferenzeWindow& w = freshWindow();
        holdTheTimer(w);
        HeldWorker held;
        preferenzeWindow::setWorker(held.worker());
        w.gui_directoryDiLavoro->setPlainText(QStringLiteral("/da/salvare"));
        // Differs from the typed text, so a refused close that stored the text anyway would be
        // noticed.
        PreferencesModule::Preferences().Set(QStringLiteral("dirLavoro"), QStringLiteral("/prima"));
        w.gui_aggiornaDirectory_Action();
        // From here the worker is known to be inside its function, where it stays until it is
        // released, so the attempts below all fall within a rebuild.
        QVERIFY(held.started.tryAcquire(1, 5000));
        QVERIFY(w.thread_importaFatture->isRunning());

        QVERIFY(!w.close());
        w.activateWindow();
        // Escape is tried from the text area, which a user would be typing in, and on the window
        // itself.
        QTest::keyClick(w.gui_directoryDiLavoro, Qt::Key_Escape);
        QTest::keyClick(&w, Qt::Key_Escape);
        QVERIFY(!App().closeWindowsToQuit());
        // True means that the close is cancelled, and a running rebuild gives that answer for both
        // values of the argument.
        QVERIFY(w.Event_CancelClose(true));
        QVERIFY(w.Event_CancelClose(false));
        QCOMPARE(preferenzeWindow::existing(), &w);
        QVERIFY(w.isVisible());
        QVERIFY(mainWindow::existing() && mainWindow::existing()->isVisible());  // quit stopped at this window
        QVERIFY(!ShownBox::current().open);                                      // refused silently
        QCOMPARE(PreferencesModule::Preferences().textOrEmpty(QStringLiteral("dirLavoro")), QStringLiteral("/prima"));

        held.release.release();
        QVERIFY(w.thread_importaFatture->wait(5000));
        // The held worker ended without a report, so its full progress is set by hand.
        w.rebuild.progressValue = 100;
        QVERIFY(!w.close());  // the worker has ended, the outcome is not shown yet
        QVERIFY(w.Event_CancelClose(true));
        // This tick just fills the bar, so the close after it is still refused; the following tick
        // shows the outcome.
        w.timer_importaFatture_Action();
        QVERIFY(!w.close());
        w.timer_importaFatture_Action();
        QVERIFY(ShownBox::current().open);
        ShownBox::close();
        // The outcome has been shown, so the close is no longer cancelled.
        QVERIFY(!w.Event_CancelClose(true));
        w.activateWindow();
        // The same key in the same place was refused above and now closes the window.
        QTest::keyClick(w.gui_directoryDiLavoro, Qt::Key_Escape);
        QTRY_VERIFY(preferenzeWindow::existing() == nullptr);
        // The typed folder replaces the stored one at the accepted close; the refused ones had
        // left "/prima" in place.
        QCOMPARE(PreferencesModule::Preferences().textOrEmpty(QStringLiteral("dirLavoro")),
                 QStringLiteral("/da/salvare"));
    }

    // The real worker and the real timer on a small folder: the outcome box,
    // and on closing the supplier list of the archive as the rebuild left it.
    void rebuildsTheArchiveOfAFolder_data() {
        QTest::addColumn<QString>("extra");  // "" none, "dir/" a sub-folder, else a file
        QTest::addColumn<bool>("missingFolder");
        QTest::addColumn<QString>("cosa");
        QTest::addColumn<QStringList>("suppliers");
        // The list expected after a failed rebuild: the archive must be as it was, with none of
        // the folder's invoices in it.
        const QStringList before{"1|Vecchio Fornitore"};
        // The number before the bar counts invoices: Alfa Srl has a plain file and a signed one,
        // Beta has one, and the time stamp counts for nobody.
        QTest::newRow("invoices") << QString() << false << QStringLiteral("Importazione terminata con successo")
                                  << QStringList{"2|Alfa Srl", "1|Beta & Figli"};
        QTest::newRow("a sub-folder") << QStringLiteral("Archivio 2018/") << false
                                      << QStringLiteral("Non riesco a caricare una fattura!") << before;
        QTest::newRow("a note") << QStringLiteral("leggimi.txt") << false
                                << QStringLiteral("Non riesco a caricare una fattura!") << before;
        QTest::newRow("no folder") << QString() << true << QStringLiteral("Cartella di lavoro non trovata") << before;
    }
    void rebuildsTheArchiveOfAFolder() {
        QFETCH(QString, extra);
        QFETCH(bool, missingFolder);
        QFETCH(QString, cosa);
        QFETCH(QStringList, suppliers);
        TestSupport::makeArchive({{0, "old.xml", "/old.xml", "Vecchio Fornitore", "1", "", ""}});
        if (QTest::currentTestFailed())
            return;
        // The archive the rebuild starts from, committed.
        mainWindow().ripopolaListBoxFornitori();
        // Makes sure that the old archive is what the list shows, so that a change seen at the end
        // is due to the rebuild.
        QCOMPARE(rowsOf(mainWindow().listbox_fornitori), QStringList{"1|Vecchio Fornitore"});
        QTemporaryDir dir;
        // The file is closed when the lambda returns, so its bytes are on disk before the worker
        // reads the folder.
        const auto write = [&](const QString& name, const QByteArray& bytes) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        };
        Fixtures::Invoice alfa, beta;
        alfa.supplier = "Alfa Srl";
        // Escaped because it goes into XML as it stands; read back, the name is "Beta & Figli".
        beta.supplier = "Beta &amp; Figli";
        write(QStringLiteral("alfa1.xml"), Fixtures::invoice(alfa));
        write(QStringLiteral("alfa2.xml.p7m"), Fixtures::signedDer(Fixtures::invoice(alfa)));
        write(QStringLiteral("beta.xml"), Fixtures::invoice(beta));
        write(QStringLiteral("beta.xml_MT_001.xml"), "<marca/>");  // a time stamp, left out
        // A final slash asks for a sub-folder and is cut off before it is made: "Archivio 2018/"
        // becomes "Archivio 2018".
        if (extra.endsWith(u'/'))
            QVERIFY(QDir(dir.path()).mkdir(extra.chopped(1)));
        else if (!extra.isEmpty())
            write(extra, "non una fattura");
        // For the missing folder, a path inside the temporary folder where nothing has been
        // created.
        const QString folder = missingFolder ? dir.filePath(QStringLiteral("staccata")) : dir.path();

        class preferenzeWindow& w = freshWindow();
        w.gui_directoryDiLavoro->setPlainText(folder);
        QTest::mouseClick(w.gui_aggiornaDirectory, Qt::LeftButton);
        // The real timer ticks once a second and a success needs two ticks, so the box takes a
        // while even for a few files.
        QTRY_VERIFY_WITH_TIMEOUT(ShownBox::current().open, 15000);
        const ShownBox box = ShownBox::current();
        QCOMPARE(box.cosa, cosa);
        // Of the expected titles only the success begins with I. In the other rows the box has to
        // name what stopped the rebuild: the extra entry, without its slash, or the folder when
        // there is none.
        if (cosa.startsWith(u'I'))
            QCOMPARE(box.spiega,
                     QStringLiteral("Importazione terminata: ho caricato 3 fatture\nPuoi chiudere la finestra di "
                                    "preferenze."));
        else
            QVERIFY2(box.spiega.contains(extra.isEmpty() ? folder : extra.chopped(extra.endsWith(u'/'))),
                     qPrintable(box.spiega));
        QVERIFY(buttonsEnabled(w));
        ShownBox::close();
        // The main window reads the archive again when this window closes, so the list below shows
        // what the rebuild left.
        QVERIFY(w.close());
        QCOMPARE(rowsOf(mainWindow().listbox_fornitori), suppliers);
    }

    // Last: it closes the main window. Quitting closes the preferences window
    // first, so the folder typed there reaches the preference file.
    void quitSavesTheFolderOfTheOpenWindow() {
        class preferenzeWindow& w = freshWindow();
        w.gui_directoryDiLavoro->setPlainText(QStringLiteral("/home/anna/Fatture/2019"));
        QVERIFY(App().closeWindowsToQuit());
        // The closed window may still be waiting for its deletion, so a hidden window counts as
        // well as none.
        QVERIFY(preferenzeWindow::existing() == nullptr || !preferenzeWindow::existing()->isVisible());
        QFile file(PreferencesModule::Preferences().filePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The value is taken from the file and not from the store in memory, because the file is
        // what the next start of the program reads.
        const QJsonObject saved = QJsonDocument::fromJson(file.readAll()).object();
        QCOMPARE(saved.value(QStringLiteral("dirLavoro")).toString(), QStringLiteral("/home/anna/Fatture/2019"));
    }
};

BRUVALLINA_TEST_MAIN(TestPreferencesWindow)
#include "test_preferences_window.moc"
