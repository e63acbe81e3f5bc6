#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdlib>

namespace TestSupport {

// Every test process gets its own home, configuration and data folders, so no
// test reads or writes the user's files or another test's.
inline QString isolateUserFolders() {
    static QTemporaryDir home(QDir::tempPath() + QStringLiteral("/bruvallina-test-XXXXXX"));
    const QByteArray root = home.path().toLocal8Bit();
    setenv("HOME", root.constData(), 1);
    setenv("XDG_CONFIG_HOME", (root + "/config").constData(), 1);
    setenv("XDG_DATA_HOME", (root + "/data").constData(), 1);
    setenv("XDG_CACHE_HOME", (root + "/cache").constData(), 1);
    setenv("XDG_RUNTIME_DIR", (root + "/runtime").constData(), 1);
    QDir().mkpath(home.path() + QStringLiteral("/runtime"));
    QFile::setPermissions(home.path() + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return home.path();
}

// Removes a file, or a folder with all it holds (tests put folders where files
// belong to make them unwritable).
inline void removeEntry(const QString& path) {
    const QFileInfo info(path);
    if (info.isDir())
        QDir(info.filePath()).removeRecursively();
    else
        QFile::remove(info.filePath());
}

}  // namespace TestSupport
