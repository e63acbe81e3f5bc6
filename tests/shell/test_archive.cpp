/*
 * Runs the archive's SQL statements, and the SQLiteDatabase and RecordSet wrapper that carries
 * them, against real SQLite files. One shared archive is built before the tests; tests that only
 * read query it in place, while those that write use a copy or a file of their own, so one test's
 * changes don't reach the next. Most results pass through a helper that opens its own connection
 * and flattens the rows to sorted text, so it sees committed data and turns failures into text
 * too. Where locking matters, a raw sqlite3 handle plays the other party.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <chrono>
#include <future>
#include <sqlite3.h>
#include <thread>

#include "shell/core/archive.h"
#include "shell/core/paths.h"
#include "support/guiless_test_main.h"

using Archive::RigaFattura;

// Lets a statement be a column of a test's data table: addColumn and QFETCH find a column's type
// through Qt's metatype system.
Q_DECLARE_METATYPE(SQLStatement)

namespace {

// Every row as its fields joined by "|", sorted: no statement sorts, so the
// database's order is not part of what is checked.
QStringList rowsOf(RecordSet rows) {
    QStringList out;
    // The set is a forward cursor taken by value, so this loop uses it up; a caller that needs the
    // rows twice keeps the returned list.
    for (; !rows.Eof(); rows.MoveNext()) {
        QStringList fields;
        // Columns are counted from 1, so the last index is FieldCount itself. A NULL comes out as
        // empty text: a count of 1 with a NULL supplier becomes "1|".
        for (int i = 1; i <= rows.FieldCount(); ++i)
            fields << rows.IdxField(i).StringValue();
        out << fields.join(u'|');
    }
    // Plain text order, capitals before small letters: "1|ACME srl" comes before "1|Acme Srl".
    // Expected lists in the tests have to be written in this same order.
    out.sort();
    return out;
}

// Cuts each row at its first bar, so "3|4|" gives "3". The sort is by text, which would put "10"
// before "2"; the fixture's one-digit IDs keep their numeric order.
QStringList firstFields(const QStringList& rows) {
    QStringList ids;
    for (const QString& row : rows)
        ids << row.section(u'|', 0, 0);
    ids.sort();
    return ids;
}

const QString kRossi = QStringLiteral("Rossi S.p.A.");
// The apostrophe would end an SQL text literal early if the name were pasted into a statement, so
// tests using this name show that it travels as a value.
const QString kArte = QStringLiteral("L'Arte del Pane");

// The archive the read tests share: two spellings of one supplier, a name with
// an apostrophe, an invoice without a date and one dated in the future.
const std::vector<RigaFattura>& fixtureRows() {
    // The expected results count on these exact rows. IDs 0 to 4 share a supplier but differ in
    // date, with none at 3 and a far one at 4. IDs 1, 5 and 8 share a date but not a supplier, so
    // a date filter that forgot the supplier would show. Changing a row means going through the
    // expected lists below.
    static const std::vector<RigaFattura> rows = {
        {0, "a.xml", "/fatture/a.xml", kRossi, "1", "2019-01-01", "Verdi srl"},
        {1, "b.xml", "/fatture/b.xml", kRossi, "2", "2019-06-15", "Verdi srl"},
        {2, "c.xml", "/fatture/c.xml", kRossi, "3", "2019-12-31", "Verdi srl"},
        {3, "d.xml", "/fatture/d.xml", kRossi, "4", "", "Verdi srl"},
        {4, "e.xml", "/fatture/e.xml", kRossi, "5", "2999-01-01", "Verdi srl"},
        {5, "f.xml.p7m", "/fatture/f.xml.p7m", kArte, "A/7", "2019-06-15", "Verdi srl"},
        {6, "g.xml", "/fatture/g.xml", "ACME srl", "", "2018-03-03", "Verdi srl"},
        {7, "h.xml", "/fatture/h.xml", "Acme Srl", "9", "2018-03-04", "Verdi srl"},
        {8, "i.xml", "/fatture/i.xml", "Bianchi Mario", "10", "2019-06-15", "Verdi srl"},
    };
    return rows;
}

// Replaces whatever the file held; an empty array leaves a file of zero bytes. A failed check
// returns from this helper only: the test is marked as failed, but the caller runs on.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(out.write(bytes), bytes.size());
}

// A path that can't be opened gives a marker instead of an empty array, so a vanished file is not
// mistaken for an empty one. A folder gives the marker too, which lets a before and after
// comparison hold for it.
QByteArray readFile(const QString& path) {
    QFile in(path);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray("<missing>");
}

}  // namespace

// Qt Test runs the private slots in the order they are declared, and a slot ending in _data
// supplies the rows for the test of the same name, which then runs once per row. The files made
// through path() go away with the temporary folder.
class TestArchive : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_archive;  // the shared fixture, only read

    QString path(const QString& name) const { return m_dir.filePath(name); }

    // A fresh copy of the fixture for a test that writes.
    QString copyOfArchive(const QString& name) {
        QString copy = path(name);
        // QFile::copy refuses to overwrite, and a test with a data table asks for the same name
        // once per row, so the previous copy has to go first.
        QFile::remove(copy);
        // This copies the main file alone, so no committed row may still sit in a write-ahead log
        // beside it; SQLite folds that log in when the last connection closes. The failure is
        // fatal because QVERIFY can't return from a function that has a result.
        if (!QFile::copy(m_archive, copy))
            qFatal("cannot copy the fixture archive");
        return copy;
    }

    // The rows of one query on that file, or the failure as the only row.
    static QStringList select(const QString& file, const SQLStatement& statement) {
        // A connection of its own sees only what others have committed, which is what makes this
        // helper a fair check after a commit or a rollback.
        SQLiteDatabase db;
        db.DatabaseFile = file;
        if (!db.Connect())
            return {QStringLiteral("connect: ") + db.ErrorMessage()};
        // The error is read before Commit, so that a failed query is reported with its own
        // message. The "connect: " and "query: " prefixes tell a caller which step failed.
        RecordSet rows = db.SQLSelect(statement);
        if (db.Error())
            return {QStringLiteral("query: ") + db.ErrorMessage()};
        // The rows are walked only after this commit, so the helper relies on a RecordSet staying
        // readable once Commit has run.
        db.Commit();
        return rowsOf(std::move(rows));
    }

private slots:
    // Runs once before the tests. If a check fails here, Qt Test skips the test functions, so none
    // of them runs on a half-filled archive.
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        m_archive = path(QStringLiteral("archivio.sqlite"));
        QString error;
        QVERIFY2(Archive::creaSeManca(m_archive, &error), qPrintable(error));

        // Filled the way the rebuild fills it: one committed insert per row.
        SQLiteDatabase db;
        db.DatabaseFile = m_archive;
        QVERIFY2(db.Connect(), qPrintable(db.ErrorMessage()));
        // Any later insert adds to what is there, so the table is emptied and that is committed
        // before the first row goes in.
        db.SQLExecute(Archive::svuotaTabella());
        QVERIFY2(!db.Error(), qPrintable(db.ErrorMessage()));
        db.Commit();
        for (const RigaFattura& row : fixtureRows()) {
            db.SQLExecute(Archive::inserisciFattura(row));
            // Checked before the commit, so the message is the insert's own.
            QVERIFY2(!db.Error(), qPrintable(db.ErrorMessage()));
            db.Commit();
        }
    }

    // Names are grouped exactly as stored: the two spellings of ACME stay apart with one invoice
    // each. The counts 1, 1, 1, 1 and 5 add up to the nine fixture rows.
    void supplierListCountsEachStoredName() {
        QCOMPARE(select(m_archive, Archive::listaFornitori()),
                 QStringList({"1|ACME srl", "1|Acme Srl", "1|Bianchi Mario", "1|L'Arte del Pane", "5|Rossi S.p.A."}));
    }

    void aNullSupplierIsAnEmptyCell() {
        const QString file = copyOfArchive(QStringLiteral("null.sqlite"));
        SQLiteDatabase db;
        db.DatabaseFile = file;
        QVERIFY(db.Connect());
        // Row 8 is the only invoice of Bianchi Mario, so its group disappears and a NULL group of
        // one takes its place, expected as "1|".
        db.SQLExecute({QStringLiteral("UPDATE fatture SET fornitore = NULL WHERE ID = 8;"), {}});
        QVERIFY2(!db.Error(), qPrintable(db.ErrorMessage()));
        db.Commit();
        QVERIFY(select(file, Archive::listaFornitori()).contains(QStringLiteral("1|")));
    }

    // The typed text lands between two percent signs in a LIKE, which ignores case for ASCII
    // letters and gives "_" and "%" their wildcard meaning even when the user typed them.
    void searchMatchesAnywhereInTheName_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        const QStringList all = {"1|ACME srl", "1|Acme Srl", "1|Bianchi Mario", "1|L'Arte del Pane", "5|Rossi S.p.A."};
        QTest::newRow("start") << "Ross" << QStringList{"5|Rossi S.p.A."};
        QTest::newRow("middle") << "del" << QStringList{"1|L'Arte del Pane"};
        QTest::newRow("end") << "Pane" << QStringList{"1|L'Arte del Pane"};
        QTest::newRow("lower case finds capitals") << "acme" << QStringList{"1|ACME srl", "1|Acme Srl"};
        QTest::newRow("capitals find lower case") << "BIANCHI" << QStringList{"1|Bianchi Mario"};
        QTest::newRow("apostrophe") << "L'A" << QStringList{"1|L'Arte del Pane"};
        QTest::newRow("underscore is any one character") << "R_ss" << QStringList{"5|Rossi S.p.A."};
        // The pattern becomes "%Bi%Ma%": "Bi", then any run, here "anchi ", then "Ma". Escaping
        // the typed percent sign would turn this row into no match.
        QTest::newRow("percent is any run") << "Bi%Ma" << QStringList{"1|Bianchi Mario"};
        QTest::newRow("dot is a dot") << "S.p.A." << QStringList{"5|Rossi S.p.A."};
        QTest::newRow("blank kept") << " Mario" << QStringList{"1|Bianchi Mario"};
        QTest::newRow("no match") << "Neri" << QStringList{};
        // With nothing typed the pattern is "%%", which matches any name, even an empty one,
        // though not a NULL. So the list equals the full supplier list for this fixture.
        QTest::newRow("empty lists all") << "" << all;
    }
    void searchMatchesAnywhereInTheName() {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        QCOMPARE(select(m_archive, Archive::ricercaFornitori(text)), expected);
    }

    // Here the supplier is compared for equality, unlike in the search: a different case or a
    // percent sign finds nothing. Rows read ID, number, date, and an empty field keeps its place,
    // as in "3|4|" without a date and "6||2018-03-03" without a number.
    void invoicesOfOneSupplier_data() {
        QTest::addColumn<QString>("supplier");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("all of them, dated or not")
            << kRossi << QStringList{"0|1|2019-01-01", "1|2|2019-06-15", "2|3|2019-12-31", "3|4|", "4|5|2999-01-01"};
        QTest::newRow("apostrophe") << kArte << QStringList{"5|A/7|2019-06-15"};
        QTest::newRow("empty number") << "ACME srl" << QStringList{"6||2018-03-03"};
        QTest::newRow("the name exactly") << "rossi s.p.a." << QStringList{};
        QTest::newRow("no wildcards here") << "Ross%" << QStringList{};
    }
    void invoicesOfOneSupplier() {
        QFETCH(QString, supplier);
        QFETCH(QStringList, expected);
        QCOMPARE(select(m_archive, Archive::fattureFornitore(supplier)), expected);
    }

    // The case number follows from which bounds are filled: 1 for a start alone, 2 for both, 3 for
    // an end alone, 4 for neither. Each case has its own rule for the far date of row 4 and the
    // missing date of row 3.
    void dateFilter_data() {
        QTest::addColumn<QString>("supplier");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<int>("caseNumber");
        QTest::addColumn<QStringList>("ids");
        // With a start alone, today is the upper limit: rows 1 and 2 pass, row 4 from 2999 does
        // not. The result holds as long as the computer's clock stands after 2019-12-31 and before
        // 2999.
        QTest::newRow("start only, bound included, none after today") << kRossi << "2019-06-15"
                                                                      << "" << 1 << QStringList{"1", "2"};
        QTest::newRow("start only, from the first") << kRossi << "2019-01-01"
                                                    << "" << 1 << QStringList{"0", "1", "2"};
        QTest::newRow("both, bounds included") << kRossi << "2019-01-01"
                                               << "2019-06-15" << 2 << QStringList{"0", "1"};
        QTest::newRow("both on one day") << kRossi << "2019-06-15"
                                         << "2019-06-15" << 2 << QStringList{"1"};
        // A range turned the wrong way round is neither swapped nor refused; it just finds
        // nothing.
        QTest::newRow("start after end") << kRossi << "2019-12-31"
                                         << "2019-01-01" << 2 << QStringList{};
        // Row 3 has an empty date, which as text sorts before any end date, yet it must not
        // appear: only rows with a date count here.
        QTest::newRow("end only, up to it") << kRossi << ""
                                            << "2019-06-15" << 3 << QStringList{"0", "1"};
        // An end alone is taken as given, without the limit of today that a start alone has, so
        // row 4 from 2999 is included.
        QTest::newRow("end only, far ahead") << kRossi << ""
                                             << "2999-12-31" << 3 << QStringList{"0", "1", "2", "4"};
        // With no bounds the date isn't looked at, which makes this the one case that lists row 3.
        QTest::newRow("none, empty date included") << kRossi << ""
                                                   << "" << 4 << QStringList{"0", "1", "2", "3", "4"};
        QTest::newRow("apostrophe") << kArte << "2019-06-15"
                                    << "2019-06-15" << 2 << QStringList{"5"};
        QTest::newRow("other suppliers left out") << "Bianchi Mario"
                                                  << "2019-01-01"
                                                  << "" << 1 << QStringList{"8"};
    }
    void dateFilter() {
        QFETCH(QString, supplier);
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(int, caseNumber);
        QFETCH(QStringList, ids);
        const Archive::FattureConDate query = Archive::fattureConDate(supplier, start, end);
        // Checked before the rows, because two cases can give the same rows: a wrong choice could
        // otherwise go unnoticed.
        QCOMPARE(query.caso, caseNumber);
        const QStringList rows = select(m_archive, query.statement);
        QCOMPARE(firstFields(rows), ids);
        // Two bars mean three columns, even where the last is empty as in "3|4|". Each of the four
        // cases has to return the same shape.
        for (const QString& row : rows)
            QCOMPARE(row.count(u'|'), 2);  // ID, number and date
    }

    void lookupById_data() {
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QStringList>("expected");
        // ID 0 is a real invoice, not a sign for "none". The qint64 around the numbers matters
        // too: Qt Test demands that a value has exactly its column's type, and a bare 0 is an int.
        QTest::newRow("first") << qint64(0) << QStringList{"/fatture/a.xml"};
        QTest::newRow("envelope") << qint64(5) << QStringList{"/fatture/f.xml.p7m"};
        QTest::newRow("absent") << qint64(42) << QStringList{};
        QTest::newRow("negative") << qint64(-1) << QStringList{};
    }
    void lookupById() {
        QFETCH(qint64, id);
        QFETCH(QStringList, expected);
        QCOMPARE(select(m_archive, Archive::percorsoFattura(id)), expected);
    }

    void insertBindsAnIntegerAndTexts() {
        const QString file = copyOfArchive(QStringLiteral("typed.sqlite"));
        SQLiteDatabase db;
        db.DatabaseFile = file;
        QVERIFY(db.Connect());
        // ID 9 is the first one free after the fixture's 0 to 8. The empty fields and the lone
        // blank show that nothing is trimmed or turned into NULL on the way in.
        db.SQLExecute(
            Archive::inserisciFattura({9, "l'ultima.xml", "/fatture/l'ultima.xml", " ", "", "", "Neri Anna"}));
        QVERIFY2(!db.Error(), qPrintable(db.ErrorMessage()));
        db.Commit();
        // typeof reports how SQLite stored each value, which the text of a row can't show: an
        // empty number must say "text", where a NULL would say "null". The blank supplier appears
        // as the single space between two bars.
        QCOMPARE(select(file, {QStringLiteral("SELECT typeof(ID),typeof(nomeFile),nomeFile,typeof(fornitore),"
                                              "fornitore,typeof(numeroFattura),typeof(dataFattura),cliente "
                                              "FROM fatture WHERE ID = ?;"),
                               {qint64(9)}}),
                 QStringList{"integer|text|l'ultima.xml|text| |text|text|Neri Anna"});
    }

    void commitKeepsRollbackAndDroppingDiscard_data() {
        QTest::addColumn<int>("ending");  // 0 commit, 1 rollback, 2 drop the object
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("commit") << 0 << QStringList{"/fatture/z.xml"};
        QTest::newRow("rollback") << 1 << QStringList{};
        QTest::newRow("dropped uncommitted") << 2 << QStringList{};
    }
    void commitKeepsRollbackAndDroppingDiscard() {
        QFETCH(int, ending);
        QFETCH(QStringList, expected);
        const QString file = copyOfArchive(QStringLiteral("transaction.sqlite"));
        {
            // The inner block matters: for ending 2 it is the destructor that gives up the insert,
            // and that has to happen before another connection looks.
            SQLiteDatabase db;
            db.DatabaseFile = file;
            QVERIFY(db.Connect());
            db.SQLExecute(Archive::inserisciFattura({20, "z.xml", "/fatture/z.xml", kRossi, "", "", ""}));
            QVERIFY(!db.Error());
            if (ending == 0)
                db.Commit();
            if (ending == 1)
                db.Rollback();
            // Neither ending may leave an error behind, and an insert that is still open is no
            // error either.
            QVERIFY(!db.Error());
        }
        QCOMPARE(select(file, Archive::percorsoFattura(20)), expected);
        // Row 0 was committed long before, so it must survive whichever way the new insert ended.
        QCOMPARE(select(file, Archive::percorsoFattura(0)), QStringList{"/fatture/a.xml"});
    }

    void aRefusedCommitIsReported() {
        // In the rollback journal a commit waits for every reader to finish.
        const QString file = copyOfArchive(QStringLiteral("refused.sqlite"));
        // A bare SQLite handle serves as the other program, so its locks don't depend on the
        // wrapper under test.
        sqlite3* reader = nullptr;
        QCOMPARE(sqlite3_open_v2(QFile::encodeName(file).constData(), &reader, SQLITE_OPEN_READWRITE, nullptr),
                 SQLITE_OK);
        // The order counts: the journal mode can't leave write-ahead logging inside a transaction,
        // so it is set first. BEGIN alone takes no lock; the SELECT takes the shared one, and the
        // open transaction keeps it until the COMMIT further down.
        QCOMPARE(sqlite3_exec(reader, "PRAGMA journal_mode=DELETE; BEGIN; SELECT COUNT(*) FROM fatture;", nullptr,
                              nullptr, nullptr),
                 SQLITE_OK);
        {
            SQLiteDatabase db;
            db.DatabaseFile = file;
            QVERIFY(db.Connect());
            // The insert still succeeds beside the reader, since a writer needs the file to itself
            // only when it commits. That is why the refusal shows up in Commit and not here.
            db.SQLExecute(Archive::inserisciFattura({20, "z.xml", "/fatture/z.xml", kRossi, "", "", ""}));
            QVERIFY2(!db.Error(), qPrintable(db.ErrorMessage()));
            QVERIFY(!db.Commit());
            QVERIFY(db.Error());
            QCOMPARE(db.ErrorMessage(), QStringLiteral("database is locked"));
            // The refused transaction must be given up, not left pending, or the insert could
            // still go in once the reader is gone.
            QVERIFY(!db.InTransaction());
        }
        // The reader lets go only after the writer object is destroyed, so the check that row 20
        // is absent can't be passed by luck of timing.
        sqlite3_exec(reader, "COMMIT;", nullptr, nullptr, nullptr);
        sqlite3_close(reader);
        QCOMPARE(select(file, Archive::percorsoFattura(20)), QStringList{});
        QCOMPARE(select(file, Archive::percorsoFattura(0)), QStringList{"/fatture/a.xml"});
    }

    void nothingOpenIsNoFailure() {
        SQLiteDatabase db;
        db.DatabaseFile = m_archive;
        QVERIFY(db.Connect());
        QVERIFY(!db.SQLSelect(Archive::listaFornitori()).Eof());
        // At least the last two calls have no transaction to end. SQLite itself answers a bare
        // COMMIT or ROLLBACK with an error then, so the wrapper has to notice and keep its error
        // state clear.
        db.Rollback();
        db.Commit();
        db.Rollback();
        QVERIFY2(!db.Error(), qPrintable(db.ErrorMessage()));
    }

    // Plain SQLite would accept some of these: it opens lazily, so a text file is noticed only at
    // the first read, and it takes an empty name for a private temporary database. Connect has to
    // report all four at once.
    void connectFails_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing file") << "missing"
                                      << "unable to open database file";
        QTest::newRow("folder") << "folder"
                                << "unable to open database file";
        QTest::newRow("text file") << "text"
                                   << "file is not a database";
        QTest::newRow("no name") << "empty"
                                 << "unable to open database file";
    }
    void connectFails() {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString file = kind == "empty" ? QString() : dir.filePath(QStringLiteral("dbFatture.sqlite"));
        const QByteArray text = "Fornitore;Numero;Data\nRossi;1;2019-01-01\n";
        if (kind == "folder")
            QVERIFY(QDir().mkdir(file));
        if (kind == "text")
            writeFile(file, text);

        SQLiteDatabase db;
        db.DatabaseFile = file;
        QVERIFY(!db.Connect());
        QVERIFY(db.Error());
        QCOMPARE(db.ErrorMessage(), message);
        // A failed connection runs nothing and says why each time.
        (void)db.SQLSelect(Archive::listaFornitori());
        // The failed query must leave an error too, so a caller that skipped the result of Connect
        // still finds out.
        QVERIFY(db.Error());
        QVERIFY(!db.ErrorMessage().isEmpty());

        // Nothing was created or changed.
        if (kind == "missing")
            QVERIFY(!QFileInfo::exists(file));
        if (kind == "folder")
            QVERIFY(QFileInfo(file).isDir());
        if (kind == "text")
            QCOMPARE(readFile(file), text);
        // Hidden entries are counted so that journal or log files left beside the database would
        // show. One entry is expected where the test itself made a folder or text file, none
        // otherwise.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).size(),
                 kind == "folder" || kind == "text" ? 1 : 0);
    }

    void withoutTheTableEveryStatementFails_data() {
        QTest::addColumn<SQLStatement>("statement");
        QTest::addColumn<bool>("isQuery");
        QTest::newRow("supplier list") << Archive::listaFornitori() << true;
        QTest::newRow("search") << Archive::ricercaFornitori("Ro") << true;
        QTest::newRow("one supplier") << Archive::fattureFornitore(kArte) << true;
        // Walks the four bound combinations: case 1 has only a start, 2 has both, 3 only an end, 4
        // neither. For 3 the start is empty and the end is 2019-12-31, so each form of the date
        // query meets the missing table.
        for (int caseNumber = 1; caseNumber <= 4; ++caseNumber) {
            const QString start = caseNumber <= 2 ? QStringLiteral("2019-01-01") : QString();
            const QString end = caseNumber == 2 || caseNumber == 3 ? QStringLiteral("2019-12-31") : QString();
            QTest::addRow("dates, case %d", caseNumber)
                << Archive::fattureConDate(kRossi, start, end).statement << true;
        }
        QTest::newRow("file of one invoice") << Archive::percorsoFattura(1) << true;
        QTest::newRow("delete") << Archive::svuotaTabella() << false;
        QTest::newRow("insert") << Archive::inserisciFattura({0, "a.xml", "/a.xml", kRossi, "1", "", ""}) << false;
    }
    void withoutTheTableEveryStatementFails() {
        QFETCH(SQLStatement, statement);
        QFETCH(bool, isQuery);
        // An empty file is an SQLite database with no tables.
        const QString file = path(QStringLiteral("vuoto.sqlite"));
        writeFile(file, {});

        SQLiteDatabase db;
        db.DatabaseFile = file;
        // Connecting to an empty file is no failure; the missing table comes to light only when a
        // statement is prepared.
        QVERIFY2(db.Connect(), qPrintable(db.ErrorMessage()));
        // A failed query still returns a set, one already at its end, so a loop over it simply
        // does nothing.
        if (isQuery)
            QVERIFY(db.SQLSelect(statement).Eof());
        else
            db.SQLExecute(statement);
        QVERIFY(db.Error());
        QCOMPARE(db.ErrorMessage(), QStringLiteral("no such table: fatture"));
        // No transaction is open: the rollback is no second failure.
        db.Rollback();
        // The first message has to outlive the rollback: callers clean up first and report
        // afterwards, and a "no transaction" error in its place would hide the cause.
        QVERIFY(db.Error());
        QCOMPARE(db.ErrorMessage(), QStringLiteral("no such table: fatture"));
        // Still zero bytes: neither connecting nor the failed statements may write a database
        // header into the file.
        QCOMPARE(QFileInfo(file).size(), 0);
    }

    void aFailedInsertLeavesTheCommittedRows() {
        const QString file = path(QStringLiteral("colonne.sqlite"));
        writeFile(file, {});
        SQLiteDatabase db;
        db.DatabaseFile = file;
        QVERIFY(db.Connect());
        // A table of the right name but with two columns makes the seven-value insert fail when it
        // is prepared, after a good row has been committed.
        db.SQLExecute({QStringLiteral("CREATE TABLE fatture (ID INTEGER, nomeFile TEXT);"), {}});
        db.SQLExecute({QStringLiteral("INSERT INTO fatture VALUES (?,?);"), {qint64(0), QStringLiteral("a.xml")}});
        QVERIFY2(!db.Error(), qPrintable(db.ErrorMessage()));
        db.Commit();

        db.SQLExecute(Archive::inserisciFattura({1, "b.xml", "/b.xml", kRossi, "", "", ""}));
        QVERIFY(db.Error());
        QCOMPARE(db.ErrorMessage(), QStringLiteral("table fatture has 2 columns but 7 values were supplied"));
        // Ends the failed attempt before another connection reads the file; the row committed
        // earlier must be all that is found.
        db.Rollback();
        QCOMPARE(select(file, {QStringLiteral("SELECT * FROM fatture;"), {}}), QStringList{"0|a.xml"});
    }

    void logTextShowsTheBoundValues_data() {
        QTest::addColumn<SQLStatement>("statement");
        QTest::addColumn<QString>("expected");
        // The value is shown as an SQL literal with its quote doubled, so the logged text could be
        // run as it stands. The percent signs belong to the statement and stay outside the value.
        QTest::newRow("search") << Archive::ricercaFornitori(kArte)
                                << "SELECT COUNT(*),fornitore FROM fatture WHERE fornitore LIKE '%' || "
                                   "'L''Arte del Pane' || '%' GROUP BY fornitore;";
        // A null QString has to show as '' and not as NULL: joined to a NULL, the pattern would be
        // NULL as well and the search would match nothing.
        QTest::newRow("empty search") << Archive::ricercaFornitori(QString())
                                      << "SELECT COUNT(*),fornitore FROM fatture WHERE fornitore LIKE '%' || "
                                         "'' || '%' GROUP BY fornitore;";
        QTest::newRow("dates") << Archive::fattureConDate(kRossi, "2019-01-01", "2019-06-15").statement
                               << "SELECT ID,numeroFattura,dataFattura FROM fatture WHERE fornitore = 'Rossi S.p.A.' "
                                  "AND dataFattura BETWEEN date('2019-01-01') AND date('2019-06-15');";
        // An integer appears without quotes, which shows that the ID is bound as a number.
        QTest::newRow("by ID") << Archive::percorsoFattura(7) << "SELECT percorsoFile FROM fatture WHERE ID = 7;";
    }
    void logTextShowsTheBoundValues() {
        QFETCH(SQLStatement, statement);
        QFETCH(QString, expected);
        SQLiteDatabase db;
        db.DatabaseFile = m_archive;
        QVERIFY(db.Connect());
        QCOMPARE(db.ExpandedSQL(statement), expected);

        // The same text where the statement cannot be compiled, and the
        // connection's state untouched by asking.
        const QString empty = path(QStringLiteral("vuoto-log.sqlite"));
        // Without the table SQLite can't prepare the statement, so its own expansion isn't
        // available; the text must come out the same regardless.
        writeFile(empty, {});
        SQLiteDatabase without;
        without.DatabaseFile = empty;
        QVERIFY(without.Connect());
        QCOMPARE(without.ExpandedSQL(statement), expected);
        QVERIFY(!without.Error());
        // Even an object that was never connected gives the text, so logging can't depend on an
        // open database.
        QCOMPARE(SQLiteDatabase().ExpandedSQL(statement), expected);
    }

    void readersAndAWriter_data() {
        QTest::addColumn<QByteArray>("journal");
        QTest::addColumn<int>("holdMs");
        QTest::addColumn<QStringList>("expected");
        const QStringList before = {"1|ACME srl", "1|Acme Srl", "1|Bianchi Mario", "1|L'Arte del Pane",
                                    "5|Rossi S.p.A."};
        // The writer deletes row 0, one of Rossi's five invoices. A reader that gets in after the
        // commit counts four; the other suppliers stay as they were.
        QStringList after = before;
        after.last() = QStringLiteral("4|Rossi S.p.A.");
        // The archive's own mode: the reader does not wait for the writer.
        QTest::newRow("write-ahead log, the archive as it was") << QByteArray("WAL") << 700 << before;
        // A file in the older mode, locked whole by its writer.
        QTest::newRow("rollback journal, a short lock outwaited") << QByteArray("DELETE") << 700 << after;
        // The lock outlasts two full waits of the reader's timeout by half a second, so it can't
        // end in time. The failure is expected from the query, not from Connect, although the file
        // is already locked when the reader connects.
        QTest::newRow("rollback journal, a long lock is the query's failure")
            << QByteArray("DELETE") << 2 * SQLiteDatabase::kReaderBusyTimeoutMs + 500
            << QStringList{"query: database is locked"};
    }
    void readersAndAWriter() {
        QFETCH(QByteArray, journal);
        QFETCH(int, holdMs);
        QFETCH(QStringList, expected);
        const QString file = copyOfArchive(QStringLiteral("locked.sqlite"));
        std::promise<void> locked;
        // Written by the writer thread and read here only after join, so it needs no lock. It
        // starts as an error, so a writer that never got going can't pass for a success.
        int writerResult = SQLITE_ERROR;
        std::thread writer([&] {
            sqlite3* db = nullptr;
            sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
            writerResult =
                sqlite3_exec(db, ("PRAGMA journal_mode=" + journal + ";").constData(), nullptr, nullptr, nullptr);
            // Exclusive: in the rollback journal no reader gets in until the commit.
            if (writerResult == SQLITE_OK)
                writerResult =
                    sqlite3_exec(db, "BEGIN EXCLUSIVE; DELETE FROM fatture WHERE ID = 0;", nullptr, nullptr, nullptr);
            // Signalled even when the setup failed: otherwise the main thread would wait forever
            // instead of reaching the check on writerResult.
            locked.set_value();
            std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
            if (writerResult == SQLITE_OK)
                writerResult = sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
            sqlite3_close(db);
        });
        // The reader starts only once the lock is held; without this wait it might finish before
        // the writer begins and prove nothing.
        locked.get_future().wait();
        const QStringList rows = select(file, Archive::listaFornitori());
        // Joined before any check: a failing QCOMPARE returns from the test, and destroying a
        // thread that is still joinable ends the whole program.
        writer.join();

        QCOMPARE(writerResult, SQLITE_OK);
        QCOMPARE(rows, expected);
    }

    void firstStartCreatesTheTable() {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("dbFatture.sqlite"));
        QString error;
        QVERIFY2(Archive::creaSeManca(file, &error), qPrintable(error));
        // The full listing, hidden entries included, shows that creating the archive leaves no
        // temporary, log or journal file beside it.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{"dbFatture.sqlite"});
        SQLiteDatabase db;
        db.DatabaseFile = file;
        QVERIFY(db.Connect());
        QStringList columns;
        for (RecordSet rows = db.SQLSelect({QStringLiteral("SELECT name,type FROM pragma_table_info('fatture');"), {}});
             !rows.Eof(); rows.MoveNext())
            columns << rows.IdxField(1).StringValue() + u' ' + rows.IdxField(2).StringValue();
        QCOMPARE(columns, QStringList({"ID INTEGER", "nomeFile TEXT", "percorsoFile TEXT", "fornitore TEXT",
                                       "numeroFattura TEXT", "dataFattura TEXT", "cliente TEXT"}));
        QCOMPARE(select(file, Archive::listaFornitori()), QStringList{});
        // Asked over a new connection: write-ahead logging is recorded in the file itself, so it
        // must hold for later connections and not just for the one that created the table.
        QCOMPARE(select(file, {QStringLiteral("PRAGMA journal_mode;"), {}}), QStringList{"wal"});
    }

    void firstStartLeavesWhatExistsAlone_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("archive with rows") << "archive";
        QTest::newRow("text file") << "text";
        QTest::newRow("folder") << "folder";
    }
    void firstStartLeavesWhatExistsAlone() {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("dbFatture.sqlite"));
        if (kind == "archive")
            QVERIFY(QFile::copy(m_archive, file));
        if (kind == "text")
            writeFile(file, "non un database");
        if (kind == "folder")
            QVERIFY(QDir().mkdir(file));
        // For the folder this is the marker text from readFile, so the comparison below says
        // nothing there and the isDir check does the work.
        const QByteArray before = readFile(file);

        // True means that something is already at the path, not that it is a usable archive; a
        // text file or a folder is only refused later, by Connect.
        QVERIFY(Archive::creaSeManca(file));
        QCOMPARE(readFile(file), before);
        QCOMPARE(QFileInfo(file).isDir(), kind == "folder");
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).size(), 1);
    }

    void firstStartReportsAFolderItCannotWrite() {
        // The parent folder "manca" doesn't exist. Creation has to fail with a message and must
        // not make the folder on the way.
        const QString file = path(QStringLiteral("manca/dbFatture.sqlite"));
        QString error;
        QVERIFY(!Archive::creaSeManca(file, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!QFileInfo::exists(path(QStringLiteral("manca"))));
    }

    void theProgramsArchiveIsTheDataFoldersFile() {
        // This path is the program's own, outside the test's temporary folder, so a file from an
        // earlier run may be there and would let the first Connect succeed.
        QFile::remove(Paths::databaseFile());
        SQLiteDatabase db;
        QCOMPARE(db.DatabaseFile, Paths::databaseFile());
        QVERIFY(!db.Connect());
        QVERIFY(!QFileInfo::exists(Paths::databaseFile()));
        // Called without a path it must choose the same file as the wrapper's default. The same
        // object then connects, so an earlier failed Connect doesn't spoil it for a second try.
        QVERIFY(Archive::creaSeManca());
        QVERIFY2(db.Connect(), qPrintable(db.ErrorMessage()));
    }
};

// The class is declared in a .cpp file, so the code moc generates for it has to be included here,
// after the class.
BRUVALLINA_GUILESS_TEST_MAIN(TestArchive)
#include "test_archive.moc"
