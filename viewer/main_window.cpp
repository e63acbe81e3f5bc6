#include "viewer/main_window.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QStandardPaths>
#include <QToolButton>

#include "shell/app.h"
#include "shell/core/archive.h"
#include "shell/core/build_info.h"
#include "shell/core/paths.h"
#include "shell/core/preferences.h"
#include "shell/file_types.h"
#include "shell/menu_bar.h"
#include "shell/pictures.h"
#include "shell/widgets.h"
#include "viewer/anchors.h"
#include "viewer/decoding/xml.h"
#include "viewer/html_viewer.h"
#include "viewer/invoice_display.h"
#include "viewer/listbox.h"
#include "viewer/search_picture.h"

namespace {

QPointer<class mainWindow> g_window;
mainWindow::FileChooser g_chooser;

constexpr int L = Anchors::Left, T = Anchors::Top, R = Anchors::Right, B = Anchors::Bottom;

QLabel* label(QWidget* parent, const char* name, const QString& text, int fontSize, bool bold,
              Qt::Alignment alignment = Qt::AlignLeft) {
    QLabel* l = Widgets::plainLabel(parent, {}, fontSize, bold);
    l->setObjectName(QString::fromUtf8(name));
    l->setText(text);
    l->setAlignment(alignment | Qt::AlignVCenter);
    l->setFocusPolicy(Qt::NoFocus);
    return l;
}

QToolButton* bevelButton(QWidget* parent, const char* name, const QPixmap& icon, const QString& caption,
                         const char* help) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromUtf8(name));
    button->setIcon(QIcon(icon));
    button->setIconSize(QSize(24, 24));
    button->setToolTip(QString::fromUtf8(help));
    button->setFocusPolicy(Qt::StrongFocus);
    if (caption.isEmpty()) {
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    } else {
        button->setText(caption);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        Widgets::setFontSize(button, 14);
    }
    return button;
}

// Both lists tint every even row, by parity alone, whatever the row holds.
bool tintEvenRows(QPainter& g, const QRect& cell, int row) {
    if (row % 2 == 0)
        g.fillRect(cell, QColor(232, 239, 255));
    return false;
}

// A fresh file for each rendered page, in the program's private temporary
// folder; none when there is no such folder.
QString freshPageFile() {
    static int counter = 0;
    const QString folder = App().temporaryFolder();
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/fattura-%1.html").arg(++counter);
}

// Shows a rendered page. A page that cannot be written is not shown: rather
// than leave the invoice before it on screen under the new one's name, the
// window returns to rest and says why.
bool showPage(class mainWindow& window, const QString& html, const QString& baseFile, const QString& place) {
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

// The stylesheet a name of the pop-up stands for.
const QByteArray& stylesheetNamed(const QString& name) {
    if (name == u"Ministeriale")
        return App::kFoglioDiStileXSL_ministeriale();
    if (name == u"AssoSoftware")
        return App::kFoglioDiStileXSL_assoSoftware();
    return App::kFoglioDiStileXSL_originaleTivendo();
}

// Connects to the archive; a failure is logged and shown in the handler's own words.
bool connectOrReport(SQLiteDatabase& db, const QString& place, const QString& headline, const QString& where) {
    if (db.Connect())
        return true;
    App().Log(place + QStringLiteral(" - The database couldn't be opened. Error: ") + db.ErrorMessage());
    App().mostraBox(headline, where, db.ErrorMessage(), 3);
    return false;
}

// Runs a query and copies its rows into the list, column by column, in the
// order the database gives them. A failed query is shown in the handler's own
// words and rolled back, and the list stays as it was left (empty).
bool selectIntoList(SQLiteDatabase& db, const SQLStatement& query, Listbox* list, const QString& headline,
                    const QString& where) {
    RecordSet rows = db.SQLSelect(query);
    if (db.Error()) {
        App().mostraBox(headline, where, db.ErrorMessage(), 3);
        db.Rollback();
        return false;
    }
    db.Commit();
    for (; !rows.Eof(); rows.MoveNext()) {
        list->AddRow();
        for (int i = 1; i <= rows.FieldCount(); ++i)
            list->setCell(list->LastIndex(), i - 1, rows.IdxField(i).StringValue());
    }
    return true;
}

}  // namespace

void SearchPicture::paintEvent(QPaintEvent*) {
    const QPixmap picture = Pictures::srch_24();
    if (picture.isNull())
        return;
    QPainter g(this);
    const int x = int((width() - picture.width()) / 2.0);
    const int y = int((height() - picture.height()) / 2.0);
    g.drawPixmap(x, y, picture);
}

class mainWindow* mainWindow::existing() {
    return g_window.data();
}

class mainWindow& mainWindow() {
    if (!g_window) {
        // Known before the Open events run, so they reach this same window.
        g_window = new class mainWindow();
        g_window->show();
        g_window->raiseControlOpenEvents();
        g_window->Event_Open();
    }
    return *g_window;
}

mainWindow::mainWindow() {
    setAttribute(Qt::WA_DeleteOnClose);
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

QWidget* mainWindow::content() const { return m_content; }

void mainWindow::createControls() {
    // On a screen smaller than the window's minimum the content keeps its
    // minimum size and scrolls, rather than controls sliding over each other.
    auto* scroller = new QScrollArea(this);
    scroller->setObjectName(QStringLiteral("content"));
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setWidgetResizable(true);
    auto* content = new QWidget();
    content->setMinimumSize(kMinimumWidth, kMinimumHeight);
    content->resize(kDesignWidth, kDesignHeight);
    scroller->setWidget(content);
    m_content = content;
    setCentralWidget(scroller);
    m_anchors = new Anchors(content, QSize(kDesignWidth, kDesignHeight));

    HTMLVisore = new HTMLViewer(content);
    HTMLVisore->setObjectName(QStringLiteral("HTMLVisore"));
    HTMLVisore->setToolTip(QStringLiteral("Visualizzatore delle fatture"));
    m_anchors->place(HTMLVisore, {579, 64, 767, 466}, T | R | B);

    label_nomefile = label(content, "label_nomefile", QStringLiteral("Nome del file:"), 14, false, Qt::AlignRight);
    m_anchors->place(label_nomefile, {836, 32, 89, 20}, T | R);
    gui_filename = label(content, "gui_filename", QString(), 12, true);
    m_anchors->place(gui_filename, {937, 32, 247, 20}, T | R);
    label_tipofile = label(content, "label_tipofile", QStringLiteral("Tipo di file:"), 14, false, Qt::AlignRight);
    m_anchors->place(label_tipofile, {1196, 32, 77, 20}, T | R);
    gui_filetype = label(content, "gui_filetype", QString(), 12, true);
    m_anchors->place(gui_filetype, {1285, 32, 61, 20}, T | R);

    gui_ricercaFornitori = new QLineEdit(content);
    gui_ricercaFornitori->setObjectName(QStringLiteral("gui_ricercaFornitori"));
    gui_ricercaFornitori->setPlaceholderText(QStringLiteral("cerca fornitore..."));
    gui_ricercaFornitori->setToolTip(QStringLiteral("Filtra i fornitori"));
    Widgets::setFontSize(gui_ricercaFornitori, 14);
    gui_ricercaFornitori->installEventFilter(this);
    m_anchors->place(gui_ricercaFornitori, {64, 19, 173, 32}, L | T | R);

    gui_dataInizioBtn = bevelButton(content, "gui_dataInizioBtn", Pictures::cal_24(), QString(), "Da data fattura...");
    m_anchors->place(gui_dataInizioBtn, {257, 454, 32, 32}, R | B);
    gui_dataFineBtn = bevelButton(content, "gui_dataFineBtn", Pictures::cal_24(), QString(), "...a data fattura");
    m_anchors->place(gui_dataFineBtn, {257, 498, 32, 32}, R | B);

    listbox_fatture = new Listbox(3, content);
    listbox_fatture->setObjectName(QStringLiteral("listbox_fatture"));
    listbox_fatture->setToolTip(QStringLiteral("Lista delle fatture per singolo fornitore"));
    listbox_fatture->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    listbox_fatture->CellBackgroundPaint = [](QPainter& g, const QRect& cell, int row, int) {
        return tintEvenRows(g, cell, row);
    };
    m_anchors->place(listbox_fatture, {256, 64, 306, 362}, T | R | B);

    listbox_fornitori = new Listbox(2, content);
    listbox_fornitori->setObjectName(QStringLiteral("listbox_fornitori"));
    listbox_fornitori->setToolTip(QStringLiteral("Lista dei fornitori"));
    listbox_fornitori->CellBackgroundPaint = [](QPainter& g, const QRect& cell, int row, int) {
        return tintEvenRows(g, cell, row);
    };
    listbox_fornitori->CellClick = [this](int row, int column, int x, int y) {
        return listbox_fornitori_CellClick(row, column, x, y);
    };
    m_anchors->place(listbox_fornitori, {20, 64, 217, 466}, L | T | R | B);

    Canvas1 = new SearchPicture(content);
    Canvas1->setObjectName(QStringLiteral("Canvas1"));
    Canvas1->setFocusPolicy(Qt::NoFocus);
    m_anchors->place(Canvas1, {20, 20, 32, 32}, L | T);

    gui_stampaFatturaSingola = bevelButton(content, "gui_stampaFatturaSingola", Pictures::print_24(),
                                           QStringLiteral("Stampa fattura"), "Stampa la fattura a lato");
    connect(gui_stampaFatturaSingola, &QToolButton::clicked, this, [this] { gui_stampaFatturaSingola_Action(); });
    m_anchors->place(gui_stampaFatturaSingola, {429, 498, 133, 32}, R | B);
    gui_caricaftt = bevelButton(content, "gui_caricaftt", Pictures::save_24(), QStringLiteral("Carica fattura"),
                                "Carica una singola fattura");
    connect(gui_caricaftt, &QToolButton::clicked, this, [this] { gui_caricaftt_Action(); });
    m_anchors->place(gui_caricaftt, {429, 454, 133, 32}, R | B);

    label_listaFatture = label(content, "label_listaFatture", QString(), 12, true);
    m_anchors->place(label_listaFatture, {346, 32, 216, 20}, T | R);
    Separator1 = Widgets::separator(content, {});
    Separator1->setObjectName(QStringLiteral("Separator1"));
    m_anchors->place(Separator1, {257, 438, 305, 4}, R | B);
    label_listaFatture1 = label(content, "label_listaFatture1", QStringLiteral("Lista fatture:"), 14, false);
    m_anchors->place(label_listaFatture1, {257, 32, 77, 20}, T | R);

    gui_dataInizio = label(content, "gui_dataInizio", QString(), 12, true);
    m_anchors->place(gui_dataInizio, {346, 454, 76, 32}, R | B);
    gui_cestinaDataInizio =
        bevelButton(content, "gui_cestinaDataInizio", Pictures::trash_24(), QString(), "Azzera la data di partenza");
    m_anchors->place(gui_cestinaDataInizio, {301, 454, 32, 32}, R | B);
    gui_cestinaDataFine =
        bevelButton(content, "gui_cestinaDataFine", Pictures::trash_24(), QString(), "Azzera la data di arrivo");
    m_anchors->place(gui_cestinaDataFine, {301, 498, 32, 32}, R | B);
    gui_dataFine = label(content, "gui_dataFine", QString(), 12, true);
    m_anchors->place(gui_dataFine, {346, 498, 76, 32}, R | B);

    gui_popUpXSL = new QComboBox(content);
    gui_popUpXSL->setObjectName(QStringLiteral("gui_popUpXSL"));
    gui_popUpXSL->setToolTip(QStringLiteral("Scegli un foglio di stile"));
    gui_popUpXSL->addItem(QStringLiteral("Standard"));
    Widgets::setFontSize(gui_popUpXSL, 14);
    m_anchors->place(gui_popUpXSL, {579, 29, 203, 32}, T | R);

    for (QWidget* caption : std::initializer_list<QWidget*>{label_nomefile, label_tipofile, label_listaFatture1,
                                                            gui_stampaFatturaSingola, gui_caricaftt})
        Widgets::fitCaption(caption);
    // The two captioned buttons read alike.
    const int buttonText = std::min(gui_stampaFatturaSingola->font().pixelSize(), gui_caricaftt->font().pixelSize());
    Widgets::setFontSize(gui_stampaFatturaSingola, buttonText);
    Widgets::setFontSize(gui_caricaftt, buttonText);

    for (QWidget* disabled :
         std::initializer_list<QWidget*>{gui_dataInizioBtn, gui_dataFineBtn, gui_stampaFatturaSingola,
                                         gui_cestinaDataInizio, gui_cestinaDataFine, gui_popUpXSL})
        disabled->setEnabled(false);

    QWidget::setTabOrder(HTMLVisore, listbox_fornitori);
    QWidget::setTabOrder(listbox_fornitori, gui_ricercaFornitori);
    QWidget::setTabOrder(gui_ricercaFornitori, gui_dataInizioBtn);
    QWidget::setTabOrder(gui_dataInizioBtn, gui_dataFineBtn);
    QWidget::setTabOrder(gui_dataFineBtn, listbox_fatture);
    QWidget::setTabOrder(listbox_fatture, gui_stampaFatturaSingola);
    QWidget::setTabOrder(gui_stampaFatturaSingola, gui_caricaftt);
    QWidget::setTabOrder(gui_caricaftt, gui_cestinaDataInizio);
    QWidget::setTabOrder(gui_cestinaDataInizio, gui_cestinaDataFine);
    QWidget::setTabOrder(gui_cestinaDataFine, gui_popUpXSL);
}

void mainWindow::raiseControlOpenEvents() {
    listbox_fatture_Open();
    listbox_fornitori_Open();
    gui_popUpXSL_Open();
}

void mainWindow::Event_Open() {
    App().Log(QStringLiteral("mainWindow.Open - Setto la data nella finestra principale"));
    setWindowTitle(titleFor(App::MajorVersion(), App::MinorVersion(), BuildInfo::buildDate().date()));
    App().Log(QStringLiteral("mainWindow.Open - Chiedo alla finestra di andare in modalità massimizzata"));
    showMaximized();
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

void mainWindow::gui_popUpXSL_Open() {
    gui_popUpXSL->addItem(QStringLiteral("Ministeriale"));
    gui_popUpXSL->addItem(QStringLiteral("AssoSoftware"));
    connect(gui_popUpXSL, &QComboBox::currentIndexChanged, this, [this] { gui_popUpXSL_Change(); });
}

void mainWindow::gui_popUpXSL_Change() {
    const QString baseFile = freshPageFile();
    const QString chosen = gui_popUpXSL->currentText();
    if (chosen == u"Standard")
        App().Log(
            QStringLiteral("mainWindow.gui_popUpXSL.Change - Sono sotto Win o MacOS quindi applico il mio "
                           "foglio di stile originale 'app.kFoglioDiStileXSL_originaleTivendo' "));
    if (!App().fileXML)
        return;
    showPage(*this, App().fileXML->Transform(stylesheetNamed(chosen)), baseFile,
             QStringLiteral("mainWindow.gui_popUpXSL.Change"));
}

void mainWindow::gui_stampaFatturaSingola_Action() { HTMLVisore->Print(true); }

void mainWindow::gui_caricaftt_Action() { apriFattura(*this); }

void mainWindow::listbox_fatture_Open() {
    listbox_fatture->setHeading(0, QStringLiteral("ID"));
    listbox_fatture->setHeading(1, QStringLiteral("Num. fatt."));
    listbox_fatture->setHeading(2, QStringLiteral("Data fatt."));
    listbox_fatture->setColumnWidths(QStringLiteral("30, 140"));
    listbox_fatture->setColumnFitsContents(0);  // an ID is never cut
}

void mainWindow::listbox_fornitori_Open() {
    listbox_fornitori->setHeading(0, QStringLiteral("n\u00b0"));
    listbox_fornitori->setHeading(1, QStringLiteral("Fornitore"));
    listbox_fornitori->setColumnWidths(QStringLiteral("30"));
    listbox_fornitori->setColumnFitsContents(0);  // nor a count
    ripopolaListBoxFornitori();
}

void mainWindow::setFileChooser(FileChooser chooser) { g_chooser = std::move(chooser); }

std::optional<QString> mainWindow::chooseFile(const QString& title, const QString& folder, const QString& filter) {
    if (g_chooser)
        return g_chooser(title, folder, filter);
    QFileDialog dialog(nullptr, title, folder, filter);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Qt's own dialog: its filter matches the extensions in any letter case.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

void apriFattura(class mainWindow& window) {
    QString folder = PreferencesModule::Preferences().textOrEmpty(QStringLiteral("dirLavoro"));
    if (folder.isEmpty()) {
        App().mostraBox(QStringLiteral("Attenzione"), QStringLiteral("Locazione: App.FileCaricafattura"),
                        QStringLiteral("Non avendo specificato alcuna cartella di lavoro, viene selezionata la "
                                       "cartella 'Documenti'\n\nPer selezionare la cartella di lavoro, accedi al "
                                       "menu File -> Preferenze..."),
                        2);
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    }
    const std::optional<QString> chosen =
        mainWindow::chooseFile(QStringLiteral("Scegli un file XML o PM7"), folder, FileAccettati::xml().nameFilter());
    window.gui_filename->setText(QString());
    window.gui_filetype->setText(QString());
    window.CaricaSingolaFatturaConFolderitem(chosen);
}

void mainWindow::ripopolaListBoxFornitori() {
    SQLiteDatabase db;
    if (!db.Connect())
        return;  // no archive yet: the list stays as it is, silently
    listbox_fornitori->DeleteAllRows();
    selectIntoList(db, Archive::listaFornitori(), listbox_fornitori,
                   QStringLiteral("Impossibile eseguire la query SQL"),
                   QStringLiteral("Locazione:mainWindow.ripopolaListBoxFornitori"));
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

    SQLiteDatabase db;
    if (!connectOrReport(db, QStringLiteral("mainWindow.listbox_fornitori.CellClick"),
                         QStringLiteral("Impossibile connettersi al database"),
                         QStringLiteral("Locazione: mainWindow.listbox_fornitori.CellClick")))
        return false;
    App().Log(QStringLiteral("mainWindow.listbox_fornitori.CellClick - Database connesso regolarmente"));
    listbox_fatture->DeleteAllRows();
    const SQLStatement query = Archive::fattureFornitore(fornitore);
    App().Log(QStringLiteral("mainWindow.listbox_fornitori.CellClick - ") + db.ExpandedSQL(query));
    if (!selectIntoList(db, query, listbox_fatture, QStringLiteral("Impossibile effettuare la query SQL"),
                        QStringLiteral("Locazione:mainWindow.listbox_fornitori.CellClick")))
        return false;

    for (QWidget* control : std::initializer_list<QWidget*>{gui_dataFineBtn, gui_dataInizioBtn, gui_dataInizio,
                                                            gui_dataFine, gui_cestinaDataFine, gui_cestinaDataInizio})
        control->setEnabled(true);
    label_listaFatture->setText(fornitore);
    label_listaFatture->repaint();
    return false;
}

bool mainWindow::gui_ricercaFornitori_KeyDown(int key) {
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;  // typing goes on into the field; the list is filtered on Return only

    SQLiteDatabase db;
    if (!connectOrReport(db, QStringLiteral("mainWindow.gui_ricercaFornitori.KeyDown"),
                         QStringLiteral("Impossibile connettersi al database"),
                         QStringLiteral("Locazione:mainWindow.gui_ricercaFornitori.KeyDown")))
        return true;
    App().Log(QStringLiteral("mainWindow.gui_ricercaFornitori.KeyDown - Database connesso regolarmente"));
    listbox_fornitori->DeleteAllRows();
    const SQLStatement query = Archive::ricercaFornitori(gui_ricercaFornitori->text());
    App().Log(QStringLiteral("mainWindow.gui_ricercaFornitori.keyDown - ") + db.ExpandedSQL(query));
    selectIntoList(db, query, listbox_fornitori, QStringLiteral("Impossibile effettuare la query SQL"),
                   QStringLiteral("Locazione:mainWindow.gui_ricercaFornitori.KeyDown"));
    return true;
}

bool mainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == gui_ricercaFornitori && event->type() == QEvent::KeyPress)
        return gui_ricercaFornitori_KeyDown(static_cast<QKeyEvent*>(event)->key());
    return QMainWindow::eventFilter(watched, event);
}

void mainWindow::CaricaSingolaFatturaConFolderitem(const std::optional<QString>& file) {
    const QString baseFile = freshPageFile();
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
    if (!showPage(*this, App().fileXML->Transform(stylesheetNamed(gui_popUpXSL->currentText())), baseFile,
                  QStringLiteral("mainWindow.caricaSingolaFatturaConFolderItem")))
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
