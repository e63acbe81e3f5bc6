#pragma once

#include <QString>
#include <QtGlobal>
#include <variant>
#include <vector>

#include "shell/core/paths.h"

struct sqlite3;

// The invoice archive: the table `fatture` of "dbFatture.sqlite", reached through
// a small connection class on the SQLite C API. Every use makes its own
// SQLiteDatabase, connects, runs one statement, commits or rolls back and drops
// the object; a connection is never shared between threads.

// One SQL text with its values, bound by position to its "?" placeholders.
struct SQLStatement {
    using Value = std::variant<qint64, QString>;
    QString text;
    std::vector<Value> values;
};

// One value of a result row.
class DatabaseField {
public:
    explicit DatabaseField(const QString& text) : m_text(text) {}
    // The value's text form; NULL reads as the empty text.
    const QString& StringValue() const { return m_text; }

private:
    const QString& m_text;
};

// The rows of a query, read whole when the query ran, so a failure while
// reading is a failed query rather than a short list.
class RecordSet {
public:
    // Named Eof, not EOF: EOF is the C library's macro.
    bool Eof() const { return m_row >= rowCount(); }
    int FieldCount() const { return m_fieldCount; }
    // The field of the current row, counted from 1.
    DatabaseField IdxField(int i) const;
    void MoveNext() { ++m_row; }

private:
    friend class SQLiteDatabase;
    qsizetype rowCount() const { return m_fieldCount ? qsizetype(m_cells.size()) / m_fieldCount : 0; }
    int m_fieldCount = 0;
    qsizetype m_row = 0;
    std::vector<QString> m_cells;  // row after row
};

class SQLiteDatabase {
public:
    SQLiteDatabase();  // DatabaseFile is the archive's file
    ~SQLiteDatabase();
    SQLiteDatabase(const SQLiteDatabase&) = delete;
    SQLiteDatabase& operator=(const SQLiteDatabase&) = delete;

    QString DatabaseFile;

    // Opens an existing database for reading and writing; never creates a file.
    // False for a missing file, a folder or a file that is not a database, with
    // SQLite's reason in ErrorMessage. Connecting again closes the old connection.
    bool Connect();

    // Runs a query and returns all of its rows.
    RecordSet SQLSelect(const SQLStatement& statement);
    // Runs a statement inside a transaction that stays open until Commit or
    // Rollback (dropping the object rolls it back).
    void SQLExecute(const SQLStatement& statement);

    // Whether the last Connect, statement or Commit failed, and SQLite's reason.
    bool Error() const { return m_error; }
    const QString& ErrorMessage() const { return m_errorMessage; }

    // Make the open transaction's changes permanent, or drop them. Both do
    // nothing when no transaction is open; Rollback never replaces the failure
    // being reported. A commit that fails is reported and rolled back.
    void Commit();
    void Rollback();

    // The statement as the log shows it, bound values written in place.
    QString ExpandedSQL(const SQLStatement& statement);

private:
    struct Prepared;
    bool prepare(const SQLStatement& statement, Prepared& prepared);
    bool run(const char* sql);
    void fail();
    void fail(const QString& message);
    void succeed();
    void close();

    sqlite3* m_db = nullptr;
    bool m_error = false;
    QString m_errorMessage;
};

// Every statement the program issues on the archive.
namespace Archive {

// The supplier list: number of invoices and supplier, one row per supplier.
SQLStatement listaFornitori();
// The suppliers whose name contains the text; "%" and "_" keep their meaning.
SQLStatement ricercaFornitori(const QString& testo);
// ID, number and date of every invoice of one supplier.
SQLStatement fattureFornitore(const QString& fornitore);

// The invoices of one supplier between the start and end dates (each a date
// text or empty), and which of the four cases applied (1 start only, 2 both,
// 3 end only, 4 none).
struct FattureConDate {
    int caso;
    SQLStatement statement;
};
FattureConDate fattureConDate(const QString& fornitore, const QString& inizio, const QString& fine);

// The file of one invoice.
SQLStatement percorsoFattura(qint64 id);

// The rebuild: empty the table, then one row per entry.
SQLStatement svuotaTabella();
struct RigaFattura {
    qint64 id = 0;
    QString nomeFile;
    QString percorsoFile;
    QString fornitore;
    QString numeroFattura;
    QString dataFattura;
    QString cliente;
};
SQLStatement inserisciFattura(const RigaFattura& riga);

// First start: creates the database with an empty table when the file does not
// exist, and leaves anything that does exist alone. False, with the reason in
// *errore, when the file could not be made; no half-made file is left behind.
bool creaSeManca(const QString& file = Paths::databaseFile(), QString* errore = nullptr);

}  // namespace Archive
