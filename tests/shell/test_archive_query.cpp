/*
 * Checks how ArchiveQuery runs one statement from start to finish: the outcome it reports, the
 * rows as text and the lines it logs on the way. The archive lies at the program's own database
 * path and is built anew before each test, since some tests remove it or empty its table. Log
 * lines go to a collector that is cleared at the same time, so their number and order can be
 * compared exactly. Runs without a sink must give the same results and log nothing.
 */
#include <QDir>

#include "shell/core/archive_query.h"
#include "shell/core/paths.h"
#include "support/archive_file.h"
#include "support/guiless_test_main.h"
#include "support/log_lines.h"

using Archive::RigaFattura;
using Outcome = ArchiveQuery::Outcome;

Q_DECLARE_METATYPE(SQLStatement)

namespace {

const QString kArte = QStringLiteral("L'Arte del Pane");
// This name and the next differ only in the case of the last word, which is enough to tell which
// of the two a log line was written under.
const QString kPlace = QStringLiteral("finestra.lista.Click");
const QString kStatementPlace = QStringLiteral("finestra.lista.click");

}  // namespace

// The archive's list queries as the windows run them, without a window.
class TestArchiveQuery : public QObject {
    Q_OBJECT

    TestSupport::CollectedLog m_log;

    // A new object for each run, writing to the shared m_log; lines add up over several runs until
    // the log is cleared.
    ArchiveQuery logged() { return ArchiveQuery(m_log.sink(), kPlace, kStatementPlace); }

private slots:
    // Qt Test calls this before each test function and again before each row of a data table, so a
    // run that removed the archive doesn't affect the next.
    void init() {
        m_log.clear();
        TestSupport::makeArchive({
            {0, "a.xml", "/fatture/a.xml", kArte, "A/7", "2019-06-15", "Verdi srl"},
            {1, "b.xml", "/fatture/b.xml", kArte, "8", "", "Verdi srl"},
            {2, "c.xml", "/fatture/c.xml", QStringLiteral("Rossi S.p.A."), "1", "2019-01-01", "Verdi srl"},
        });
    }
    // The file lies at the program's path and not in a temporary folder, so nothing else would
    // clear it away after the last test.
    void cleanupTestCase() { TestSupport::removeArchive(); }

    void rowsAsTextInTheDatabasesOrder() {
        const ArchiveQuery::Result found = logged().run(Archive::fattureFornitore(kArte));
        QCOMPARE(found.outcome, Outcome::Rows);
        QCOMPARE(found.error, QString());
        // Rows are compared in the order they arrive, without sorting, and the missing date of
        // invoice 1 must come as an empty third field, not as a shorter row.
        std::vector<QStringList> expected{{"0", "A/7", "2019-06-15"}, {"1", "8", ""}};
        QCOMPARE(found.rows, expected);

        // Connected, then the statement with its value in place, quotes doubled.
        const QStringList lines = m_log.lines();
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines.at(0), kPlace + QStringLiteral(" - Database connesso regolarmente"));
        QVERIFY2(lines.at(1).startsWith(kStatementPlace + QStringLiteral(" - SELECT")), qPrintable(lines.at(1)));
        QVERIFY2(lines.at(1).contains(QStringLiteral("'L''Arte del Pane'")), qPrintable(lines.at(1)));

        // The silent form finds the same and writes nothing.
        QCOMPARE(ArchiveQuery().run(Archive::fattureFornitore(kArte)).rows, expected);
        // Still the two lines of the first run: a query made without a sink adds none.
        QCOMPARE(m_log.lines().size(), 2);
    }

    void noRowsIsNoFailure() {
        const ArchiveQuery::Result found = logged().run(Archive::ricercaFornitori(QStringLiteral("zzz")));
        // An empty result is still Rows; a caller tells "nothing found" from a failure by the
        // outcome, not by the number of rows.
        QCOMPARE(found.outcome, Outcome::Rows);
        QVERIFY(found.rows.empty());
    }

    void withoutAnArchive_data() {
        QTest::addColumn<bool>("folder");
        QTest::newRow("no file") << false;
        QTest::newRow("a folder in its place") << true;
    }
    void withoutAnArchive() {
        QFETCH(bool, folder);
        // Takes away the archive that init has just made; in the second case a folder is then put
        // at the very same path.
        TestSupport::removeArchive();
        if (folder)
            QVERIFY(QDir().mkpath(Paths::databaseFile()));
        const ArchiveQuery::Result found = logged().run(Archive::listaFornitori());
        QCOMPARE(found.outcome, Outcome::NotConnected);
        QVERIFY(!found.error.isEmpty());
        QVERIFY(found.rows.empty());
        // One line only: the statement is not logged because the run ends before reaching it. The
        // logged reason is the same text that the result carries.
        QCOMPARE(m_log.lines(),
                 QStringList{kPlace + QStringLiteral(" - The database couldn't be opened. Error: ") + found.error});
        // Nothing is made in its place.
        QCOMPARE(QFileInfo(Paths::databaseFile()).isDir(), folder);
        QCOMPARE(QFileInfo(Paths::databaseFile()).isFile(), false);

        m_log.clear();
        QCOMPARE(ArchiveQuery().run(Archive::listaFornitori()).outcome, Outcome::NotConnected);
        QCOMPARE(m_log.lines(), QStringList());
    }

    void linesWordedApartKeepTheirOrder() {
        // The four parts are, in order, the place for a failed connection, the place for a
        // successful one, the whole lines that follow it, and the place for the statement.
        const ArchiveQuery::Lines lines{QStringLiteral("a.x"),
                                        QStringLiteral("b.y"),
                                        {QStringLiteral("b.y - Caso 1"), QStringLiteral("b.y - altro")},
                                        QStringLiteral("c.z")};
        QCOMPARE(ArchiveQuery(m_log.sink(), lines).run(Archive::percorsoFattura(2)).rows,
                 std::vector<QStringList>{{"/fatture/c.xml"}});
        QStringList logged = m_log.lines();
        // One connected line, the two extra lines and the statement make four. "a.x" doesn't
        // appear, since the connection succeeded.
        QCOMPARE(logged.size(), 4);
        QCOMPARE(logged.mid(0, 3),
                 (QStringList{"b.y - Database connesso regolarmente", "b.y - Caso 1", "b.y - altro"}));
        QCOMPARE(logged.at(3), QStringLiteral("c.z - SELECT percorsoFile FROM fatture WHERE ID = 2;"));

        // Without an archive only the failure's own place is written.
        m_log.clear();
        TestSupport::removeArchive();
        const ArchiveQuery::Result found = ArchiveQuery(m_log.sink(), lines).run(Archive::percorsoFattura(2));
        QCOMPARE(found.outcome, Outcome::NotConnected);
        QCOMPARE(m_log.lines(), QStringList{"a.x - The database couldn't be opened. Error: " + found.error});
    }

    void aFailedQueryGivesTheReasonAndLeavesNoLock() {
        // The table doesn't exist, so the connection succeeds and the statement is what fails.
        // That must give Failed, not NotConnected, with SQLite's reason naming the table.
        const ArchiveQuery::Result failed = logged().run({QStringLiteral("SELECT * FROM nessuna"), {}});
        QCOMPARE(failed.outcome, Outcome::Failed);
        QVERIFY2(failed.error.contains(QStringLiteral("nessuna")), qPrintable(failed.error));
        QVERIFY(failed.rows.empty());
        QCOMPARE(m_log.lines().size(), 2);  // connected, and the statement tried
        // Rolled back: no lock is left, the archive is writable at once.
        SQLiteDatabase db;
        // A second connection to the same file, opened while the failed result is still alive,
        // must be able to write and commit.
        QVERIFY(db.Connect());
        db.SQLExecute(Archive::svuotaTabella());
        QVERIFY2(!db.Error(), qPrintable(db.ErrorMessage()));
        db.Commit();
        QVERIFY(!db.Error());
    }
};

BRUVALLINA_GUILESS_TEST_MAIN(TestArchiveQuery)
#include "test_archive_query.moc"
