#pragma once

#include <QMutex>
#include <QString>

// The plain-text log: every message is appended with a line end, the file being
// opened and closed again each time so nothing is lost if the program dies.
// Safe to call from any thread; calls are serialised so lines never mix.
class LogFile {
public:
    explicit LogFile(QString path);

    // False when the file could not be opened or written; the message is lost.
    bool append(const QString& text);

    const QString& path() const { return m_path; }

private:
    QString m_path;
    QMutex m_mutex;
};
