#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <vector>

#include "shell/core/archive.h"
#include "shell/core/paths.h"
#include "support/user_folders.h"

namespace TestSupport {

// Removes the archive, or a folder made in its place.
inline void removeArchive() { removeEntry(Paths::databaseFile()); }

// A fresh archive holding those rows.
inline void makeArchive(const std::vector<Archive::RigaFattura>& rows) {
    removeArchive();
    QVERIFY(Archive::creaSeManca());
    SQLiteDatabase db;
    QVERIFY(db.Connect());
    for (const Archive::RigaFattura& row : rows) {
        db.SQLExecute(Archive::inserisciFattura(row));
        QVERIFY(!db.Error());
        db.Commit();
    }
}

}  // namespace TestSupport
