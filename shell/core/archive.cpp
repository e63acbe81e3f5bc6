#include "shell/core/archive.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <sqlite3.h>

namespace {

// Long enough for a reader to outwait one commit of the rebuild, short enough
// that a stuck lock is reported rather than hanging the window.
constexpr int kBusyTimeoutMs = 5000;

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
    sqlite3_busy_timeout(m_db, kBusyTimeoutMs);
    if (!run(kProbe)) {
        close();
        return false;
    }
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

void SQLiteDatabase::Commit() {
    if (!m_db || sqlite3_get_autocommit(m_db))
        return;
    if (run("COMMIT;"))
        return;
    // A commit refused for a lock keeps the transaction open; left so, a later
    // commit would carry this statement along unreported.
    sqlite3_exec(m_db, "ROLLBACK;", nullptr, nullptr, nullptr);
}

void SQLiteDatabase::Rollback() {
    if (!m_db || sqlite3_get_autocommit(m_db))
        return;
    if (sqlite3_exec(m_db, "ROLLBACK;", nullptr, nullptr, nullptr) != SQLITE_OK && !m_error)
        fail();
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

namespace Archive {

namespace {
const QString kFattureDelFornitore =
    QStringLiteral("SELECT ID,numeroFattura,dataFattura FROM fatture WHERE fornitore = ?");
}

SQLStatement listaFornitori() {
    return {QStringLiteral("SELECT COUNT(*),fornitore FROM fatture GROUP BY fornitore;"), {}};
}

SQLStatement ricercaFornitori(const QString& testo) {
    return {QStringLiteral("SELECT COUNT(*),fornitore FROM fatture WHERE fornitore LIKE '%' || ? || '%' "
                           "GROUP BY fornitore;"),
            {testo}};
}

SQLStatement fattureFornitore(const QString& fornitore) { return {kFattureDelFornitore + u';', {fornitore}}; }

FattureConDate fattureConDate(const QString& fornitore, const QString& inizio, const QString& fine) {
    if (!inizio.isEmpty() && fine.isEmpty())
        return {1,
                {kFattureDelFornitore + QStringLiteral(" AND dataFattura BETWEEN date(?) AND date('now');"),
                 {fornitore, inizio}}};
    if (!inizio.isEmpty())
        return {2,
                {kFattureDelFornitore + QStringLiteral(" AND dataFattura BETWEEN date(?) AND date(?);"),
                 {fornitore, inizio, fine}}};
    // An end date alone: everything dated up to it. An empty date is left out,
    // as the two cases with a start date leave it out.
    if (!fine.isEmpty())
        return {3,
                {kFattureDelFornitore + QStringLiteral(" AND dataFattura <> '' AND dataFattura <= date(?);"),
                 {fornitore, fine}}};
    return {4, fattureFornitore(fornitore)};
}

SQLStatement percorsoFattura(qint64 id) {
    return {QStringLiteral("SELECT percorsoFile FROM fatture WHERE ID = ?;"), {id}};
}

SQLStatement svuotaTabella() { return {QStringLiteral("DELETE FROM fatture;"), {}}; }

SQLStatement inserisciFattura(const RigaFattura& riga) {
    // By position, without a column list: the table has these seven columns.
    return {QStringLiteral("INSERT INTO fatture VALUES (?,?,?,?,?,?,?);"),
            {riga.id, riga.nomeFile, riga.percorsoFile, riga.fornitore, riga.numeroFattura, riga.dataFattura,
             riga.cliente}};
}

bool creaSeManca(const QString& file, QString* errore) {
    const QFileInfo target(file);
    if (target.exists() || target.isSymLink())
        return true;
    auto report = [errore](const QString& message) {
        if (errore)
            *errore = message;
        return false;
    };

    // Made under a temporary name and moved in whole: an interrupted first
    // start must not leave an empty database, which would pass for the archive.
    QTemporaryFile building(target.absoluteFilePath() + QStringLiteral(".XXXXXX"));
    if (!building.open())
        return report(building.errorString());
    building.close();

    sqlite3* db = nullptr;
    const QByteArray name = QFile::encodeName(building.fileName());
    int rc = sqlite3_open_v2(name.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db,
                          "CREATE TABLE fatture (ID INTEGER, nomeFile TEXT, percorsoFile TEXT, fornitore TEXT, "
                          "numeroFattura TEXT, dataFattura TEXT, cliente TEXT);",
                          nullptr, nullptr, nullptr);
    const QString failure = rc == SQLITE_OK ? QString() : QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_close(db);
    if (rc != SQLITE_OK)
        return report(failure);

    // Never replaces a file that appeared meanwhile.
    if (building.rename(target.absoluteFilePath())) {
        building.setAutoRemove(false);  // the name is now the archive's
        return true;
    }
    if (QFileInfo::exists(target.absoluteFilePath()))
        return true;
    return report(building.errorString());
}

}  // namespace Archive
