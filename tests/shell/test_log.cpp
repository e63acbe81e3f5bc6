#include <QDir>
#include <QFile>
#include <QtConcurrent/QtConcurrentRun>

#include "shell/app.h"
#include "shell/core/paths.h"
#include "support/message_box.h"
#include "support/test_main.h"

namespace {

QByteArray readLog() {
    QFile file(Paths::logFile());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void removeLog() {
    QFileInfo info(Paths::logFile());
    if (info.isDir())
        QDir(info.filePath()).removeRecursively();
    else
        QFile::remove(info.filePath());
}

// Counts what reaches the debug log.
QStringList g_debugLines;
void recordDebug(QtMsgType, const QMessageLogContext&, const QString& message) { g_debugLines << message; }

}  // namespace

class TestLog : public QObject {
    Q_OBJECT

private slots:
    void init() {
        removeLog();
        ShownBox::close();
    }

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

    void openWritesTheStartUpBlockThenThePreferencesLine() {
        QFile old(Paths::logFile());
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("an earlier run\n");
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
        QCOMPARE(readLog(), expected);
        QVERIFY(!ShownBox::current().open);
    }

    void eachMessageIsOneLineEnd() {
        App().Log(QString());
        App().Log(QStringLiteral("prima\nseconda"));
        App().Log(QStringLiteral("caffè €"));
        QCOMPARE(readLog(), QByteArray("\nprima\nseconda\ncaff\xc3\xa8 \xe2\x82\xac\n"));
    }

    void concurrentWritersNeverMixLines() {
        const int perThread = 400;
        QList<QFuture<void>> writers;
        for (int t = 0; t < 4; ++t)
            writers << QtConcurrent::run([t] {
                for (int i = 0; i < perThread; ++i)
                    App().Log(QStringLiteral("thread %1 line %2 ").arg(t).arg(i) + QString(200, QChar(u'a' + t)));
            });
        for (auto& writer : writers)
            writer.waitForFinished();

        const QList<QByteArray> lines = readLog().split('\n');
        QCOMPARE(lines.size(), 4 * perThread + 1);  // the last split is after the final line end
        for (const QByteArray& line : lines.mid(0, lines.size() - 1)) {
            QVERIFY2(line.startsWith("thread "), line.constData());
            const char letter = char('a' + (line.at(7) - '0'));
            QCOMPARE(line.right(200), QByteArray(200, letter));
        }
    }

    void anUnwritableLogShowsTheBoxAndGoesOn() {
        // Even as root a directory in the log's place cannot be opened for appending.
        QVERIFY(QDir().mkpath(Paths::logFile()));
        g_debugLines.clear();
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
        removeLog();
        App().Log(QStringLiteral("back again"));
        QCOMPARE(readLog(), QByteArray("back again\n"));
        QVERIFY(!ShownBox::current().open);
    }

    void aFailureOnAWorkerThreadShowsTheBoxOnTheInterfaceThread() {
        QVERIFY(QDir().mkpath(Paths::logFile()));
        QtConcurrent::run([] { App().Log(QStringLiteral("from the worker")); }).waitForFinished();
        QTRY_VERIFY(ShownBox::current().open);
        QCOMPARE(ShownBox::current().cosa, QStringLiteral("Errore grave"));
        QCOMPARE(messageWindow::existing()->thread(), QCoreApplication::instance()->thread());
    }

    void cleanupTestCase() {
        removeLog();
        ShownBox::close();
    }
};

BRUVALLINA_TEST_MAIN(TestLog)
#include "test_log.moc"
