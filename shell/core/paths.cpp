/*
 * Builds the program's paths from the resources folder near the executable and the user's data and
 * configuration folders.
 */
#include "shell/core/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

#include "shell/core/build_info.h"

namespace Paths {

namespace {
QString& overriddenResources() {
    static QString dir;
    return dir;
}
}  // namespace

QString resourcesDir() {
    if (!overriddenResources().isEmpty())
        return overriddenResources();
    // Computed once, on the first call without an override. The application object must exist by
    // then, because the folder of the executable is unknown without it and the result is kept.
    static const QString dir = QDir::cleanPath(QCoreApplication::applicationDirPath() + u'/' +
                                               QString::fromUtf8(BuildInfo::resourcesFromBin()));
    return dir;
}

void overrideResourcesDir(const QString& dir) { overriddenResources() = dir; }

QString resource(const QString& relative) { return resourcesDir() + u'/' + relative; }

QString dataDir() {
    // Qt only names this folder, so it is created before the log or the database is opened in it.
    QString dir = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    QDir().mkpath(dir);
    return dir;
}

QString logFile() { return dataDir() + QStringLiteral("/bruvallina.log"); }

QString databaseFile() { return dataDir() + QStringLiteral("/dbFatture.sqlite"); }

QString applicationDataDir() { return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation); }

}  // namespace Paths
