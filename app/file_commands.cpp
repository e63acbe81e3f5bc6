/*
 * Ties the names of File menu items to lambdas that look up the application or the main window
 * only when the command runs, so no window reference is held between commands. The handlers
 * written out here return true once their action has been called.
 */
#include "app/file_commands.h"

#include "importer/preferences_window.h"
#include "shell/app.h"
#include "viewer/html_viewer.h"
#include "viewer/main_window.h"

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
    app._AddMenuHandler(QStringLiteral("FilePreferenze"), [] {
        class preferenzeWindow& window = preferenzeWindow();
        window.show();
        window.raise();
        window.activateWindow();
        return true;
    });
    app._AddMenuHandler(QStringLiteral("FileMostrailmanuale"), [] {
        mainWindow().mostraManuale();
        return true;
    });
}
