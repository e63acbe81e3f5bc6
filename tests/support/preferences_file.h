/*
 * Handles the preferences file as raw bytes through QFile alone, so tests can plant or inspect
 * exact content.
 */
#pragma once

#include <QDir>
#include <QFile>
#include <QTest>

#include "shell/core/paths.h"

// The program's preferences file, written and read by the tests directly.
namespace PreferencesFile {

inline QString folder() { return Paths::applicationDataDir() + QStringLiteral("/PreferenzeBruvallina"); }
inline QString file() { return folder() + QStringLiteral("/PreferenzeBruvallina.pref"); }

inline void write(const QByteArray& bytes) {
    QDir().mkpath(folder());
    QFile out(file());
    QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(bytes);
}

// An absent or unopenable file gives "<missing>", which stays distinct from the empty result of an
// empty file.
inline QByteArray read() {
    QFile in(file());
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray("<missing>");
}

}  // namespace PreferencesFile
