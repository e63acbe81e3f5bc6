/*
 * Runs the preferences window, where the user picks the working folder, starts the archive rebuild
 * and asks for a newer version. The folder text is loaded at opening and stored at closing; the
 * start button copies it into `rebuild`, the worker thread writes its progress there, and a
 * one-second timer on the window's thread turns those values into the bar, the status line and the
 * final box. The version check is a chain of signals instead: a probe, then a fetch if the probe
 * got an answer. Both jobs turn the buttons off at their start and back on at their end, so
 * neither can be started during the other.
 */
#include "importer/preferences_window.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTimer>
#include <QToolButton>

#include "shell/app.h"
#include "shell/core/paths.h"
#include "shell/core/preferences.h"
#include "shell/pictures.h"
#include "shell/single_window.h"
#include "shell/widgets.h"
#include "viewer/main_window.h"

namespace {

// Used both to create the status label and to refit each new text, so the two start from the same
// size.
constexpr int kStatusFontSize = 12;

// These outlive any one window. While empty, g_chooser leaves the choice to the file dialog and
// g_worker leaves the work to rebuildArchive().
preferenzeWindow::FolderChooser g_chooser;
VersionCheckConfig g_versionCheckConfig = VersionCheckConfig::defaults();
// Called on the worker thread, so it must not be replaced while a rebuild runs.
preferenzeWindow::Worker g_worker;

// The place named in the boxes: kDove for a rebuild's outcome, kDoveVersione for the version
// check.
const QString kDove = QStringLiteral("Locazione:preferenzeWindow.thread_importaFatture.Run");
const QString kDoveVersione = QStringLiteral("Locazione: preferenzeWindow.gui_controllaVersione.Action");

// Nothing means the user cancelled, which the caller must keep apart from an empty folder text.
std::optional<QString> chooseFolder() {
    if (g_chooser)
        return g_chooser();
    QFileDialog dialog(nullptr);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    // Qt gives the path with forward slashes; the text shown, stored and read uses the platform's
    // own separators.
    return QDir::toNativeSeparators(dialog.selectedFiles().constFirst());
}

}  // namespace

class preferenzeWindow* preferenzeWindow::existing() {
    return SingleWindow<class preferenzeWindow>::existing();
}

// The function has the class's name and hides it, so the type has to be written with `class` in
// front wherever both are visible.
class preferenzeWindow& preferenzeWindow() {
    return SingleWindow<class preferenzeWindow>::instance();
}

void preferenzeWindow::setFolderChooser(FolderChooser chooser) { g_chooser = std::move(chooser); }

// Read when a window first needs its check; a window that has already made one keeps the addresses
// and waits it was given.
void preferenzeWindow::setVersionCheckConfig(const VersionCheckConfig& config) { g_versionCheckConfig = config; }

void preferenzeWindow::setWorker(Worker worker) { g_worker = std::move(worker); }

// An accepted close deletes the window, so no pointer to it may be used afterwards. Event_Open()
// comes last because it writes into a control that createControls() makes.
preferenzeWindow::preferenzeWindow()
    : QWidget(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("preferenzeWindow"));
    // Blocks input to the program's other windows while this one is open.
    setWindowModality(Qt::ApplicationModal);
    setWindowTitle(QStringLiteral("Preferenze"));
    setFixedSize(kDesignWidth, kDesignHeight);
    Widgets::centreOnMainScreen(this);
    Widgets::keepInSight(this);
    createControls();
    Event_Open();
}

// The wait has to happen here, before the members and child objects go, because the worker's
// function runs through `this`. On a thread that was never started it returns at once.
preferenzeWindow::~preferenzeWindow() {
    // The window refuses to close while the worker runs; only the program's
    // end can get here with it still running, and it cannot be stopped midway.
    thread_importaFatture->wait();
}

// Every control is a child of the window and is deleted with it.
void preferenzeWindow::createControls() {
    gui_controllaVersione = Widgets::bevelButton(this, "gui_controllaVersione", Pictures::help_24(),
                                                 QStringLiteral("Controlla versione"), "");
    gui_controllaVersione->setGeometry(298, 136, 162, 32);
    // Kept out of the Tab chain, which is set at the end of this function and links the other two
    // buttons and the folder text.
    gui_controllaVersione->setFocusPolicy(Qt::NoFocus);
    connect(gui_controllaVersione, &QToolButton::clicked, this, [this] { gui_controllaVersione_Action(); });

    label_directoryDiLavoro = Widgets::plainLabel(this, {20, 20, 140, 20}, 14);
    label_directoryDiLavoro->setObjectName(QStringLiteral("label_directoryDiLavoro"));
    label_directoryDiLavoro->setText(QStringLiteral("Cartella di lavoro:"));

    // Shows file and folder names: plain text, on up to two lines.
    gui_labelVersione = Widgets::plainLabel(this, {20, 180, 440, 36}, kStatusFontSize, true);
    gui_labelVersione->setObjectName(QStringLiteral("gui_labelVersione"));
    gui_labelVersione->setWordWrap(true);
    gui_labelVersione->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    gui_scegliDirectory = Widgets::bevelButton(this, "gui_scegliDirectory", Pictures::foldr_24(),
                                               QStringLiteral("Scegli cartella..."), "Scegli la cartella di lavoro");
    gui_scegliDirectory->setGeometry(298, 52, 162, 32);
    connect(gui_scegliDirectory, &QToolButton::clicked, this, [this] { gui_scegliDirectory_Action(); });

    gui_aggiornaDirectory = Widgets::bevelButton(this, "gui_aggiornaDirectory", Pictures::ref_24(),
                                                 QStringLiteral("Aggiorna database"), "Aggiorna il database di lavoro");
    gui_aggiornaDirectory->setGeometry(298, 94, 162, 32);
    connect(gui_aggiornaDirectory, &QToolButton::clicked, this, [this] { gui_aggiornaDirectory_Action(); });

    gui_directoryDiLavoro = new QPlainTextEdit(this);
    gui_directoryDiLavoro->setObjectName(QStringLiteral("gui_directoryDiLavoro"));
    gui_directoryDiLavoro->setGeometry(20, 52, 266, 72);
    gui_directoryDiLavoro->setToolTip(QStringLiteral("Cartella di lavoro corrente"));
    Widgets::setFontSize(gui_directoryDiLavoro, 14);
    // Tab moves on to the next control instead of putting a tab character into the path.
    gui_directoryDiLavoro->setTabChangesFocus(true);
    gui_directoryDiLavoro->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    gui_directoryDiLavoro->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    gui_directoryDiLavoro->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // With no horizontal scroll bar, a long path without blanks must be able to break anywhere, or
    // its end would be out of sight.
    gui_directoryDiLavoro->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // Black on white, and no selection shown while another control has the focus.
    QPalette palette = gui_directoryDiLavoro->palette();
    // Set for all three colour groups, so the field looks the same whether or not its window is
    // active.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Base, Qt::white);
        palette.setColor(group, QPalette::Text, Qt::black);
    }
    palette.setColor(QPalette::Inactive, QPalette::Highlight, Qt::white);
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText, Qt::black);
    gui_directoryDiLavoro->setPalette(palette);

    // The function given here is the thread's work: it runs off the window's thread and must not
    // touch a control.
    thread_importaFatture = new RebuildThread([this] { thread_importaFatture_Run(); }, this);
    thread_importaFatture->setObjectName(QStringLiteral("thread_importaFatture"));

    // Fires every second from the window's creation, rebuild or not.
    timer_importaFatture = new QTimer(this);
    timer_importaFatture->setObjectName(QStringLiteral("timer_importaFatture"));
    timer_importaFatture->setInterval(1000);
    connect(timer_importaFatture, &QTimer::timeout, this, [this] { timer_importaFatture_Action(); });
    // With RebuildState's opening values a tick changes nothing visible: there is no failure, the
    // progress is 0, and 0 matches none of the phase texts.
    timer_importaFatture->start();

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setGeometry(20, 136, 266, 20);
    // The same scale as progressValue, so the worker's 100 is the bar's maximum, which the timer
    // takes as the end.
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);

    Widgets::fitCaptions({label_directoryDiLavoro},
                         {gui_controllaVersione, gui_scegliDirectory, gui_aggiornaDirectory});

    QWidget::setTabOrder(gui_scegliDirectory, gui_aggiornaDirectory);
    QWidget::setTabOrder(gui_aggiornaDirectory, gui_directoryDiLavoro);
}

// Reads the key that Event_Close() writes.
void preferenzeWindow::Event_Open() {
    gui_directoryDiLavoro->setPlainText(PreferencesModule::Preferences().textOrEmpty(QStringLiteral("dirLavoro")));
}

// Reached only from closeEvent(), once the close is no longer refused; the controls still exist,
// so the folder can be read from its field.
void preferenzeWindow::Event_Close() {
    // Nothing may come back to a window on its way out.
    if (m_versionCheck)
        m_versionCheck->abort();
    // Stored at every close, whether or not a rebuild has used this folder.
    PreferencesModule::Preferences().Set(QStringLiteral("dirLavoro"), gui_directoryDiLavoro->toPlainText());
    // There may be no main window; if there is one, its lists are brought up to date even when no
    // rebuild took place.
    if (class mainWindow* main = mainWindow::existing()) {
        main->ripopolaListBoxFornitori();
        main->clearInvoiceList();
    }
}

// True refuses the close. The flag covers the time from the start button to the end of
// showOutcome(); isRunning() covers a worker that has reported its outcome but has not returned
// yet. The argument plays no part.
bool preferenzeWindow::Event_CancelClose(bool) { return m_rebuildUnderWay || thread_importaFatture->isRunning(); }

void preferenzeWindow::closeEvent(QCloseEvent* event) {
    // A refused close must leave here before Event_Close(), or the version check would be aborted
    // under a window that stays open.
    if (Event_CancelClose(false)) {
        event->ignore();
        return;
    }
    Event_Close();
    event->accept();
}

// Escape goes through close(), so it meets the same refusal as the title bar's button.
void preferenzeWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

// The buttons stay off until one of the handlers connected in versionCheck() turns them on, so
// each way the check can end must do so.
void preferenzeWindow::gui_controllaVersione_Action() {
    setButtonsEnabled(false);
    IsConnected();
}

// The fit is redone for every text, since a long file or folder name needs more room than the
// phase texts.
void preferenzeWindow::setStatus(const QString& text) {
    gui_labelVersione->setText(text);
    Widgets::fitTextToHeight(gui_labelVersione, kStatusFontSize);
}

// All three outcomes go to the status line and the log; only a failure opens a box as well.
void preferenzeWindow::showVersionResult(const VersionCheckResult& result) {
    setStatus(result.statusText);
    App().Log(QStringLiteral("Ho controllato se esiste una versione aggiornata del programma"));
    if (result.outcome == VersionCheckResult::Outcome::Failed) {
        // The reason ends the status line's sentence; in the box it stands alone.
        const QString spiega = result.failure.left(1).toUpper() + result.failure.mid(1) + QLatin1Char('.');
        App().mostraBox(QStringLiteral("Non riesco a controllare la versione..."), kDoveVersione, spiega, 2);
    }
}

// Returns nothing: the answer arrives later through the probed signal.
void preferenzeWindow::IsConnected() { versionCheck().probe(); }

// Makes the check at the first use and keeps it. The signals are therefore connected once;
// connecting them at each click would show the second result twice.
VersionCheck& preferenzeWindow::versionCheck() {
    if (m_versionCheck)
        return *m_versionCheck;
    m_versionCheck = new VersionCheck(g_versionCheckConfig, this);
    // On a failed probe the check ends here, so the buttons come back. On a good one they stay
    // off, as the fetch is still to come.
    connect(m_versionCheck, &VersionCheck::probed, this, [this](bool connected) {
        if (!connected) {
            setButtonsEnabled(true);
            App().mostraBox(QStringLiteral("Sembra che tu non sia connesso online..."), kDoveVersione,
                            QStringLiteral("Non riesco a controllare la presenza di una versione aggiornata!"), 2);
            return;
        }
        // The probe's reply is already dropped when this is emitted: the same check can ask again.
        m_versionCheck->fetch();
    });
    connect(m_versionCheck, &VersionCheck::fetched, this, [this](const VersionCheckResult& result) {
        setButtonsEnabled(true);
        showVersionResult(result);
    });
    return *m_versionCheck;
}

// Changes the text only: nothing is read until the rebuild is started, and a cancelled choice
// leaves the field as it was.
void preferenzeWindow::gui_scegliDirectory_Action() {
    if (const std::optional<QString> folder = chooseFolder())
        gui_directoryDiLavoro->setPlainText(*folder);
    App().Log(QStringLiteral("preferenzeWindow.gui_scegliDirectory.Action - directory di lavoro cambiata: ") +
              gui_directoryDiLavoro->toPlainText());
}

// The order matters. The old worker must have ended before reset() overwrites the values it
// writes, and reset() must be done before the new one starts, or the worker could read the old
// folder or lose its first progress.
void preferenzeWindow::gui_aggiornaDirectory_Action() {
    // After an outcome the worker may still be returning; one rebuild at a time.
    thread_importaFatture->wait();
    rebuild.reset(gui_directoryDiLavoro->toPlainText());
    m_rebuildUnderWay = true;
    setButtonsEnabled(false);
    setStatus(QStringLiteral("Importazione in corso..."));
    // After a success the bar is still at 100; left there, the next tick would take the new
    // rebuild for a finished one.
    ProgressBar1->setValue(0);
    // showOutcome() stopped the timer at the end of the previous rebuild.
    timer_importaFatture->start();
    thread_importaFatture->start(QThread::NormalPriority);
}

// Runs on the worker thread. What the window learns of the work comes through `rebuild`, which the
// timer reads.
void preferenzeWindow::thread_importaFatture_Run() {
    if (g_worker)
        g_worker(rebuild);
    else
        rebuildArchive(rebuild, App().logSink(), Paths::databaseFile());
}

// Runs on the window's thread and only polls, so a phase shorter than a second may never be shown.
// Failures are looked at first because they leave the progress where it was: a database that
// cannot be opened stops at 60 with tuttoImportatoCorrettamente still true, and the code below
// would wait for ever.
void preferenzeWindow::timer_importaFatture_Action() {
    // Our own two failures end the rebuild whatever the bar shows.
    switch (rebuild.failure()) {
    case RebuildState::Failure::Database:
        showOutcome(0, QStringLiteral("Importazione FALLITA: non riesco ad aprire il database"),
                    QStringLiteral("Impossibile connettersi al database"), rebuild.failureDetail(), 3);
        return;
    case RebuildState::Failure::Folder: {
        // The detail is the folder text as the worker read it; empty means that the field was
        // empty.
        const QString folder = rebuild.failureDetail();
        const QString what = folder.isEmpty() ? QStringLiteral("Non è indicata alcuna cartella di lavoro.")
                                              : QStringLiteral("La cartella '") + folder +
                                                    QStringLiteral("' non esiste o non è una cartella.");
        showOutcome(0, QStringLiteral("Importazione FALLITA: non trovo la cartella di lavoro"),
                    QStringLiteral("Cartella di lavoro non trovata"),
                    what + QStringLiteral("\nIl database non è stato modificato: scegli la cartella delle fatture e "
                                          "riprova."),
                    3);
        return;
    }
    case RebuildState::Failure::None:
        break;
    }

    // Tests the bar, not the progress, so success takes two ticks: the first finds 100, moves the
    // bar from, say, 80 to 100 and returns; the next finds the bar full and shows the outcome.
    if (ProgressBar1->value() < ProgressBar1->maximum()) {
        const double progress = rebuild.progressValue;
        ProgressBar1->setValue(int(progress));
        if (rebuild.tuttoImportatoCorrettamente) {
            // Comparing doubles with == holds because the worker stores these very values. Each is
            // set as the next phase begins, so 40 means that phase 2 is over.
            for (const auto& [value, text] : {std::pair{20.0, "Fase 1/5 terminata"},
                                              {40.0, "Fase 2/5 terminata"},
                                              {60.0, "Fase 3/5 terminata"},
                                              {80.0, "Fase 4/5 terminata"}})
                if (progress == value) {
                    setStatus(QString::fromUtf8(text));
                    gui_labelVersione->repaint();
                }
            return;
        }
        // The flag was cleared, so one entry was refused and the worker stopped before it opened
        // the database.
        showOutcome(0,
                    QStringLiteral("Importazione FALLITA: dentro alla cartella ci sono dei file che non sono fatture "
                                   "elettroniche"),
                    QStringLiteral("Non riesco a caricare una fattura!"),
                    QStringLiteral("Il file '") + rebuild.fileSbagliato() +
                        QStringLiteral("' non è di tipo fattura\nIl programma non ha terminato la scansione e non è "
                                       "riuscito a creare un database utilizzabile"),
                    3);
        return;
    }

    // The count is final here: the worker writes it before it sets the progress to 100.
    const QString count = QString::number(rebuild.fattureImportate);
    showOutcome(ProgressBar1->maximum(),
                QStringLiteral("Importazione terminata: ho caricato ") + count + QStringLiteral(" fatture"),
                QStringLiteral("Importazione terminata con successo"),
                QStringLiteral("Importazione terminata: ho caricato ") + count +
                    QStringLiteral(" fatture\nPuoi chiudere la finestra di preferenze."),
                1);
}

// The common end of a rebuild. Success passes the full bar and `tipo` 1; the three failures pass 0
// and 3.
void preferenzeWindow::showOutcome(int bar, const QString& status, const QString& cosa, const QString& spiega,
                                   qint32 tipo) {
    ProgressBar1->setValue(bar);
    setButtonsEnabled(true);
    setStatus(status);
    App().mostraBox(cosa, kDove, spiega, tipo);
    timer_importaFatture->stop();
    // Cleared last, so a close is refused until the call that shows the box has returned.
    m_rebuildUnderWay = false;
}

// The three buttons always change together, which keeps a version check and a rebuild from
// overlapping.
void preferenzeWindow::setButtonsEnabled(bool enabled) {
    for (QToolButton* button : {gui_aggiornaDirectory, gui_controllaVersione, gui_scegliDirectory})
        button->setEnabled(enabled);
    // The folder being read is the one stored at closing: it stays as it is
    // while the buttons are off.
    gui_directoryDiLavoro->setReadOnly(!enabled);
}
