#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>

#include "shell/core/log_sink.h"
#include "shell/core/paths.h"
#include "support/user_folders.h"

namespace TestSupport {

// The log file as it stands, and as lines: the line end of the last message
// makes no line of its own. Blank lines are kept unless asked otherwise (the
// start-up block writes some).
inline QByteArray logFileBytes() {
    QFile file(Paths::logFile());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
// Removes the log file, or a folder made in its place.
inline void removeLogFile() { removeEntry(Paths::logFile()); }
inline QStringList logFileLines(Qt::SplitBehavior blanks = Qt::KeepEmptyParts) {
    QStringList lines = QString::fromUtf8(logFileBytes()).split(u'\n', blanks);
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    return lines;
}

// A value as SQL writes it between quotes, quotes inside doubled: how a bound
// value reads in a logged statement.
inline QString sqlQuoted(QString value) { return u'\'' + value.replace(u'\'', QStringLiteral("''")) + u'\''; }

// A log sink that keeps the lines it is given, from any thread, for a test to
// read back.
class CollectedLog {
public:
    LogSink sink() {
        return [this](const QString& text) {
            QMutexLocker lock(&m_mutex);
            m_lines << text;
        };
    }
    QStringList lines() const {
        QMutexLocker lock(&m_mutex);
        return m_lines;
    }
    void clear() {
        QMutexLocker lock(&m_mutex);
        m_lines.clear();
    }

private:
    mutable QMutex m_mutex;
    QStringList m_lines;
};

}  // namespace TestSupport
