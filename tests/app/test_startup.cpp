/*
 * Starts the built program as a child process, with its home, configuration, data and cache
 * folders moved into a temporary folder, then waits for a log entry and examines the files left
 * there. The log is the test's one view of the program's progress. The test opens no window
 * itself, so it uses the main function without a GUI.
 */
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A file that cannot be opened reads as empty, so the wait below can poll the log before the
// program has created it.
QString readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

}  // namespace

// The program itself, started as a user would, in a home of its own.
class TestStartup : public QObject {
    Q_OBJECT

private slots:
    void startsWritesItsLogAndShowsTheMainWindow() {
        QTemporaryDir home, workingDir;
        // Files planted in the working folder must not be picked up.
        QFile planted(workingDir.filePath(QStringLiteral("bruvallina.log")));
        QVERIFY(planted.open(QIODevice::WriteOnly));
        planted.write("planted\n");
        planted.close();

        QProcess program;
        // Starts from the system's environment so that variables the child needs to run are kept,
        // and replaces just those set below.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
        // Lets the program open its windows on a machine without a display.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        program.setProcessEnvironment(env);
        program.setWorkingDirectory(workingDir.path());
        program.start(QStringLiteral(BRUVALLINA_PROGRAM), {});
        QVERIFY(program.waitForStarted());

        const QString log = home.filePath(QStringLiteral("data/bruvallina/bruvallina.log"));
        QTRY_VERIFY_WITH_TIMEOUT(readAll(log).contains(QStringLiteral("mainWindow.mostraManuale")), 20000);
        program.terminate();
        program.waitForFinished(5000);

        const QStringList lines = readAll(log).split(u'\n');
        const QString hyphens(63, u'-');
        QCOMPARE(lines.mid(0, 9),
                 (QStringList{QString(), QString(), hyphens, lines.at(3), hyphens, QString(), QString(),
                              QStringLiteral("App.Open - Setto le preferenze"),
                              QStringLiteral("mainWindow.Open - Setto la data nella finestra principale")}));
        QVERIFY(lines.at(3).startsWith(QStringLiteral("La Bruvallina ver.1.1 fatta partire il giorno ")));
        // A program logging to its working folder would have added to this file or replaced it.
        QCOMPARE(readAll(planted.fileName()), QStringLiteral("planted\n"));
        QVERIFY(QFileInfo(home.filePath(QStringLiteral("config/PreferenzeBruvallina"))).isDir());
    }
};

QTEST_GUILESS_MAIN(TestStartup)
#include "test_startup.moc"
