/*
 * Opens the application and writes log messages for real, then compares the log file, the
 * preferences file and the message box with exact expectations. Every call uses a temporary App,
 * so whatever a test reads back afterwards has to outlive that object. The tests share the log
 * path, the preferences folder and the box, and init() resets all three before each one.
 */
#include <QDir>
#include <QFile>
#include <QtConcurrent/QtConcurrentRun>

#include "shell/app.h"
#include "shell/core/paths.h"
#include "shell/core/preferences.h"
#include "support/log_lines.h"
#include "support/message_box.h"
#include "support/preferences_file.h"
#include "support/test_main.h"

using PreferencesModule::PreferenceNotFoundException;

namespace {

// Counts what reaches the debug log.
QStringList g_debugLines;
// A Qt message handler is a plain function without user data, so it can only leave its lines in a
// global.
void recordDebug(QtMsgType, const QMessageLogContext&, const QString& message) { g_debugLines << message; }

}  // namespace

// What the application does when it opens, and its log as the windows use it.
class TestAppOpen : public QObject {
    Q_OBJECT

private slots:
    // Also clears what a failed or unfinished test left behind, including a directory standing in
    // the log's place.
    void init() {
        TestSupport::removeLogFile();
        QDir(PreferencesFile::folder()).removeRecursively();
        ShownBox::close();
    }

    // Day comes before month and neither is padded with zeros: 5/3/2020, not 05/03/2020. The
    // version in the expected line is fixed, so these rows change along with it.
    void startLineForADay_data() {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QString>("line");
        QTest::newRow("5 March 2020") << QDate(2020, 3, 5)
                                      << QStringLiteral("La Bruvallina ver.1.1 fatta partire il giorno 5/3/2020");
        QTest::newRow("15 November 2020")
            << QDate(2020, 11, 15) << QStringLiteral("La Bruvallina ver.1.1 fatta partire il giorno 15/11/2020");
    }
    void startLineForADay() {
        QFETCH(QDate, day);
        QFETCH(QString, line);
        const QStringList block = App::startupBlock(day);
        QCOMPARE(block.size(), 3);
        QCOMPARE(block.at(1), line);
    }

    // Opening appends, so the text of an earlier run must survive in front of the new block.
    void openWritesTheStartUpBlockThenThePreferencesLine() {
        QFile old(Paths::logFile());
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("an earlier run\n");
        // Closing flushes the text to disk before the application appends to the same file.
        old.close();

        App().Event_Open();

        const QByteArray hyphens(63, '-');
        const QDate today = QDate::currentDate();
        const QByteArray expected =
            "an earlier run\n"
            "\n\n" +
            hyphens + "\n" +
            QStringLiteral("La Bruvallina ver.1.1 fatta partire il giorno %1/%2/%3\n")
                .arg(today.day())
                .arg(today.month())
                .arg(today.year())
                .toUtf8() +
            hyphens +
            "\n\n\n"
            "App.Open - Setto le preferenze\n";
        QCOMPARE(TestSupport::logFileBytes(), expected);
        QVERIFY(!ShownBox::current().open);
    }

    // Each message gets one newline added and is otherwise written as it is, in UTF-8: an empty
    // message becomes a bare line end, and the euro sign becomes the bytes e2 82 ac.
    void eachMessageIsOneLineEnd() {
        App().Log(QString());
        App().Log(QStringLiteral("prima\nseconda"));
        App().Log(QStringLiteral("caffè €"));
        App().logSink()(QStringLiteral("dal servizio"));
        QCOMPARE(TestSupport::logFileBytes(),
                 QByteArray("\nprima\nseconda\ncaff\xc3\xa8 \xe2\x82\xac\ndal servizio\n"));
    }

    void firstStartThenSaveWritesTheDefault() {
        App().Event_Open();
        QVERIFY(QFileInfo(PreferencesFile::folder()).isDir());  // loading made the folder
        QVERIFY(!QFile::exists(PreferencesFile::file()));       // but no file until a save
        // textOrEmpty gives the same answer for an absent entry and an empty one; the saved file
        // below shows that the entry exists.
        QCOMPARE(PreferencesModule::Preferences().textOrEmpty(QStringLiteral("dirLavoro")), QString());
        QVERIFY(PreferencesModule::Preferences().Save());
        QCOMPARE(PreferencesFile::read(), QByteArray("{\n  \"dirLavoro\":\"\"\n}"));
    }

    // A file that loads but lacks dirLavoro is taken as it is, so Get throws. Only a file that
    // cannot be parsed makes start-up put the default in place, and then Get returns an empty
    // text.
    void startUpDefaultsOnlyWhenLoadingFails() {
        PreferencesFile::write("{\"altro\":\"x\"}");
        App().Event_Open();
        QVERIFY_THROWS_EXCEPTION(PreferenceNotFoundException,
                                 PreferencesModule::Preferences().Get(QStringLiteral("dirLavoro")));

        PreferencesFile::write("not json");
        App().Event_Open();
        QCOMPARE(PreferencesModule::Preferences().Get(QStringLiteral("dirLavoro")).toString(), QString());
    }

    void anUnwritableLogShowsTheBoxAndGoesOn() {
        // Even as root a directory in the log's place cannot be opened for appending.
        QVERIFY(QDir().mkpath(Paths::logFile()));
        g_debugLines.clear();
        // The handler applies to the whole process. It is put back before the first check, because
        // a failing QVERIFY leaves the function at once.
        const QtMessageHandler previous = qInstallMessageHandler(recordDebug);
        App().Log(QStringLiteral("lost message"));
        qInstallMessageHandler(previous);

        const ShownBox box = ShownBox::current();
        QVERIFY(box.open);
        QCOMPARE(box.cosa, QStringLiteral("Errore grave"));
        QCOMPARE(box.dove, QStringLiteral("Locazione: App.Open"));
        QCOMPARE(box.spiega, QStringLiteral("Non riesco a creare un file di log. La cartella è scrivibile?"));
        QVERIFY(!g_debugLines.contains(QStringLiteral("lost message")));

        // Start-up goes on all the same, and a later call tries the file again.
        ShownBox::close();
        App().Event_Open();
        QVERIFY(ShownBox::current().open);
        ShownBox::close();
        // With the directory gone the very next message is written, so an earlier failure does not
        // switch logging off.
        TestSupport::removeLogFile();
        App().Log(QStringLiteral("back again"));
        QCOMPARE(TestSupport::logFileBytes(), QByteArray("back again\n"));
        QVERIFY(!ShownBox::current().open);
    }

    void aFailureOnAWorkerThreadShowsTheBoxOnTheInterfaceThread() {
        QVERIFY(QDir().mkpath(Paths::logFile()));
        // waitForFinished blocks the interface thread, so the worker may only queue the box and
        // must not wait for it, or both would hang. The box appears once QTRY_VERIFY lets the
        // event loop run.
        QtConcurrent::run([] { App().Log(QStringLiteral("from the worker")); }).waitForFinished();
        QTRY_VERIFY(ShownBox::current().open);
        QCOMPARE(ShownBox::current().cosa, QStringLiteral("Errore grave"));
        // Widgets may live only in the application's thread, even when the failure happened
        // elsewhere.
        QCOMPARE(messageWindow::existing()->thread(), QCoreApplication::instance()->thread());
    }

    // init() runs only before a test, so what the last one leaves, a directory in the log's place
    // and an open box, is removed here.
    void cleanupTestCase() {
        TestSupport::removeLogFile();
        ShownBox::close();
    }
};

BRUVALLINA_TEST_MAIN(TestAppOpen)
#include "test_app_open.moc"
