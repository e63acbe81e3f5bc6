#include <QMainWindow>
#include <QMenuBar>
#include <QPointer>

#include "shell/app.h"
#include "shell/file_types.h"
#include "shell/menu_bar.h"

namespace {

// Stands in for the main window until it exists, so there is a window to quit with.
QMainWindow* createDefaultWindow() {
    auto* window = new QMainWindow();
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setProperty("closeLast", true);
    window->setWindowTitle(QStringLiteral("Bruvallina"));
    window->setMenuBar(MainMenuBar().createBar(window));
    window->resize(1366, 550);
    window->show();
    App().setAutoQuit(true);
    return window;
}

}  // namespace

int main(int argc, char** argv) {
    App::prepareProcess();
    FileAccettati::_Initialize();

    class App app(argc, argv);
    MainMenuBar();

    app._AddMenuHandler(QStringLiteral("FileAbout"), [] { return App()._FileAbout_Action(); });

    QObject::connect(&app, &QCoreApplication::aboutToQuit, &app, [] { App().Event_Close(); });
    app.Event_Open();
    createDefaultWindow();
    return app.exec();
}
