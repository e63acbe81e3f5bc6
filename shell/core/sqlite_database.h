#pragma once

#include <QString>
#include <QtGlobal>
#include <variant>
#include <vector>

struct sqlite3;

// A small connection class on the SQLite C API. Every use makes its own
// SQLiteDatabase, connects, runs its statements, commits or rolls back and
// drops the object; a connection is never shared between threads.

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
    // How long a statement waits for a lock another connection holds. A reader
    // in the windows gives up soon, so a stuck lock is reported rather than
    // freezing the window; the archive's writer waits longer.
    static constexpr int kReaderBusyTimeoutMs = 1000;
    static constexpr int kWriterBusyTimeoutMs = 5000;

    SQLiteDatabase();  // DatabaseFile is the archive's file
    ~SQLiteDatabase();
    SQLiteDatabase(const SQLiteDatabase&) = delete;
    SQLiteDatabase& operator=(const SQLiteDatabase&) = delete;

    QString DatabaseFile;
    // Read when connecting.
    int BusyTimeoutMs = kReaderBusyTimeoutMs;

    // Opens an existing database for reading and writing; never creates a file.
    // False for a missing file, a folder or a file that is not a database, with
    // SQLite's reason in ErrorMessage. A database that another connection keeps
    // locked is connected: its statements then report the lock. Connecting
    // again closes the old connection.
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
    // being reported. A commit that fails is reported (false, and Error) and
    // rolled back.
    bool Commit();
    void Rollback();

    // Opens a transaction that holds the write lock from its start, so that
    // no other writer can come between its statements and its commit.
    bool BeginImmediate();
    // A named point inside the open transaction: rolling back to it drops the
    // statements run since, and releasing it keeps them. False when it fails,
    // and when the transaction it belonged to is gone (SQLite rolls a whole
    // transaction back on some failures, a full disk for one).
    bool Savepoint(const char* name);
    bool RollbackToSavepoint(const char* name);
    bool ReleaseSavepoint(const char* name);
    bool InTransaction() const;

    // Switches the file to the write-ahead log, which lets readers go on
    // reading the committed archive while a writer works. The mode is stored
    // in the file, so this is needed once.
    bool UseWriteAheadLog();

    // The statement as the log shows it, bound values written in place.
    QString ExpandedSQL(const SQLStatement& statement);

private:
    struct Prepared;
    bool prepare(const SQLStatement& statement, Prepared& prepared);
    bool run(const char* sql);
    bool runNamed(const char* command, const char* name);
    void fail();
    void fail(const QString& message);
    void succeed();
    void close();

    sqlite3* m_db = nullptr;
    bool m_error = false;
    QString m_errorMessage;
};
