#pragma once

#include <QString>
#include <QThread>
#include <QWidget>
#include <functional>
#include <optional>

#include "importer/core/rebuild.h"
#include "importer/core/version_check.h"

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QTimer;
class QToolButton;

// The thread that runs the archive rebuild: its body is the window's handler.
class RebuildThread : public QThread {
public:
    explicit RebuildThread(std::function<void()> body, QObject* parent) : QThread(parent), m_body(std::move(body)) {}

protected:
    void run() override { m_body(); }

private:
    std::function<void()> m_body;
};

// The preferences window: the work folder, the archive rebuild with its
// progress, and the version check. Application-modal; one instance at a time,
// discarded when closed, so each opening starts from the rebuild's opening state.
class preferenzeWindow : public QWidget {
public:
    preferenzeWindow();
    ~preferenzeWindow() override;

    QToolButton* gui_controllaVersione;
    QLabel* label_directoryDiLavoro;
    QLabel* gui_labelVersione;
    QToolButton* gui_scegliDirectory;
    QToolButton* gui_aggiornaDirectory;
    QPlainTextEdit* gui_directoryDiLavoro;
    RebuildThread* thread_importaFatture;
    QTimer* timer_importaFatture;
    QProgressBar* ProgressBar1;

    // What the start button, the worker and the timer share.
    RebuildState rebuild;

    void Event_Open();
    void Event_Close();
    // True keeps the window open: while a rebuild is under way, from the start
    // button until its outcome has been shown. The argument does not matter.
    bool Event_CancelClose(bool appQuitting);

    // Never blocks: the probe and the version file are fetched in the background
    // with the three buttons disabled; closing the window drops the check.
    void gui_controllaVersione_Action();
    void gui_scegliDirectory_Action();
    void gui_aggiornaDirectory_Action();
    void thread_importaFatture_Run();
    void timer_importaFatture_Action();

    // The connectivity probe: connected when the probe address answered with
    // headers, whatever their status, within its time-out. Asynchronous, so the
    // window stays responsive while it waits; the answer goes on with the check.
    void IsConnected();

    // The open window, or none; unlike the accessor, never creates one.
    static preferenzeWindow* existing();

    // The folder dialog; tests put their own chooser in its place.
    using FolderChooser = std::function<std::optional<QString>()>;
    static void setFolderChooser(FolderChooser chooser);
    // The version check's addresses and time-outs, read at a window's first check;
    // tests point them at a local server.
    static void setVersionCheckConfig(const VersionCheckConfig& config);
    // The rebuild run on the worker's thread; tests put their own in its place.
    using Worker = std::function<void(RebuildState&)>;
    static void setWorker(Worker worker);

    static constexpr int kDesignWidth = 480;
    static constexpr int kDesignHeight = 236;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void createControls();
    // The end of a rebuild, shown once: bar, buttons, status line, box, timer.
    void showOutcome(int bar, const QString& status, const QString& cosa, const QString& spiega, qint32 tipo);
    void setButtonsEnabled(bool enabled);
    // The status line, shrunk to fit its two lines when the text is longer.
    void setStatus(const QString& text);
    // Made at the first check, and kept for the window's later ones.
    VersionCheck& versionCheck();
    void showVersionResult(const VersionCheckResult& result);

    // From the start button until the timer has shown the outcome.
    bool m_rebuildUnderWay = false;
    VersionCheck* m_versionCheck = nullptr;
};

// The accessor: the open preferences window, or a new one (its Open event run).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"  // the accessor is named after its class
class preferenzeWindow& preferenzeWindow();
#pragma GCC diagnostic pop
