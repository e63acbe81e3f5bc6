#include "viewer/main_window.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QScreen>
#include <QToolButton>
#include <QWindow>

#include "shell/app.h"
#include "shell/core/archive.h"
#include "shell/core/archive_query.h"
#include "shell/core/build_info.h"
#include "shell/core/paths.h"
#include "shell/core/preferences.h"
#include "shell/core/stylesheets.h"
#include "shell/menu_bar.h"
#include "shell/message_window.h"
#include "shell/pictures.h"
#include "shell/single_window.h"
#include "shell/widgets.h"
#include "viewer/date_window.h"
#include "viewer/decoding/xml.h"
#include "viewer/html_viewer.h"
#include "viewer/listbox.h"

// The main window's behaviour; its controls are made in main_window_layout.cpp,
// the open command is in open_invoice.cpp.

namespace {

// A fresh file for each rendered page, in the program's private temporary
// folder; none when there is no such folder.
QString freshPageFile() {
    static int counter = 0;
    const QString folder = App().temporaryFolder();
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/fattura-%1.html").arg(++counter);
}

// Shows the invoice held, rendered by the stylesheet of that name, in a fresh
// page file. A page that cannot be written is not shown: rather than leave
// the invoice before it on screen under the new one's name, the window
// returns to rest and says why.
bool showPage(class mainWindow& window, const QString& stylesheet, const QString& place) {
    const QString html = App().fileXML->Transform(Stylesheets::text(Stylesheets::named(stylesheet)));
    const QString baseFile = freshPageFile();
    QString error;
    if (window.HTMLVisore->LoadPage(html, baseFile, &error))
        return true;
    window.mostraManuale();
    App().Log(place + QStringLiteral(" - Non riesco a scrivere la pagina ") + baseFile + QStringLiteral(": ") + error);
    App().mostraBox(QStringLiteral("Eccezione sollevata!"), QStringLiteral("Locazione:") + place,
                    QStringLiteral("Non riesco a scrivere la pagina della fattura nella cartella temporanea") +
                        (baseFile.isEmpty() ? QString() : u' ' + QFileInfo(baseFile).absolutePath()) +
                        QStringLiteral(":\n") + error,
                    3);
    return false;
}

// Shows what a list's query found: the rows, in the order the database gave
// them, in the list emptied first; or the failure in the handler's own box.
// Without an archive the list stays as it is (and, with no connectWhere, so
// does the screen). True when the rows are shown.
bool showFound(Listbox* list, const ArchiveQuery::Result& found, const QString& connectWhere,
               const QString& queryHeadline, const QString& queryWhere) {
    if (found.outcome == ArchiveQuery::Outcome::NotConnected) {
        if (!connectWhere.isEmpty())
            App().mostraBox(QStringLiteral("Impossibile connettersi al database"), connectWhere, found.error, 3);
        return false;
    }
    list->DeleteAllRows();
    if (found.outcome == ArchiveQuery::Outcome::Failed) {
        App().mostraBox(queryHeadline, queryWhere, found.error, 3);
        return false;
    }
    for (const QStringList& fields : found.rows) {
        list->AddRow();
        for (qsizetype i = 0; i < fields.size(); ++i)
            list->setCell(list->LastIndex(), int(i), fields.at(i));
    }
    return true;
}

}  // namespace

class mainWindow* mainWindow::existing() {
    return SingleWindow<class mainWindow>::existing();
}

class mainWindow& mainWindow() {
    return SingleWindow<class mainWindow>::instanceShownAfter([](class mainWindow& window) {
        window.raiseControlOpenEvents();
        window.Event_Open();
        // Setting the first page moved the window onto a new native window,
        // which starts unmaximised: it is handed the state before the window
        // manager first maps it, since a request made while that is under way
        // gets lost.
        if (QWindow* handle = window.windowHandle())
            handle->setWindowStates(window.windowState());
    });
}

mainWindow::mainWindow() {
    setAttribute(Qt::WA_DeleteOnClose);
    // App lives below this window: the window tells it how to refill the list.
    App().setQueryConDate([] { ::mainWindow().queryConDate(); });
    setObjectName(QStringLiteral("mainWindow"));
    // Closed after the other windows when the program quits, so what they hand over is saved.
    setProperty("closeLast", true);
    setMenuBar(MainMenuBar().createBar(this));
    setWindowTitle(QStringLiteral("Bruvallina"));
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
    createControls();
    resize(kDesignWidth, kDesignHeight + menuBar()->sizeHint().height());
    Widgets::centreOnMainScreen(this);
}

mainWindow::~mainWindow() = default;

void mainWindow::Event_Open() {
    App().Log(QStringLiteral("mainWindow.Open - Setto la data nella finestra principale"));
    setWindowTitle(titleFor(App::MajorVersion(), App::MinorVersion(), BuildInfo::buildDate().date()));
    App().Log(QStringLiteral("mainWindow.Open - Chiedo alla finestra di andare in modalità massimizzata"));
    setWindowState(windowState() | Qt::WindowMaximized);
    // Never more than the screen offers: a small screen keeps the window usable.
    // The minimum is the content's; the menu bar comes on top of it.
    QSize minimum(kMinimumWidth, kMinimumHeight + menuBar()->sizeHint().height());
    if (QScreen* screen = this->screen())
        minimum = minimum.boundedTo(screen->availableSize());
    setMinimumSize(minimum);
    App().setAutoQuit(true);
    App().Log(QStringLiteral("mainWindow.Open - Se presente un database, ripopolo la listbox fornitori a sinistra"));
    ripopolaListBoxFornitori();
    App().Log(QStringLiteral("mainWindow.Open - Mostro il manuale a destra"));
    mostraManuale();
}

QString mainWindow::titleFor(int major, int minor, const QDate& built) {
    return QStringLiteral("La Bruvallina - versione %1.%2 del %3/%4/%5")
        .arg(major)
        .arg(minor)
        .arg(built.day())
        .arg(built.month())
        .arg(built.year());
}

void mainWindow::closeEvent(QCloseEvent* event) {
    Event_Close();
    event->accept();
}

void mainWindow::Event_Close() {
    if (!PreferencesModule::Preferences().Save())
        App().mostraBox(QStringLiteral("Attenzione..."), QStringLiteral("Locazione:mainWindow.Close"),
                        QStringLiteral("Non riesco a salvare le preferenze"), 2);
    App().setAutoQuit(true);
}

void mainWindow::mostraManuale() {
    App().Log(QStringLiteral("mainWindow.mostraManuale - mostro il manuale su MacOS"));
    HTMLVisore->LoadPage(Paths::resource(QStringLiteral("Manuale/index.htm")));
    gui_stampaFatturaSingola->setEnabled(false);
    gui_dataFineBtn->setEnabled(false);
    gui_dataInizioBtn->setEnabled(false);
    gui_dataInizio->setEnabled(false);
    gui_dataFine->setEnabled(false);
    gui_filename->setText(QString());
    gui_filetype->setText(QString());
    gui_cestinaDataFine->setEnabled(false);
    gui_cestinaDataInizio->setEnabled(false);
    gui_popUpXSL->setEnabled(false);
    listbox_fatture->DeleteAllRows();
    m_shownName.clear();
    m_shownType.clear();
}

void mainWindow::gui_popUpXSL_Change() {
    const QString chosen = gui_popUpXSL->currentText();
    if (chosen == u"Standard")
        App().Log(
            QStringLiteral("mainWindow.gui_popUpXSL.Change - Sono sotto Win o MacOS quindi applico il mio "
                           "foglio di stile originale 'app.kFoglioDiStileXSL_originaleTivendo' "));
    if (!App().fileXML)
        return;
    showPage(*this, chosen, QStringLiteral("mainWindow.gui_popUpXSL.Change"));
}

void mainWindow::gui_stampaFatturaSingola_Action() { HTMLVisore->Print(true); }

void mainWindow::gui_caricaftt_Action() { apriFattura(*this); }

void mainWindow::ripopolaListBoxFornitori() {
    showFound(listbox_fornitori, ArchiveQuery().run(Archive::listaFornitori()), QString(),
              QStringLiteral("Impossibile eseguire la query SQL"),
              QStringLiteral("Locazione:mainWindow.ripopolaListBoxFornitori"));
}

QList<QWidget*> mainWindow::dateControls() const {
    return {gui_dataFineBtn, gui_dataInizioBtn,   gui_dataInizio,
            gui_dataFine,    gui_cestinaDataFine, gui_cestinaDataInizio};
}

void mainWindow::clearInvoiceList() {
    listbox_fatture->DeleteAllRows();
    label_listaFatture->setText(QString());
    gui_dataInizio->setText(QString());
    gui_dataFine->setText(QString());
    for (QWidget* control : dateControls())
        control->setEnabled(false);
}

int mainWindow::rowUnderPointer(const Listbox* list) {
    const QPoint at = list->mapFromGlobal(QCursor::pos());
    return list->RowFromXY(at.x(), at.y());
}

bool mainWindow::listbox_fornitori_CellClick(int, int, int, int) {
    const int row = rowUnderPointer(listbox_fornitori);
    if (row < 0)
        return false;
    const QString fornitore = listbox_fornitori->Cell(row, 1);

    const ArchiveQuery::Result found =
        ArchiveQuery(App().logSink(), QStringLiteral("mainWindow.listbox_fornitori.CellClick"),
                     QStringLiteral("mainWindow.listbox_fornitori.CellClick"))
            .run(Archive::fattureFornitore(fornitore));
    if (!showFound(listbox_fatture, found, QStringLiteral("Locazione: mainWindow.listbox_fornitori.CellClick"),
                   QStringLiteral("Impossibile effettuare la query SQL"),
                   QStringLiteral("Locazione:mainWindow.listbox_fornitori.CellClick")))
        return false;
    for (QWidget* control : dateControls())
        control->setEnabled(true);
    label_listaFatture->setText(fornitore);
    label_listaFatture->repaint();
    return false;
}

bool mainWindow::listbox_fatture_CellClick(int, int, int, int) {
    const int row = rowUnderPointer(listbox_fatture);
    if (row < 0)
        return false;
    // The list holds the archive's IDs only; any other text names no invoice
    // (read as 0 it would open another one).
    bool isNumber = false;
    const qint64 id = listbox_fatture->Cell(row, 0).toLongLong(&isNumber);
    if (!isNumber)
        return false;

    const ArchiveQuery::Result found =
        ArchiveQuery(App().logSink(), QStringLiteral("mainWindow.listboxFatture:CellClick"),
                     QStringLiteral("mainWindow.listbox_fatture.CellClick"))
            .run(Archive::percorsoFattura(id));
    if (found.outcome == ArchiveQuery::Outcome::NotConnected) {
        App().mostraBox(QStringLiteral("Impossibile connettersi database!"),
                        QStringLiteral("Locazione:mainWindow.listbox_fatture.CellClick"), found.error, 3);
        return false;
    }
    if (found.outcome == ArchiveQuery::Outcome::Failed) {
        App().mostraBox(QStringLiteral("Impossibile effettuare la query SQL"),
                        QStringLiteral("Locazione:mainWindow.listbox_fatture.CellClick"), found.error, 3);
        return false;
    }
    if (found.rows.empty())
        return false;  // an ID no longer in the archive: nothing to open
    CaricaSingolaFatturaConFolderitem(found.rows.front().value(0));
    return false;
}

void mainWindow::queryConDate() {
    const Archive::FattureConDate query =
        Archive::fattureConDate(label_listaFatture->text(), gui_dataInizio->text(), gui_dataFine->text());
    const QString dateSelected = QStringLiteral("datarioWindow.gtCalendar1.DateSelected");
    const ArchiveQuery::Lines lines{QStringLiteral("mainWindow.listbox_fornitori.CellClick"),
                                    dateSelected,
                                    {dateSelected + QStringLiteral(" - Caso date ") + QString::number(query.caso)},
                                    QStringLiteral("App.queryConDate")};
    showFound(listbox_fatture, ArchiveQuery(App().logSink(), lines).run(query.statement),
              QStringLiteral("Locazione: mainWindow.listbox_fornitori.CellClick"),
              QStringLiteral("Impossibile effettuare la query SQL"), QStringLiteral("Locazione: ") + dateSelected);
}

namespace {

// Either calendar button: the same window comes to the front, or a new one.
void showDateWindow(qint32 whichLabel) {
    App().RivelaBottoneData = whichLabel;
    class datarioWindow& window = datarioWindow();
    window.show();
    window.raise();
    window.activateWindow();
}

}  // namespace

void mainWindow::gui_dataInizioBtn_Action() { showDateWindow(0); }

void mainWindow::gui_dataFineBtn_Action() { showDateWindow(1); }

void mainWindow::gui_cestinaDataInizio_Action() {
    gui_dataInizio->setText(QString());
    App().queryConDate();
}

void mainWindow::gui_cestinaDataFine_Action() {
    gui_dataFine->setText(QString());
    App().queryConDate();
}

bool mainWindow::gui_ricercaFornitori_KeyDown(int key) {
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;  // typing goes on into the field; the list is filtered on Return only

    const ArchiveQuery::Result found =
        ArchiveQuery(App().logSink(), QStringLiteral("mainWindow.gui_ricercaFornitori.KeyDown"),
                     QStringLiteral("mainWindow.gui_ricercaFornitori.keyDown"))
            .run(Archive::ricercaFornitori(gui_ricercaFornitori->text()));
    showFound(listbox_fornitori, found, QStringLiteral("Locazione:mainWindow.gui_ricercaFornitori.KeyDown"),
              QStringLiteral("Impossibile effettuare la query SQL"),
              QStringLiteral("Locazione:mainWindow.gui_ricercaFornitori.KeyDown"));
    return true;
}

bool mainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == gui_ricercaFornitori && event->type() == QEvent::KeyPress)
        return gui_ricercaFornitori_KeyDown(static_cast<QKeyEvent*>(event)->key());
    return QMainWindow::eventFilter(watched, event);
}

void mainWindow::CaricaSingolaFatturaConFolderitem(const std::optional<QString>& file) {
    const DecodedInvoice invoice = caricaSingolaFattura(*this, file);
    if (invoice.outcome == DecodeOutcome::NoFile) {
        gui_stampaFatturaSingola->setEnabled(false);
        return;
    }
    if (invoice.outcome == DecodeOutcome::ContentNotXml) {
        // The view keeps the invoice it showed: so do the labels.
        setFileLabels(m_shownName, m_shownType);
        return;
    }
    if (!invoice.document)
        return;  // refused: the decoding has said why
    App().fileXML = invoice.document;
    if (!showPage(*this, gui_popUpXSL->currentText(), QStringLiteral("mainWindow.caricaSingolaFatturaConFolderItem")))
        return;
    m_shownName = gui_filename->text();
    m_shownType = gui_filetype->text();
    gui_stampaFatturaSingola->setEnabled(true);
    gui_stampaFatturaSingola->repaint();
    gui_popUpXSL->setEnabled(true);
}

void mainWindow::setFileLabels(const QString& name, const QString& extension) {
    gui_filename->setText(name);
    gui_filetype->setText(extension);
}

QString mainWindow::fileTypeLabel() const { return gui_filetype->text(); }

void mainWindow::clearFileLabels() {
    gui_filename->setText(QString());
    gui_filetype->setText(QString());
}

void mainWindow::mostraBox(const QString& cosa, const QString& dove, const QString& spiega, qint32 tipo) {
    App().mostraBox(cosa, dove, spiega, tipo);
}
