#include "shell/core/log_file.h"

#include <QFile>
#include <QMutexLocker>

LogFile::LogFile(QString path) : m_path(std::move(path)) {}

bool LogFile::append(const QString& text) {
    QMutexLocker lock(&m_mutex);
    QFile file(m_path);
    // Unbuffered so a short write is seen, not dropped by a later flush.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return false;
    QByteArray line = text.toUtf8();
    line.append('\n');
    const bool written = file.write(line) == line.size();
    file.close();
    return written && file.error() == QFileDevice::NoError;
}
