/*
 * Prepares the process and the file types before the application object exists, then binds the
 * menus, opens the application, sees to the archive and calls up the main window before the event
 * loop. A failed archive creation is only logged, so start-up goes on.
 */
#include "app/file_commands.h"
#include "shell/app.h"
#include "shell/core/archive.h"
#include "shell/core/paths.h"
#include "shell/file_types.h"
#include "shell/menu_bar.h"
#include "viewer/main_window.h"

int main(int argc, char** argv) {
    App::prepareProcess();
    FileAccettati::_Initialize();

    class App app(argc, argv);
    MainMenuBar();
    addFileMenuHandlers(app);

    QObject::connect(&app, &QCoreApplication::aboutToQuit, &app, [] { App().Event_Close(); });
    app.Event_Open();
    // A new user's first start: an empty archive, so it can be rebuilt.
    QString reason;
    if (!Archive::creaSeManca(Paths::databaseFile(), &reason))
        App().Log(QStringLiteral("App.Open - Non riesco a creare l'archivio: ") + reason);
    mainWindow();
    return app.exec();
}
