#include "shell/app.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLibraryInfo>
#include <QLocale>
#include <QMetaObject>
#include <QPointer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTranslator>
#include <QWidget>
#include <unistd.h>

#include "shell/about_window.h"
#include "shell/core/build_info.h"
#include "shell/core/paths.h"
#include "shell/core/preferences.h"
#include "shell/core/stylesheets.h"
#include "shell/menu_bar.h"
#include "shell/message_window.h"

struct App::TemporaryFolder {
    explicit TemporaryFolder(const QString& parent) : dir(parent + QStringLiteral("/bruvallina-XXXXXX")) {}
    QTemporaryDir dir;
};

App::App(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("bruvallina"));
    setApplicationVersion(QStringLiteral("%1.%2").arg(MajorVersion()).arg(MinorVersion()));
    setDesktopFileName(QStringLiteral("bruvallina"));
    // The main window turns this on when it opens.
    setQuitOnLastWindowClosed(false);
    // Qt's own dialogs (open, print) speak Italian too.
    auto* translator = new QTranslator(this);
    if (translator->load(QLocale(QLocale::Italian, QLocale::Italy), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installTranslator(translator);
    m_log = std::make_unique<LogFile>(Paths::logFile());
}

App::~App() {
    // Windows and menus go before the application object they need. Windows
    // closed just before the end may still wait for their deferred delete.
    // Deleting one window may delete others of the list (its own popups).
    QList<QPointer<QWidget>> windows;
    for (QWidget* window : topLevelWidgets())
        if (window->testAttribute(Qt::WA_DeleteOnClose))
            windows << window;
    for (const QPointer<QWidget>& window : std::as_const(windows))
        delete window.data();
    m_menuBar.reset();
    m_temporary.reset();
}

void App::prepareProcess() {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // The web view's sandbox refuses to start as root; users run without this.
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

class App& App() {
    return *static_cast<class App*>(QCoreApplication::instance());
}

int App::MajorVersion() { return BuildInfo::majorVersion(); }
int App::MinorVersion() { return BuildInfo::minorVersion(); }

bool App::AutoQuit() const { return quitOnLastWindowClosed(); }
void App::setAutoQuit(bool value) { setQuitOnLastWindowClosed(value); }

QStringList App::startupBlock(const QDate& day) {
    const QString hyphens(63, u'-');
    return {
        QStringLiteral("\n\n") + hyphens,
        QStringLiteral("La Bruvallina ver.%1.%2 fatta partire il giorno %3/%4/%5")
            .arg(MajorVersion())
            .arg(MinorVersion())
            .arg(day.day())
            .arg(day.month())
            .arg(day.year()),
        hyphens + QStringLiteral("\n\n"),
    };
}

void App::Event_Open() {
    const QDate today = QDate::currentDate();
    for (const QString& line : startupBlock(today))
        Log(line);
    Log(QStringLiteral("App.Open - Setto le preferenze"));
    PreferencesModule::Initialize(QStringLiteral("PreferenzeBruvallina"));
    if (!PreferencesModule::Preferences().Load())
        PreferencesModule::Preferences().Set(QStringLiteral("dirLavoro"), QString());
}

void App::Event_Close() {}

bool App::_FileAbout_Action() {
    aboutWindow().show();
    aboutWindow().raise();
    aboutWindow().activateWindow();
    return true;
}

void App::Log(const QString& text) {
    if (!m_log->append(text)) {
        mostraBox(QStringLiteral("Errore grave"), QStringLiteral("Locazione: App.Open"),
                  QStringLiteral("Non riesco a creare un file di log. La cartella è scrivibile?"), 3);
        return;
    }
    qDebug().noquote() << text;
}

LogSink App::logSink() {
    return [this](const QString& text) { Log(text); };
}

void App::mostraBox(const QString& cosa, const QString& dove, const QString& spiega, qint32 tipo) {
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(
            this, [this, cosa, dove, spiega, tipo] { mostraBox(cosa, dove, spiega, tipo); }, Qt::QueuedConnection);
        return;
    }
    messageWindow().gui_cosaErrore->setText(cosa);
    messageWindow().gui_doveErrore->setText(dove);
    messageWindow().gui_spiegaErrore->setText(spiega);
    messageWindow().setKind(tipo);
    messageWindow().fitExplanation();
    messageWindow().show();
    messageWindow().raise();
    messageWindow().activateWindow();
}

void App::queryConDate() {
    if (m_queryConDate)
        m_queryConDate();
}

void App::setQueryConDate(std::function<void()> handler) { m_queryConDate = std::move(handler); }

void App::_AddMenuHandler(const QString& itemName, std::function<bool()> handler) {
    if (QAction* item = menuBarInstance().item(itemName))
        QObject::connect(item, &QAction::triggered, item, [handler = std::move(handler)] { handler(); });
}

class MainMenuBar& App::menuBarInstance() {
    if (!m_menuBar)
        m_menuBar = std::make_unique<class MainMenuBar>();
    return *m_menuBar;
}

void App::quitCommand() {
    if (closeWindowsToQuit())
        quit();
}

bool App::closeWindowsToQuit() {
    // Document windows ("closeLast") go after the others, so that what a
    // preferences-type window hands over on closing reaches them first.
    for (const bool last : {false, true}) {
        for (QWidget* window : topLevelWidgets()) {
            if (!window->isVisible() || window->property("closeLast").toBool() != last)
                continue;
            if (!window->close())
                return false;
        }
    }
    // A window opened while closing (a warning box) keeps the program alive
    // until it is closed in turn.
    for (QWidget* window : topLevelWidgets()) {
        const Qt::WindowType type = window->windowType();
        if (window->isVisible() && type != Qt::Popup && type != Qt::ToolTip)
            return false;
    }
    return true;
}

const QByteArray& App::kFoglioDiStileXSL_originaleTivendo() { return Stylesheets::text(Stylesheets::Kind::Standard); }

const QByteArray& App::kFoglioDiStileXSL_ministeriale() { return Stylesheets::text(Stylesheets::Kind::Ministeriale); }

const QByteArray& App::kFoglioDiStileXSL_assoSoftware() { return Stylesheets::text(Stylesheets::Kind::AssoSoftware); }

QString App::temporaryFolder() {
    // TMPDIR may name a folder that is gone (the system's temporary path is
    // then empty, and the folder would land at the root): the system's own
    // folder and then the user's cache folder take its place.
    const auto makeIn = [this](const QString& parent) {
        if (parent.isEmpty() || !QFileInfo(parent).isDir())
            return false;
        auto folder = std::make_unique<TemporaryFolder>(parent);
        if (folder->dir.isValid())
            m_temporary = std::move(folder);
        return m_temporary != nullptr;
    };
    if (!m_temporary && !makeIn(QDir::tempPath()) && !makeIn(QStringLiteral("/tmp"))) {
        const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
        if (!cache.isEmpty() && QDir().mkpath(cache))
            makeIn(cache);
    }
    return m_temporary ? m_temporary->dir.path() : QString();
}
