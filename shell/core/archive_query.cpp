#include "shell/core/archive_query.h"

#include <utility>

ArchiveQuery::ArchiveQuery(LogSink log, QString place, QString statementPlace)
    : m_log(std::move(log)), m_place(std::move(place)), m_statementPlace(std::move(statementPlace)) {}

ArchiveQuery::Result ArchiveQuery::run(const SQLStatement& statement) const {
    Result result;
    SQLiteDatabase db;
    if (!db.Connect()) {
        if (m_log)
            m_log(m_place + QStringLiteral(" - The database couldn't be opened. Error: ") + db.ErrorMessage());
        result.outcome = Outcome::NotConnected;
        result.error = db.ErrorMessage();
        return result;
    }
    if (m_log) {
        m_log(m_place + QStringLiteral(" - Database connesso regolarmente"));
        m_log(m_statementPlace + QStringLiteral(" - ") + db.ExpandedSQL(statement));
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
