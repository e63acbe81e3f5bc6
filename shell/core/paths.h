#pragma once

#include <QString>

// Where the program's files live. Bare names of the program ("bruvallina.log",
// "dbFatture.sqlite", "Manuale/index.htm") resolve here, never against the
// current working directory.
namespace Paths {

// The installed resources folder (stylesheets, pictures, manual), found
// relative to the executable: the build tree mirrors the installed layout.
QString resourcesDir();
QString resource(const QString& relative);
// Tests point the program at a copy of the resources.
void overrideResourcesDir(const QString& dir);

// The user's data folder, created when missing.
QString dataDir();
QString logFile();       // bruvallina.log
QString databaseFile();  // dbFatture.sqlite

// Folder under which the preferences store keeps its own folder.
QString applicationDataDir();

}  // namespace Paths
