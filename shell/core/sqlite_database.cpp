#include "shell/core/sqlite_database.h"

#include <QFile>
#include <sqlite3.h>

#include "shell/core/paths.h"

namespace {

// Reading the schema reads the file's header, so this fails on anything that
// is not a database; an empty file is an empty database and passes.
constexpr const char* kProbe = "SELECT 1 FROM sqlite_master LIMIT 1;";

int compile(sqlite3* db, const SQLStatement& statement, sqlite3_stmt** stmt) {
    const QByteArray sql = statement.text.toUtf8();
    int rc = sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), stmt, nullptr);
    if (rc != SQLITE_OK)
        return rc;
    Q_ASSERT(sqlite3_bind_parameter_count(*stmt) == int(statement.values.size()));
    int index = 0;
    for (const SQLStatement::Value& value : statement.values) {
        ++index;
        if (const qint64* number = std::get_if<qint64>(&value)) {
            rc = sqlite3_bind_int64(*stmt, index, *number);
        } else {
            // Never NULL: an empty text binds as "", since toUtf8() of an empty
            // string still gives a valid pointer.
            const QByteArray text = std::get<QString>(value).toUtf8();
            rc = sqlite3_bind_text64(*stmt, index, text.constData(), sqlite3_uint64(text.size()), SQLITE_TRANSIENT,
                                     SQLITE_UTF8);
        }
        if (rc != SQLITE_OK)
            return rc;
    }
    return SQLITE_OK;
}

// The values written in place of the placeholders, quoted as SQLite quotes
// them, for a statement that cannot be compiled (no table, no connection).
// Our statements carry "?" only as placeholders.
QString spelledOut(const SQLStatement& statement) {
    QString out;
    std::size_t next = 0;
    for (const QChar c : statement.text) {
        if (c != u'?' || next == statement.values.size()) {
            out += c;
            continue;
        }
        const SQLStatement::Value& value = statement.values[next++];
        if (const qint64* number = std::get_if<qint64>(&value)) {
            out += QString::number(*number);
        } else {
            char* quoted = sqlite3_mprintf("%Q", std::get<QString>(value).toUtf8().constData());
            out += QString::fromUtf8(quoted);
            sqlite3_free(quoted);
        }
    }
    return out;
}

}  // namespace

DatabaseField RecordSet::IdxField(int i) const {
    static const QString none;
    if (Eof() || i < 1 || i > m_fieldCount)
        return DatabaseField(none);
    return DatabaseField(m_cells[std::size_t(m_row * m_fieldCount + i - 1)]);
}

struct SQLiteDatabase::Prepared {
    sqlite3_stmt* stmt = nullptr;
    Prepared() = default;
    Prepared(const Prepared&) = delete;
    Prepared& operator=(const Prepared&) = delete;
    ~Prepared() { sqlite3_finalize(stmt); }
};

SQLiteDatabase::SQLiteDatabase() : DatabaseFile(Paths::databaseFile()) {}

SQLiteDatabase::~SQLiteDatabase() { close(); }

void SQLiteDatabase::close() {
    // Every statement is finalised where it ran, so this closes at once and
    // rolls back a transaction left open.
    sqlite3_close(m_db);
    m_db = nullptr;
}

void SQLiteDatabase::fail() { fail(QString::fromUtf8(sqlite3_errmsg(m_db))); }

void SQLiteDatabase::fail(const QString& message) {
    m_error = true;
    m_errorMessage = message;
}

void SQLiteDatabase::succeed() {
    m_error = false;
    m_errorMessage.clear();
}

bool SQLiteDatabase::run(const char* sql) {
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK)
        return true;
    fail();
    return false;
}

bool SQLiteDatabase::Connect() {
    close();
    // SQLite reads an empty name as a private temporary database.
    if (DatabaseFile.isEmpty()) {
        fail(QString::fromUtf8(sqlite3_errstr(SQLITE_CANTOPEN)));
        return false;
    }
    const QByteArray name = QFile::encodeName(DatabaseFile);
    if (sqlite3_open_v2(name.constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        fail();
        close();
        return false;
    }
    // The probe does not wait: a lock held elsewhere says the file is a
    // database, and the statement that follows reports the lock after its own
    // wait, rather than the connection after a second one.
    const int probed = sqlite3_exec(m_db, kProbe, nullptr, nullptr, nullptr);
    if (probed != SQLITE_OK && probed != SQLITE_BUSY) {
        fail();
        close();
        return false;
    }
    sqlite3_busy_timeout(m_db, BusyTimeoutMs);
    succeed();
    return true;
}

bool SQLiteDatabase::prepare(const SQLStatement& statement, Prepared& prepared) {
    if (!m_db) {
        fail(QStringLiteral("database not connected"));
        return false;
    }
    if (compile(m_db, statement, &prepared.stmt) == SQLITE_OK)
        return true;
    fail();
    return false;
}

RecordSet SQLiteDatabase::SQLSelect(const SQLStatement& statement) {
    Prepared prepared;
    if (!prepare(statement, prepared))
        return {};
    RecordSet rows;
    rows.m_fieldCount = sqlite3_column_count(prepared.stmt);
    int rc;
    while ((rc = sqlite3_step(prepared.stmt)) == SQLITE_ROW) {
        for (int i = 0; i < rows.m_fieldCount; ++i) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(prepared.stmt, i));
            rows.m_cells.push_back(QString::fromUtf8(text, sqlite3_column_bytes(prepared.stmt, i)));
        }
    }
    if (rc != SQLITE_DONE) {
        fail();
        return {};
    }
    succeed();
    return rows;
}

void SQLiteDatabase::SQLExecute(const SQLStatement& statement) {
    Prepared prepared;
    // Compiled before the transaction opens, so a statement that cannot run
    // leaves none behind.
    if (!prepare(statement, prepared))
        return;
    if (sqlite3_get_autocommit(m_db) && !run("BEGIN;"))
        return;
    int rc;
    while ((rc = sqlite3_step(prepared.stmt)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) {
        fail();
        return;
    }
    succeed();
}

bool SQLiteDatabase::Commit() {
    if (!m_db)
        return false;
    if (sqlite3_get_autocommit(m_db))
        return true;
    if (run("COMMIT;"))
        return true;
    // A commit refused for a lock keeps the transaction open; left so, a later
    // commit would carry this statement along unreported.
    sqlite3_exec(m_db, "ROLLBACK;", nullptr, nullptr, nullptr);
    return false;
}

void SQLiteDatabase::Rollback() {
    if (!m_db || sqlite3_get_autocommit(m_db))
        return;
    if (sqlite3_exec(m_db, "ROLLBACK;", nullptr, nullptr, nullptr) != SQLITE_OK && !m_error)
        fail();
}

bool SQLiteDatabase::BeginImmediate() {
    if (!m_db) {
        fail(QStringLiteral("database not connected"));
        return false;
    }
    return run("BEGIN IMMEDIATE;");
}

bool SQLiteDatabase::InTransaction() const { return m_db && !sqlite3_get_autocommit(m_db); }

bool SQLiteDatabase::runNamed(const char* command, const char* name) {
    if (!InTransaction()) {
        fail(QStringLiteral("no transaction is open"));
        return false;
    }
    // Every transaction here opens with BEGIN, so no savepoint is the
    // outermost one and none of these commands ends the transaction.
    return run(QByteArray(command).append(' ').append(name).append(';').constData());
}

bool SQLiteDatabase::Savepoint(const char* name) { return runNamed("SAVEPOINT", name); }

bool SQLiteDatabase::RollbackToSavepoint(const char* name) { return runNamed("ROLLBACK TO", name); }

bool SQLiteDatabase::ReleaseSavepoint(const char* name) { return runNamed("RELEASE", name); }

bool SQLiteDatabase::UseWriteAheadLog() {
    if (!m_db)
        return false;
    // Switching takes the whole file for a moment. When a reader has it open
    // in the older journal mode this gives way at once: the rebuild is just as
    // whole in that mode, and the next one switches.
    sqlite3_busy_timeout(m_db, 0);
    QByteArray mode;
    sqlite3_exec(
        m_db, "PRAGMA journal_mode=WAL;",
        [](void* out, int columns, char** values, char**) {
            if (columns > 0 && values[0])
                *static_cast<QByteArray*>(out) = values[0];
            return 0;
        },
        &mode, nullptr);
    sqlite3_busy_timeout(m_db, BusyTimeoutMs);
    return mode == "wal";
}

QString SQLiteDatabase::ExpandedSQL(const SQLStatement& statement) {
    Prepared prepared;
    if (m_db && compile(m_db, statement, &prepared.stmt) == SQLITE_OK) {
        if (char* expanded = sqlite3_expanded_sql(prepared.stmt)) {
            QString text = QString::fromUtf8(expanded);
            sqlite3_free(expanded);
            return text;
        }
    }
    return spelledOut(statement);
}
