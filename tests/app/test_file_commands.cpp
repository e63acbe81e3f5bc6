/*
 * Drives the File menu's items through their actions and checks what the windows then show. The
 * start-up step registers the file types, binds the handlers, runs the application's open event
 * and waits for the main window's first page; the cases then share that application and its
 * windows. Qt Test runs the slots in the order they are declared, so the case that closes the main
 * window comes after those that use it.
 */
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include "app/file_commands.h"
#include "importer/preferences_window.h"
#include "shell/about_window.h"
#include "shell/app.h"
#include "shell/core/paths.h"
#include "shell/file_types.h"
#include "shell/menu_bar.h"
#include "support/invoice_fixtures.h"
#include "support/message_box.h"
#include "support/test_main.h"
#include "support/view_text.h"
#include "viewer/main_window.h"

namespace {

// Triggers the item's action as a click in the menu would. The cases rely on a directly connected
// handler having run by the time this returns.
void choose(const QString& item) { MainMenuBar().item(item)->trigger(); }

}  // namespace

// The File menu's commands as bound at start-up.
class TestFileCommands : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        FileAccettati::_Initialize();
        addFileMenuHandlers(App());
        App().Event_Open();
        mainWindow();
        // Without this wait, the end of the first page's load could be taken for the end of the
        // load a case asks for.
        QVERIFY(waitForLoad(mainWindow().HTMLVisore));
    }

    void loadShowsTheChosenInvoiceAndManualGoesBack() {
        QTemporaryDir dir;
        Fixtures::Invoice wanted;
        wanted.supplier = "Dal Menu Srl";
        const QString path = dir.filePath(QStringLiteral("menu.xml"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(Fixtures::invoice(wanted));
        file.close();
        // Takes the place of the file dialog. It refers to the local path, so it is taken out
        // again at the end of the case.
        mainWindow::setFileChooser([&](const QString&, const QString&, const QString&) { return std::optional(path); });

        // The accessor function hides the class of the same name, so the type has to be written
        // with the class keyword.
        class mainWindow& w = mainWindow();
        QSignalSpy loaded(w.HTMLVisore, &QWebEngineView::loadFinished);
        QTimer::singleShot(100, this, [] { ShownBox::close(); });  // the "no work folder" warning comes first
        choose(QStringLiteral("FileCaricafattura"));
        QVERIFY(loaded.wait(15000));
        QVERIFY(viewText(w.HTMLVisore).contains(QStringLiteral("Dal Menu Srl")));
        QCOMPARE(w.gui_filename->text(), QStringLiteral("menu.xml"));

        choose(QStringLiteral("FileMostrailmanuale"));
        QCOMPARE(w.HTMLVisore->url(), QUrl::fromLocalFile(Paths::resource(QStringLiteral("Manuale/index.htm"))));
        // Loading the invoice had set the file name, so the way back to the manual has to clear
        // it, and single-invoice printing has to be off again.
        QCOMPARE(w.gui_filename->text(), QString());
        QVERIFY(!w.gui_stampaFatturaSingola->isEnabled());
        mainWindow::setFileChooser({});
    }

    void printAsksThePrintDialogFirst() {
        bool dialogShown = false;
        // The dialog runs its own event loop inside choose(), so the answer must come from a timer
        // set beforehand. The flag is set only if the active modal widget really is a print
        // dialog.
        QTimer::singleShot(200, this, [&] {
            if (auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget())) {
                dialogShown = true;
                dialog->reject();  // cancelled: nothing is printed
            }
        });
        choose(QStringLiteral("FileStampafattura"));
        QVERIFY(dialogShown);
        QVERIFY(!mainWindow().HTMLVisore->isPrinting());
    }

    void aboutOpensTheAboutWindow() {
        choose(QStringLiteral("FileAbout"));
        QVERIFY(aboutWindow::existing() && aboutWindow::existing()->isVisible());
        aboutWindow::existing()->close();
    }

    void preferencesOpensOneWindow() {
        choose(QStringLiteral("FilePreferenze"));
        class preferenzeWindow* window = preferenzeWindow::existing();
        QVERIFY(window && window->isVisible());
        // This text marks the window: a second command that built another one, or filled this one
        // again, would lose it.
        window->gui_directoryDiLavoro->setPlainText(QStringLiteral("/scritta"));
        choose(QStringLiteral("FilePreferenze"));
        QCOMPARE(preferenzeWindow::existing(), window);
        QCOMPARE(window->gui_directoryDiLavoro->toPlainText(), QStringLiteral("/scritta"));
        QVERIFY(window->close());
        // Closing only schedules the deletion, so the pointer is polled until the event loop has
        // carried it out.
        QTRY_VERIFY(preferenzeWindow::existing() == nullptr);
    }

    void aClosedMainWindowIsBuiltAgainByAMenuCommand() {
        mainWindow().close();
        QTRY_VERIFY(mainWindow::existing() == nullptr);
        ShownBox::close();
        choose(QStringLiteral("FileMostrailmanuale"));
        // The command must reach the window through its accessor, which builds a new one; a
        // handler holding on to the old window would have nothing to show.
        QVERIFY(mainWindow::existing());
        QVERIFY(mainWindow::existing()->windowTitle().startsWith(QStringLiteral("La Bruvallina - versione ")));
    }
};

BRUVALLINA_TEST_MAIN(TestFileCommands)
#include "test_file_commands.moc"
