#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <xcb/xcb.h>

#include "app/file_commands.h"
#include "importer/preferences_window.h"
#include "shell/about_window.h"
#include "shell/app.h"
#include "shell/core/preferences.h"
#include "shell/file_types.h"
#include "shell/menu_bar.h"
#include "support/message_box.h"
#include "support/test_main.h"
#include "support/view_text.h"
#include "viewer/calendar.h"
#include "viewer/date_window.h"
#include "viewer/main_window.h"

namespace {

QString run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(10000))
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// A property of a client window as the window manager and other clients see it.
QString windowProperty(WId window, const char* name) {
    return run(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window), QString::fromUtf8(name)});
}

void xdotool(const QStringList& arguments) { run(QStringLiteral("xdotool"), arguments); }

WId activeWindow() { return run(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")}).trimmed().toULong(); }

// Mapped, framed and in the normal state: the window manager has taken it.
bool managed(WId window) {
    return windowProperty(window, "WM_STATE").contains(QStringLiteral("Normal")) &&
           windowProperty(window, "_NET_FRAME_EXTENTS").contains(u'=');
}

bool maximised(QWidget* window) {
    const QString state = windowProperty(window->winId(), "_NET_WM_STATE");
    return state.contains(QStringLiteral("_NET_WM_STATE_MAXIMIZED_VERT")) &&
           state.contains(QStringLiteral("_NET_WM_STATE_MAXIMIZED_HORZ"));
}

void clickAt(QWidget* widget, const QPoint& local) {
    const QPoint at = widget->mapToGlobal(local);
    xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()), QStringLiteral("click"),
             QStringLiteral("1")});
}

// What a window manager sends when the user asks to close a window.
void sendDeleteWindow(WId window) {
    xcb_connection_t* connection = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
    auto atom = [&](const char* name) {
        xcb_intern_atom_reply_t* reply =
            xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(strlen(name)), name), nullptr);
        const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(reply);
        return value;
    };
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = xcb_window_t(window);
    event.type = atom("WM_PROTOCOLS");
    event.data.data32[0] = atom("WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(connection, 0, xcb_window_t(window), XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
    xcb_flush(connection);
}

// Where a window stands in the window manager's stacking, bottom first; -1 when absent.
int stackingPlace(WId window) {
    const QString list =
        run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")});
    const QStringList ids = list.section(u'#', 1).split(u',', Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < ids.size(); ++i)
        if (ids.at(i).trimmed().toULong(nullptr, 16) == window)
            return int(i);
    return -1;
}

const QString kNoWorkFolder = QStringLiteral(
    "Non avendo specificato alcuna cartella di lavoro, viene selezionata la cartella 'Documenti'\n\nPer selezionare "
    "la cartella di lavoro, accedi al menu File -> Preferenze...");

}  // namespace

// The windows as a user meets them under a real window manager: what the
// offscreen tests cannot see (frames, stacking, the window manager's state).
class TestWindowManager : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        if (QGuiApplication::platformName() != u"xcb")
            QSKIP("needs an X11 display with a window manager (tests/x11/with_window_manager.sh)");
        FileAccettati::_Initialize();
        addFileMenuHandlers(App());
        App().Event_Open();
    }

    void theMessageBoxShowsItsWholeText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("scrolls");
        QTest::newRow("short") << QStringLiteral("Non riesco a salvare le preferenze") << false;
        QTest::newRow("no work folder") << kNoWorkFolder << false;
        QTest::newRow("longer than the screen") << (kNoWorkFolder + u'\n').repeated(20) << true;
    }
    void theMessageBoxShowsItsWholeText() {
        QFETCH(QString, text);
        QFETCH(bool, scrolls);
        App().mostraBox(QStringLiteral("Attenzione"), QStringLiteral("Locazione: App.FileCaricafattura"), text, 2);
        class messageWindow* box = messageWindow::existing();
        QTRY_VERIFY_WITH_TIMEOUT(managed(box->winId()), 10000);

        QLabel* explanation = box->gui_spiegaErrore;
        auto* area = qobject_cast<QScrollArea*>(explanation->parentWidget()->parentWidget());
        QVERIFY(area);
        QCOMPARE(area->verticalScrollBar()->isVisible(), scrolls);
        QVERIFY(explanation->height() >= explanation->heightForWidth(explanation->width()));
        if (!scrolls)
            QCOMPARE(area->viewport()->height(), explanation->height());
        else
            QCOMPARE(area->verticalScrollBar()->maximum(), explanation->height() - area->viewport()->height());
        // Short texts keep the design size; the window, frame and all, stays on the screen.
        if (explanation->heightForWidth(484) <= messageWindow::kExplanationHeight)
            QCOMPARE(box->size(), QSize(messageWindow::kDesignWidth, messageWindow::kDesignHeight));
        const QRect screen = box->screen()->availableGeometry();
        QTRY_VERIFY(screen.contains(box->frameGeometry()));
        // The OK button stays below the text.
        QVERIFY(box->PushButton1->geometry().top() >= area->geometry().bottom());
        QVERIFY(box->rect().contains(box->PushButton1->geometry()));
        ShownBox::close();
        QTRY_VERIFY(messageWindow::existing() == nullptr);
    }

    void onlyOkClosesTheMessageBox() {
        App().mostraBox(QStringLiteral("Attenzione"), QStringLiteral("Locazione: Test"), kNoWorkFolder, 2);
        QPointer<class messageWindow> box = messageWindow::existing();
        const WId id = box->winId();
        QTRY_VERIFY_WITH_TIMEOUT(managed(id), 10000);
        QTRY_COMPARE(activeWindow(), id);

        // It asks the window manager for a frame that only moves: no close,
        // minimise or maximise button, nor their functions (Motif hints: flags,
        // functions, decorations). Window managers that show them anyway find
        // them refused below.
        const QStringList hints =
            windowProperty(id, "_MOTIF_WM_HINTS").section(u'=', 1).simplified().split(QStringLiteral(", "));
        QCOMPARE(hints.size(), 5);
        enum { Functions = 1, Decorations = 2, Move = 4, Menu = 0x10, Minimise = 0x20, Maximise = 0x40 };
        QCOMPARE(hints[0].toUInt(nullptr, 16) & (Functions | Decorations), uint(Functions | Decorations));
        QCOMPARE(hints[1].toUInt(nullptr, 16), uint(Move));
        QCOMPARE(hints[2].toUInt(nullptr, 16) & (Menu | Minimise | Maximise), 0u);

        // Asked all the same, the box stays: the window manager's close (its
        // key), a close from another client, the window manager's minimise.
        const QList<std::function<void()>> asks = {
            [] {
                xdotool({QStringLiteral("key"), QStringLiteral("alt+F4")});
            },
            [id] { sendDeleteWindow(id); },
            [id] {
                xdotool({QStringLiteral("windowminimize"), QString::number(id)});
            },
        };
        for (const auto& ask : asks) {
            ask();
            QTest::qWait(1000);  // time for the request to be carried out
            QVERIFY(box);
            QTRY_VERIFY_WITH_TIMEOUT(box->isVisible() && !box->isMinimized(), 10000);
            QTRY_VERIFY_WITH_TIMEOUT(managed(id), 10000);
            QTRY_VERIFY_WITH_TIMEOUT(
                !windowProperty(id, "_NET_WM_STATE").contains(QStringLiteral("_NET_WM_STATE_HIDDEN")), 10000);
        }

        // Return presses OK.
        QTRY_COMPARE(activeWindow(), id);
        xdotool({QStringLiteral("key"), QStringLiteral("Return")});
        QTRY_VERIFY(box.isNull());
    }

    void theMainWindowIsMaximisedAndStaysSo() {
        class mainWindow& w = mainWindow();
        QVERIFY(waitForLoad(w.HTMLVisore));  // the first page, the manual
        QTRY_VERIFY_WITH_TIMEOUT(maximised(&w), 10000);
        QTest::qWait(1000);
        QVERIFY(maximised(&w));
        QVERIFY(w.isMaximized());
        QCOMPARE(w.frameGeometry().size(), w.screen()->availableGeometry().size());
    }

    void theNoWorkFolderWarningComesBeforeTheDialog() {
        PreferencesModule::Preferences().Set(QStringLiteral("dirLavoro"), QString());
        bool warningInFront = false, dialogShown = false, warningUnderDialog = false;
        QTimer watch;
        connect(&watch, &QTimer::timeout, this, [&] {
            class messageWindow* box = messageWindow::existing();
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (dialog && dialog->isVisible()) {
                dialogShown = true;
                warningUnderDialog = box && box->isVisible();
                dialog->reject();
            } else if (!dialogShown && !warningInFront && box && box->isVisible() && activeWindow() == box->winId()) {
                warningInFront = true;
                xdotool({QStringLiteral("key"), QStringLiteral("Return")});
            }
        });
        watch.start(200);
        MainMenuBar().item(QStringLiteral("FileCaricafattura"))->trigger();
        watch.stop();
        QVERIFY(warningInFront);
        QVERIFY(dialogShown);
        QVERIFY(!warningUnderDialog);
        // The cancelled dialog's own warning follows.
        QCOMPARE(ShownBox::current().spiega,
                 QStringLiteral("L'utente ha deliberatamente scelto di uscire dalla finestra di selezione"));
        ShownBox::close();
    }

    // Modal over everything, the preferences window cannot go out of sight:
    // the window manager's minimise brings it back at once.
    void thePreferencesWindowComesBackWhenMinimised() {
        class mainWindow& w = mainWindow();  // the window it is opened over, as in the program
        QTRY_VERIFY_WITH_TIMEOUT(managed(w.winId()), 10000);
        class preferenzeWindow& prefs = preferenzeWindow();
        const WId id = prefs.winId();
        QTRY_VERIFY_WITH_TIMEOUT(managed(id), 10000);
        xdotool({QStringLiteral("windowminimize"), QString::number(id)});
        QTest::qWait(1000);  // time for the request to be carried out
        QTRY_VERIFY_WITH_TIMEOUT(prefs.isVisible() && !prefs.isMinimized(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(managed(id), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!windowProperty(id, "_NET_WM_STATE").contains(QStringLiteral("_NET_WM_STATE_HIDDEN")),
                                 10000);
        QVERIFY(prefs.close());
        QTRY_VERIFY(preferenzeWindow::existing() == nullptr);
    }

    void theDateWindowFloatsOverTheMainWindow() {
        class mainWindow& w = mainWindow();
        QTRY_VERIFY_WITH_TIMEOUT(managed(w.winId()), 10000);
        w.gui_dataInizioBtn->setEnabled(true);  // as a supplier click leaves it
        w.gui_dataFineBtn->setEnabled(true);
        w.gui_dataInizio->setText(QString());
        w.gui_dataFine->setText(QString());
        clickAt(w.gui_dataInizioBtn, w.gui_dataInizioBtn->rect().center());
        QTRY_VERIFY_WITH_TIMEOUT(datarioWindow::existing() != nullptr, 10000);
        class datarioWindow* dates = datarioWindow::existing();
        QTRY_VERIFY_WITH_TIMEOUT(managed(dates->winId()), 10000);
        QVERIFY(windowProperty(dates->winId(), "WM_TRANSIENT_FOR").contains(QString::number(w.winId(), 16)));

        // The main window stays usable, and the date window above it.
        clickAt(w.gui_ricercaFornitori, w.gui_ricercaFornitori->rect().center());
        QTRY_COMPARE_WITH_TIMEOUT(activeWindow(), w.winId(), 10000);
        QTest::qWait(300);
        QVERIFY(dates->isVisible());
        QVERIFY2(stackingPlace(dates->winId()) > stackingPlace(w.winId()), "the date window went under");

        // The other button brings the same window back; the day goes into its label.
        clickAt(w.gui_dataFineBtn, w.gui_dataFineBtn->rect().center());
        QTRY_COMPARE_WITH_TIMEOUT(App().RivelaBottoneData, 1, 10000);
        QCOMPARE(datarioWindow::existing(), dates);
        gtCalendar* calendar = dates->gtCalendar1;
        calendar->showMonth(QDate(2019, 10, 1));  // a Tuesday: the 2nd stands in row 0, column 3
        clickAt(calendar, calendar->cellRect(0, 3).center());
        QTRY_COMPARE_WITH_TIMEOUT(w.gui_dataFine->text(), QStringLiteral("2019-10-02"), 10000);
        QCOMPARE(w.gui_dataInizio->text(), QString());
        QTRY_VERIFY_WITH_TIMEOUT(datarioWindow::existing() == nullptr, 10000);
        ShownBox::close();  // the query without a supplier chosen may have found no archive
    }

    void theAboutWindowCarriesTheMenus() {
        mainWindow().close();
        QTRY_VERIFY(mainWindow::existing() == nullptr);
        ShownBox::close();
        App()._FileAbout_Action();
        class aboutWindow* about = aboutWindow::existing();
        QTRY_VERIFY_WITH_TIMEOUT(managed(about->winId()), 10000);
        QTRY_COMPARE(activeWindow(), about->winId());

        auto* bar = about->findChild<QMenuBar*>();
        QVERIFY2(bar && bar->isVisible(), "the about window has no menu bar");
        QCOMPARE(bar->actions(), MainMenuBar().menus());
        // Every control keeps its design place below the bar.
        QCOMPARE(about->Label3->mapTo(about, QPoint()), QPoint(20, 268 + bar->height()));

        // Its File menu opens from the keyboard (Alt and the mnemonic), and
        // choosing "Mostra il manuale" in it builds a new main window.
        xdotool({QStringLiteral("key"), QStringLiteral("alt+f")});
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<QMenu*>(QApplication::activePopupWidget()), 10000);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QCOMPARE(menu->objectName(), QStringLiteral("FileMenu"));
        clickAt(menu, menu->actionGeometry(MainMenuBar().item(QStringLiteral("FileMostrailmanuale"))).center());
        QTRY_VERIFY_WITH_TIMEOUT(mainWindow::existing() != nullptr, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(maximised(mainWindow::existing()), 10000);  // maximised as the first one
        about->close();
    }
};

BRUVALLINA_TEST_MAIN(TestWindowManager)
#include "test_window_manager.moc"
