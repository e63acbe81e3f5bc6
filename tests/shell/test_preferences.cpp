/*
 * Checks how Prefs turns named values into JSON bytes, writes them to its file and reads them
 * back. Most tests compare exact bytes or go through a second Prefs object, so a value cannot pass
 * just because it is still in memory. A store is loaded before it is saved, even when there is no
 * file yet. All tests share one folder on disk, which is removed before each of them.
 */
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <csignal>
#include <sys/resource.h>

#include "shell/core/paths.h"
#include "shell/core/preferences.h"
#include "support/guiless_test_main.h"
#include "support/preferences_file.h"

using PreferencesFile::file;
using PreferencesFile::folder;
using PreferencesModule::PreferenceNotFoundException;
using PreferencesModule::Prefs;

// The preferences store; the defaults the application sets at start-up are
// tested with the application object.
class TestPreferences : public QObject {
    Q_OBJECT

private slots:
    // Runs before every test and every data row, so none of them finds a file left by another.
    void init() { QDir(folder()).removeRecursively(); }

    void aPathRoundTrips() {
        const QString path = QStringLiteral("/home/però/Fatture ricevute/2020");
        Prefs prefs(QStringLiteral("PreferenzeBruvallina"));
        // Load() returns false when there is no file, yet the object can be filled and saved
        // afterwards.
        QVERIFY(!prefs.Load());
        prefs[QStringLiteral("dirLavoro")] = path;
        QVERIFY(prefs.Save());
        // Pins down the layout: two spaces of indent, no space after the colon, slashes escaped,
        // letters beyond ASCII as plain UTF-8 and no line end after the closing brace.
        QCOMPARE(PreferencesFile::read(),
                 QByteArray("{\n  \"dirLavoro\":\"\\/home\\/per\xc3\xb2\\/Fatture ricevute\\/2020\"\n}"));

        // A new object with the same name has nothing in memory, so the path must come from the
        // file.
        Prefs again(QStringLiteral("PreferenzeBruvallina"));
        QVERIFY(again.Load());
        QCOMPARE(again[QStringLiteral("dirLavoro")].toString(), path);
    }

    void escapesAsTheFileFormatSays_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("written");
        QTest::newRow("quote and backslash") << QStringLiteral("a\"b\\c") << QByteArray("a\\\"b\\\\c");
        QTest::newRow("slash") << QStringLiteral("/") << QByteArray("\\/");
        QTest::newRow("short escapes") << QStringLiteral("\b\f\n\r\t") << QByteArray("\\b\\f\\n\\r\\t");
        // 0x7f is escaped as well, although it lies outside the range below 0x20 that JSON
        // requires.
        QTest::newRow("other controls") << QString(QChar(0x01)) + QChar(0x1f) + QChar(0x7f)
                                        << QByteArray("\\u0001\\u001f\\u007f");
        QTest::newRow("invisible formats")
            << QString(QChar(0xad)) + QChar(0x600) + QChar(0x70f) + QChar(0x17b4) + QChar(0x200c) + QChar(0x2028) +
                   QChar(0x202f) + QChar(0x2060) + QChar(0xfeff) + QChar(0xfff0) + QChar(0xffff)
            << QByteArray(
                   "\\u00ad\\u0600\\u070f\\u17b4\\u200c\\u2028\\u202f\\u2060"
                   "\\ufeff\\ufff0\\uffff");
        QTest::newRow("letters stay") << QStringLiteral("àèéìòù €")
                                      << QByteArray("\xc3\xa0\xc3\xa8\xc3\xa9\xc3\xac\xc3\xb2\xc3\xb9 \xe2\x82\xac");
        // These characters sit right next to escaped ones and must stay as they are: 0x600 is
        // escaped, 0x5ff and 0x605 are not; 0x200c and 0x202f are, 0x200b and 0x2030 are not. A
        // range drawn one too wide fails here.
        const QString neighbours = QString(QChar(0x5ff)) + QChar(0x605) + QChar(0x200b) + QChar(0x2030);
        QTest::newRow("beside the escaped ones") << neighbours << neighbours.toUtf8();
    }
    void escapesAsTheFileFormatSays() {
        QFETCH(QString, value);
        QFETCH(QByteArray, written);
        // Only the value differs between rows, so the expected text is the escaped form placed
        // inside a fixed one-key object.
        QCOMPARE(Prefs::toText(QJsonObject{{QStringLiteral("k"), value}}), "{\n  \"k\":\"" + written + "\"\n}");
        // and reads back unchanged
        PreferencesFile::write(Prefs::toText(QJsonObject{{QStringLiteral("k"), value}}));
        Prefs prefs(QStringLiteral("PreferenzeBruvallina"));
        QVERIFY(prefs.Load());
        QCOMPARE(prefs.Get(QStringLiteral("k")).toString(), value);
    }

    void layoutOfOtherValues() {
        QCOMPARE(Prefs::toText(QJsonObject()), QByteArray("{}"));
        // Covers nesting: each level adds two spaces and each array element has its own line. A
        // default QJsonValue is written as null. The empty object above stays on one line.
        const QJsonObject object{{QStringLiteral("a"), 1},
                                 {QStringLiteral("b"), QJsonArray{true, QJsonValue()}},
                                 {QStringLiteral("c"), QJsonObject{{QStringLiteral("d"), 2.5}}}};
        QCOMPARE(Prefs::toText(object),
                 QByteArray("{\n  \"a\":1,\n  \"b\":[\n    true,\n    null\n  ],\n  \"c\":{\n    \"d\":2.5\n  }\n}"));
    }

    // Load() succeeds only when the top level is an object, so valid JSON such as an array or a
    // string still fails. Whether the key is present is a separate matter: "{}" loads without
    // having it.
    void loadResults_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("loads");
        QTest::addColumn<bool>("hasKey");
        QTest::newRow("empty file") << QByteArray() << false << false;
        QTest::newRow("not json") << QByteArray("dirLavoro=/tmp") << false << false;
        QTest::newRow("array") << QByteArray("[\"/tmp\"]") << false << false;
        QTest::newRow("string") << QByteArray("\"/tmp\"") << false << false;
        QTest::newRow("empty object") << QByteArray("{}") << true << false;
        QTest::newRow("other key") << QByteArray("{\"altro\":1}") << true << false;
        // Reading does not depend on the layout that toText() produces, and "\/" is read as a
        // plain slash.
        QTest::newRow("compact layout") << QByteArray("{\"dirLavoro\":\"\\/tmp\"}") << true << true;
    }
    void loadResults() {
        QFETCH(QByteArray, content);
        QFETCH(bool, loads);
        QFETCH(bool, hasKey);
        PreferencesFile::write(content);
        Prefs prefs(QStringLiteral("PreferenzeBruvallina"));
        QCOMPARE(prefs.Load(), loads);
        // A missing key gives an empty string here, also after a failed load, while Get() below
        // throws for the same key.
        QCOMPARE(prefs.textOrEmpty(QStringLiteral("dirLavoro")), hasKey ? QStringLiteral("/tmp") : QString());
        try {
            prefs.Get(QStringLiteral("dirLavoro"));
            // Reached only when Get() did not throw, so together with the check in the handler
            // both outcomes are tied to hasKey.
            QVERIFY(hasKey);
        } catch (const PreferenceNotFoundException& e) {
            QVERIFY(!hasKey);
            QCOMPARE(e.Message(), QStringLiteral("Preference value 'dirLavoro' does not exist."));
        }
    }

    void setReplacesAndEachNameIsWrittenOnce() {
        Prefs prefs(QStringLiteral("PreferenzeBruvallina"));
        // The result is ignored because there is no file yet and false is expected; the call
        // itself matters, as a store that was never loaded does not save.
        prefs.Load();
        prefs.Set(QStringLiteral("dirLavoro"), QStringLiteral("a"));
        prefs.Set(QStringLiteral("dirLavoro"), QStringLiteral("b"));
        QVERIFY(prefs.Save());
        QCOMPARE(PreferencesFile::read(), QByteArray("{\n  \"dirLavoro\":\"b\"\n}"));
    }

    void saveFailures() {
        Prefs neverLoaded(QStringLiteral("PreferenzeBruvallina"));
        // With no Load() before it, Save() must report failure and leave no file behind.
        QVERIFY(!neverLoaded.Save());
        QVERIFY(!QFile::exists(file()));

        // The folder removed while the program runs: Save does not make it again.
        Prefs prefs(QStringLiteral("PreferenzeBruvallina"));
        prefs.Load();
        QVERIFY(QDir(folder()).removeRecursively());
        QVERIFY(!prefs.Save());
        QVERIFY(!QFileInfo::exists(folder()));
    }

    void aSaveThatCannotFinishKeepsTheOldFile() {
        PreferencesFile::write("{\n  \"dirLavoro\":\"\\/vecchia\"\n}");
        Prefs prefs(QStringLiteral("PreferenzeBruvallina"));
        QVERIFY(prefs.Load());
        // Over 4096 bytes of output cannot fit under the limit of 64 set below, so the write is
        // sure to fail partway.
        prefs.Set(QStringLiteral("dirLavoro"), QString(4096, u'x'));

        // Let no file grow past 64 bytes, as a full disk would.
        std::signal(SIGXFSZ, SIG_IGN);
        // The limit holds for the whole process. The old values are kept, and only the soft limit
        // is lowered, so it can be raised again without special rights.
        rlimit previous{};
        getrlimit(RLIMIT_FSIZE, &previous);
        rlimit small = previous;
        small.rlim_cur = 64;
        setrlimit(RLIMIT_FSIZE, &small);
        // The result is stored and checked only after the limit is restored. A failing QVERIFY
        // here would return at once and leave the small limit on for the rest of the run.
        const bool saved = prefs.Save();
        setrlimit(RLIMIT_FSIZE, &previous);

        QVERIFY(!saved);
        QCOMPARE(PreferencesFile::read(), QByteArray("{\n  \"dirLavoro\":\"\\/vecchia\"\n}"));
        // Hidden files are counted too, since a temporary file may have a name that starts with a
        // dot. The one entry is the preferences file itself.
        QCOMPARE(QDir(folder()).entryList(QDir::Files | QDir::Hidden).size(), 1);  // no leftover temporary file
    }
};

BRUVALLINA_GUILESS_TEST_MAIN(TestPreferences)
#include "test_preferences.moc"
