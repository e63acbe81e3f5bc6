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

    // The places that begin the log lines, where a handler words them apart.
    struct Lines {
        QString notConnected;         // "<notConnected> - The database couldn't be opened. Error: <reason>"
        QString connected;            // "<connected> - Database connesso regolarmente"
        QStringList beforeStatement;  // whole lines, written between the two others
        QString statement;            // "<statement> - " and the statement with its values in place
    };

    // Writes no line at all.
    ArchiveQuery() = default;
    // One place for the connection's two lines, another for the statement's.
    ArchiveQuery(LogSink log, QString place, QString statementPlace);
    ArchiveQuery(LogSink log, Lines lines);

    Result run(const SQLStatement& statement) const;

private:
    LogSink m_log;
    Lines m_lines;
};
