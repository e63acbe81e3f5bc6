/*
 * Runs one statement on a connection of its own and copies the result into plain lists of text
 * that outlive that connection. Log lines are written only when a sink was given, and the outcome
 * tells a failed connection from a failed query.
 */
#include "shell/core/archive_query.h"

#include <utility>

// Braced values are evaluated left to right, so place is copied for the first prefix before it is
// moved into the second.
ArchiveQuery::ArchiveQuery(LogSink log, QString place, QString statementPlace)
    : ArchiveQuery(std::move(log), Lines{place, std::move(place), {}, std::move(statementPlace)}) {}

ArchiveQuery::ArchiveQuery(LogSink log, Lines lines) : m_log(std::move(log)), m_lines(std::move(lines)) {}

ArchiveQuery::Result ArchiveQuery::run(const SQLStatement& statement) const {
    Result result;
    SQLiteDatabase db;
    if (!db.Connect()) {
        if (m_log)
            m_log(m_lines.notConnected + QStringLiteral(" - The database couldn't be opened. Error: ") +
                  db.ErrorMessage());
        result.outcome = Outcome::NotConnected;
        result.error = db.ErrorMessage();
        return result;
    }
    if (m_log) {
        m_log(m_lines.connected + QStringLiteral(" - Database connesso regolarmente"));
        for (const QString& line : m_lines.beforeStatement)
            m_log(line);
        // Logged before the query runs, so a statement that fails still leaves its text in the
        // log.
        m_log(m_lines.statement + QStringLiteral(" - ") + db.ExpandedSQL(statement));
    }

    RecordSet rows = db.SQLSelect(statement);
    if (db.Error()) {
        result.outcome = Outcome::Failed;
        result.error = db.ErrorMessage();
        db.Rollback();
        return result;
    }
    db.Commit();
    for (; !rows.Eof(); rows.MoveNext()) {
        QStringList fields;
        for (int i = 1; i <= rows.FieldCount(); ++i)
            fields << rows.IdxField(i).StringValue();
        result.rows.push_back(std::move(fields));
    }
    return result;
}
