#include "shell/app.h"
#include "shell/archive.h"
#include "shell/paths.h"
#include "shell/file_types.h"
#include "shell/menu_bar.h"
#include "viewer/html_viewer.h"
#include "viewer/main_window.h"

namespace {

// The File commands that act on the main window: each reaches it through its
// accessor, which builds a new one when it was closed.
void addFileMenuHandlers(class App& app) {
    app._AddMenuHandler(QStringLiteral("FileAbout"), [] { return App()._FileAbout_Action(); });
    app._AddMenuHandler(QStringLiteral("FileCaricafattura"), [] {
        apriFattura(mainWindow());
        return true;
    });
    app._AddMenuHandler(QStringLiteral("FileStampafattura"), [] {
        mainWindow().HTMLVisore->Print(true);
        return true;
    });
    app._AddMenuHandler(QStringLiteral("FileMostrailmanuale"), [] {
        mainWindow().mostraManuale();
        return true;
    });
}

}  // namespace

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
