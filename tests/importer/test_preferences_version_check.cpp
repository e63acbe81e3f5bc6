/*
 * Runs the preferences window's version check against a local HTTP server and compares the label,
 * message box, log and requests that result. A check first probes the site's root and then asks
 * for the version file, and the cases decide how the server answers both. The configuration is set
 * on the window's class before a window is opened. After a case the window and the box are closed,
 * so that the next one starts with a new window.
 */
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QToolButton>

#include "importer/preferences_window.h"
#include "shell/app.h"
#include "shell/core/build_info.h"
#include "shell/core/paths.h"
#include "shell/pictures.h"
#include "support/local_http_server.h"
#include "support/message_box.h"
#include "support/test_main.h"
#include "support/version_site.h"

using namespace VersionSite;

namespace {

// Put in the label before a check, so that a check that leaves the label alone can be told from
// one that writes to it.
const QString kEarlier = QStringLiteral("Stato di prima");
const QString kChecked = QStringLiteral("Ho controllato se esiste una versione aggiornata del programma");
const QString kDove = QStringLiteral("Locazione: preferenzeWindow.gui_controllaVersione.Action");
const QString kOffline = QStringLiteral("Sembra che tu non sia connesso online...");
const QString kFailed = QStringLiteral("Non riesco a controllare la versione...");

// The log lines written since the mark was made.
class LogMark {
public:
    // Remembers just the size of the log, since new lines are added at its end. A log that does
    // not exist yet has size 0, so whatever is written later counts.
    LogMark() : m_start(QFile(Paths::logFile()).size()) {}
    QStringList lines() const {
        QFile file(Paths::logFile());
        // A log that cannot be read gives no lines, the same as a log to which nothing was added.
        if (!file.open(QIODevice::ReadOnly) || !file.seek(m_start))
            return {};
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

private:
    // A position in bytes, not a count of lines.
    qint64 m_start;
};

// The settings pointed at the test's server, the probe unreachable if asked.
VersionCheckConfig pointAt(const LocalHttpServer& server, bool probeRefused) {
    VersionCheckConfig config = VersionSite::pointedAt(server);
    // The refused address replaces the probe's alone. The test's server then sees no request at
    // all, as if the machine were offline.
    if (probeRefused)
        config.probeAddress = LocalHttpServer::refusedUrl(QStringLiteral("/"));
    return config;
}

// The buttons that a check switches off and on together. The class keyword is needed because the
// accessor function of the same name hides the type.
QList<QToolButton*> buttonsOf(class preferenzeWindow& window) {
    return {window.gui_controllaVersione, window.gui_scegliDirectory, window.gui_aggiornaDirectory};
}

// True when the three buttons all have the given state. Asking for false is therefore not the
// opposite of asking for true: with one button on and two off, both answers are false.
bool allEnabled(class preferenzeWindow& window, bool enabled) {
    for (QToolButton* button : buttonsOf(window))
        if (button->isEnabled() != enabled)
            return false;
    return true;
}

}  // namespace

class TestPreferencesVersionCheck : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { App().Event_Open(); }

    void cleanup() {
        // existing() is asked so that no window is made just to be closed.
        if (class preferenzeWindow* window = preferenzeWindow::existing()) {
            // The window is deleted some time after it closes. Waiting for the guarded pointer to
            // turn null keeps the next case from being handed the old window.
            QPointer<class preferenzeWindow> closing = window;
            window->close();
            QTRY_VERIFY(closing.isNull());
        }
        ShownBox::close();
    }

    // Each row gives the version file's answer and the label and box expected from it. The root's
    // answer is the same in the rows where the probe reaches the server.
    void statusBoxAndLog_data() {
        QTest::addColumn<QByteArray>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("probeRefused");
        QTest::addColumn<bool>("silent");
        QTest::addColumn<QString>("statusText");
        QTest::addColumn<QString>("boxCosa");  // empty: no box
        QTest::addColumn<QString>("boxSpiega");
        const QString newer = QStringLiteral("Esiste una versione aggiornata online, la ");
        const QString download = QStringLiteral("\nPuoi scaricarla su ") + kDownload;
        const QString upToDate = QStringLiteral("Possiedi già la versione più aggiornata");
        const QString failed = QStringLiteral("Non riesco a controllare la versione: ");
        // Built from the program's own numbers, so the row holds for later versions too: major 1
        // and minor 1 give "1.1".
        const QByteArray running =
            QByteArray::number(BuildInfo::majorVersion()) + '.' + QByteArray::number(BuildInfo::minorVersion());

        // The line end of the answer is kept and the download text begins with another, so the
        // label shows a blank line between them.
        QTest::newRow("newer, its line end kept") << QByteArray("200 OK") << QByteArray("9999.1\n") << false << false
                                                  << newer + "9999.1\n" + download << QString() << QString();
        QTest::newRow("up to date") << QByteArray("200 OK") << running << false << false << upToDate << QString()
                                    << QString();
        // This body starts with a number and is accepted, tags and all, as text; the HTML page
        // below starts with a tag and is refused.
        QTest::newRow("markup in the body stays text")
            << QByteArray("200 OK") << QByteArray("9999.1 <b>nuova</b> & <a href='x'>note</a>") << false << false
            << newer + "9999.1 <b>nuova</b> & <a href='x'>note</a>" + download << QString() << QString();
        // The body names a newer version, yet the status code decides and the body is not
        // reported.
        QTest::newRow("404") << QByteArray("404 Not Found") << QByteArray("9999.1") << false << false
                             << failed + "il sito ha risposto con il codice 404" << kFailed
                             << "Il sito ha risposto con il codice 404.";
        QTest::newRow("an html page") << QByteArray("200 OK") << QByteArray("<html><body>1.2</body></html>") << false
                                      << false << failed + "la risposta del sito non è un numero di versione" << kFailed
                                      << "La risposta del sito non è un numero di versione.";
        // The server is told to keep silent, so the empty status and body play no part and the
        // check ends by running out of time.
        QTest::newRow("no answer") << QByteArray() << QByteArray() << false << true
                                   << failed + "il sito non ha risposto" << kFailed << "Il sito non ha risposto.";
        // A failed probe opens a box but leaves the label as it was.
        QTest::newRow("offline") << QByteArray() << QByteArray() << true << false << kEarlier << kOffline
                                 << "Non riesco a controllare la presenza di una versione aggiornata!";
    }
    void statusBoxAndLog() {
        QFETCH(QByteArray, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, probeRefused);
        QFETCH(bool, silent);
        QFETCH(QString, statusText);
        QFETCH(QString, boxCosa);
        QFETCH(QString, boxSpiega);
        LocalHttpServer server;
        // The root answers at once here, so unless the probe's address is refused, the version
        // file's answer decides the outcome.
        server.answer("/", {"200 OK", {}, false});
        server.answer(kVersionPath, {status, body, silent});
        // The configuration belongs to the class rather than to a window, and is in place before
        // the accessor makes one.
        preferenzeWindow::setVersionCheckConfig(pointAt(server, probeRefused));
        class preferenzeWindow& window = preferenzeWindow();
        window.gui_labelVersione->setText(kEarlier);
        const LogMark log;

        window.gui_controllaVersione->click();
        // The click runs its handler before returning, so the buttons are already off. Their
        // coming back marks the end of the check, when the results below can be read.
        QVERIFY(allEnabled(window, false));
        QTRY_VERIFY(allEnabled(window, true));

        QCOMPARE(window.gui_labelVersione->text(), statusText);
        QCOMPARE(window.gui_labelVersione->textFormat(), Qt::PlainText);
        // Every line of it on show, the download address included.
        QVERIFY(window.gui_labelVersione->heightForWidth(window.gui_labelVersione->width()) <=
                window.gui_labelVersione->height());
        // The entry appears for good and bad answers of the version file alike, but not when the
        // probe fails.
        QCOMPARE(log.lines(), probeRefused ? QStringList() : QStringList{kChecked});
        const ShownBox box = ShownBox::current();
        QCOMPARE(box.open, !boxCosa.isEmpty());
        if (box.open) {
            QCOMPARE(box.cosa, boxCosa);
            QCOMPARE(box.dove, kDove);
            QCOMPARE(box.spiega, boxSpiega);
            // Copies of a pixmap share its cache key, so equal keys mean the very picture the
            // accessor keeps.
            QCOMPARE(box.picture, Pictures::message_Warning().cacheKey());
        }
        // One request is the probe and one the version file; a refused probe sends neither here.
        QCOMPARE(server.requests().size(), probeRefused ? 0 : 2);
    }

    void buttonsStayDisabledUntilTheCheckEnds_data() {
        QTest::addColumn<bool>("probeSilent");
        QTest::newRow("waiting for the probe") << true;
        QTest::newRow("waiting for the version file") << false;
    }
    void buttonsStayDisabledUntilTheCheckEnds() {
        QFETCH(bool, probeSilent);
        LocalHttpServer server;
        server.answer("/", {"200 OK", {}, probeSilent});
        // The version file is silent in both rows; whether the probe is silent too decides at
        // which of the two steps the check hangs.
        server.answer(kVersionPath, {"200 OK", {}, true});
        preferenzeWindow::setVersionCheckConfig(pointAt(server, false));
        class preferenzeWindow& window = preferenzeWindow();

        window.gui_controllaVersione->click();
        // While the probe is unanswered there is one request; once it is answered the version file
        // is asked for as well, which makes two.
        const qsizetype requests = probeSilent ? 1 : 2;
        QTRY_COMPARE(server.requests().size(), requests);
        QVERIFY(allEnabled(window, false));
        window.gui_controllaVersione->click();  // a disabled button starts nothing
        // Leaves time for another request to arrive, had the click started a second check; the
        // count below would then differ.
        QTest::qWait(100);
        QVERIFY(allEnabled(window, false));
        // The check has to give up by itself within the five seconds this macro waits by default.
        QTRY_VERIFY(allEnabled(window, true));
        QCOMPARE(server.requests().size(), requests);
        QVERIFY(ShownBox::current().open);  // offline, or no answer
    }

    // The same rows serve here: the window is closed once during the probe and once during the
    // request for the version file.
    void closingTheWindowDropsTheCheck_data() { buttonsStayDisabledUntilTheCheckEnds_data(); }
    void closingTheWindowDropsTheCheck() {
        QFETCH(bool, probeSilent);
        LocalHttpServer server;
        server.answer("/", {"200 OK", {}, probeSilent});
        server.answer(kVersionPath, {"200 OK", {}, true});
        preferenzeWindow::setVersionCheckConfig(pointAt(server, false));
        // The window is destroyed halfway through the case, and this pointer turns null when that
        // happens.
        QPointer<class preferenzeWindow> window = &preferenzeWindow();
        window->gui_labelVersione->setText(kEarlier);
        const LogMark log;

        window->gui_controllaVersione->click();
        // Once the server has the request it is sure to be pending, so the close below really
        // interrupts a check.
        QTRY_COMPARE(server.requests().size(), probeSilent ? 1 : 2);
        QVERIFY(window->close());
        QTRY_VERIFY(window.isNull());
        QTest::qWait(kPastTimeoutsMs);  // nothing calls back
        QVERIFY(!ShownBox::current().open);
        // A check dropped halfway leaves no entry, even when its probe had succeeded.
        QCOMPARE(log.lines(), QStringList());

        // The next window checks afresh.
        server.answer("/", {"200 OK", {}, false});
        // Version 0.1 is older than the running program, so the answer counts as up to date.
        server.answer(kVersionPath, {"200 OK", "0.1", false});
        class preferenzeWindow& fresh = preferenzeWindow();
        // The earlier text was set on the closed window; an empty label shows that this is a new
        // one.
        QCOMPARE(fresh.gui_labelVersione->text(), QString());
        fresh.gui_controllaVersione->click();
        QTRY_COMPARE(fresh.gui_labelVersione->text(), QStringLiteral("Possiedi già la versione più aggiornata"));
        QVERIFY(allEnabled(fresh, true));
    }
};

BRUVALLINA_TEST_MAIN(TestPreferencesVersionCheck)
#include "test_preferences_version_check.moc"
