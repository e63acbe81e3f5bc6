#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <sqlite3.h>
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
        QVERIFY(db.Commit());
    }
}

// An archive that opens but holds no `fatture` table, so every query on it
// fails.
inline void makeArchiveWithoutTable() {
    removeArchive();
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open(Paths::databaseFile().toUtf8().constData(), &db), SQLITE_OK);
    QCOMPARE(sqlite3_exec(db, "CREATE TABLE altro (x TEXT);", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

}  // namespace TestSupport
