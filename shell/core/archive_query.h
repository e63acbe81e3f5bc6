#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "shell/core/archive.h"
#include "shell/core/log_sink.h"

// One read of the archive for a list on screen: connects, writes the caller's
// lines to its log, runs the query and commits, or rolls back. It shows
// nothing: the window displays the rows, or the reason in its own box. A
// connection of its own each run, so any thread may use it.
class ArchiveQuery {
public:
    enum class Outcome {
        Rows,          // the query ran; rows holds what it found
        NotConnected,  // no archive to open (missing, a folder, not a database)
        Failed,        // the query failed and was rolled back
    };
    struct Result {
        Outcome outcome = Outcome::Rows;
        QString error;                  // SQLite's reason, for the two failures
        std::vector<QStringList> rows;  // every row's fields as text, in the database's order
    };

    // Writes no line at all.
    ArchiveQuery() = default;
    // Writes "<place> - The database couldn't be opened. Error: <reason>" when
    // it cannot connect; else "<place> - Database connesso regolarmente", then
    // "<statementPlace> - " and the statement with its values in place.
    ArchiveQuery(LogSink log, QString place, QString statementPlace);

    Result run(const SQLStatement& statement) const;

private:
    LogSink m_log;
    QString m_place;
    QString m_statementPlace;
};
