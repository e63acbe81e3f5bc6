#include <QDir>
#include <QFile>
#include <QtConcurrent/QtConcurrentRun>

#include "shell/core/log_file.h"
#include "shell/core/paths.h"
#include "support/guiless_test_main.h"
#include "support/log_lines.h"

// The log file itself; what the application adds to it (the start-up block,
// the box when it cannot be written) is tested with the application object.
class TestLog : public QObject {
    Q_OBJECT

private slots:
    void init() { TestSupport::removeLogFile(); }

    void eachMessageIsOneLineEnd() {
        LogFile log(Paths::logFile());
        QVERIFY(log.append(QString()));
        QVERIFY(log.append(QStringLiteral("prima\nseconda")));
        QVERIFY(log.append(QStringLiteral("caffè €")));
        QCOMPARE(TestSupport::logFileBytes(), QByteArray("\nprima\nseconda\ncaff\xc3\xa8 \xe2\x82\xac\n"));
    }

    void concurrentWritersNeverMixLines() {
        LogFile log(Paths::logFile());
        const int perThread = 400;
        QList<QFuture<void>> writers;
        for (int t = 0; t < 4; ++t)
            writers << QtConcurrent::run([t, &log] {
                for (int i = 0; i < perThread; ++i)
                    log.append(QStringLiteral("thread %1 line %2 ").arg(t).arg(i) + QString(200, QChar(u'a' + t)));
            });
        for (auto& writer : writers)
            writer.waitForFinished();

        const QList<QByteArray> lines = TestSupport::logFileBytes().split('\n');
        QCOMPARE(lines.size(), 4 * perThread + 1);  // the last split is after the final line end
        for (const QByteArray& line : lines.mid(0, lines.size() - 1)) {
            QVERIFY2(line.startsWith("thread "), line.constData());
            const char letter = char('a' + (line.at(7) - '0'));
            QCOMPARE(line.right(200), QByteArray(200, letter));
        }
    }

    void anUnwritableLogIsReportedAndTriedAgain() {
        LogFile log(Paths::logFile());
        // Even as root a directory in the log's place cannot be opened for appending.
        QVERIFY(QDir().mkpath(Paths::logFile()));
        QVERIFY(!log.append(QStringLiteral("lost message")));
        TestSupport::removeLogFile();
        QVERIFY(log.append(QStringLiteral("back again")));
        QCOMPARE(TestSupport::logFileBytes(), QByteArray("back again\n"));
    }

    void cleanupTestCase() { TestSupport::removeLogFile(); }
};

BRUVALLINA_GUILESS_TEST_MAIN(TestLog)
#include "test_log.moc"
