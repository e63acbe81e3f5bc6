#pragma once

#include <QApplication>
#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "shell/core/log_file.h"
#include "shell/core/log_sink.h"

class XmlDocument;
class MainMenuBar;

// The single application object. Every window and the rebuild's worker reach it
// through the accessor App() below: the class and its accessor share the name,
// as do the windows and their accessors (mainWindow(), messageWindow(), ...).
// Where a type is needed after the accessor is declared, write `class App`.
class App : public QApplication {
public:
    App(int& argc, char** argv);
    ~App() override;

    // Process-wide switches that must be set before the application object exists.
    static void prepareProcess();

    // Which date label the calendar fills: 0 the start date, 1 the end date.
    qint32 RivelaBottoneData = 0;
    // The document of the invoice last shown; replaced only by an accepted invoice.
    std::shared_ptr<XmlDocument> fileXML;

    void Event_Open();
    void Event_Close();
    bool _FileAbout_Action();

    // Appends one message to the log (and the debug log). Callable from any thread.
    void Log(const QString& text);
    // The log as a sink for the plain services; callable from any thread.
    LogSink logSink();
    // Fills and shows the message window without waiting for the user. Callable
    // from any thread: off the user-interface thread the call is handed over.
    void mostraBox(const QString& cosa, const QString& dove, const QString& spiega, qint32 tipo);
    // Refills the main window's invoice list by the date labels; the main window
    // binds the behaviour, since it lives above this library.
    void queryConDate();
    void setQueryConDate(std::function<void()> handler);

    // Binds a handler to the menu item of that name.
    void _AddMenuHandler(const QString& itemName, std::function<bool()> handler);

    static int MajorVersion();
    static int MinorVersion();
    bool AutoQuit() const;
    void setAutoQuit(bool value);

    // The menu bar, built on first use and owned by the application.
    class MainMenuBar& menuBarInstance();

    // The quit command: closes every window (document windows last) and quits
    // once all of them are gone.
    void quitCommand();
    // Its first half: true when every window has closed.
    bool closeWindowsToQuit();

    // The log lines of the start-up block for a start on that day.
    static QStringList startupBlock(const QDate& day);

    // The three built-in stylesheets (Stylesheets::text under the names the windows use).
    static const QByteArray& kFoglioDiStileXSL_originaleTivendo();
    static const QByteArray& kFoglioDiStileXSL_ministeriale();
    static const QByteArray& kFoglioDiStileXSL_assoSoftware();

    // A private folder for rendered pages, removed when the program ends;
    // empty when no temporary folder can take one.
    QString temporaryFolder();

    LogFile& logFile() { return *m_log; }

private:
    std::unique_ptr<LogFile> m_log;
    std::unique_ptr<class MainMenuBar> m_menuBar;
    std::function<void()> m_queryConDate;
    struct TemporaryFolder;
    std::unique_ptr<TemporaryFolder> m_temporary;
};

// The accessor: the object registered with Qt at start-up.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"  // the accessor is named after its class
class App& App();
#pragma GCC diagnostic pop
