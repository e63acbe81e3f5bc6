/*
 * Builds the window's controls and wires them to its action methods. createControls makes the
 * widgets, stores them in the window's members and places them through one Anchors object, all
 * measured against the same design size. raiseControlOpenEvents comes afterwards, because it adds
 * headings, column widths and the remaining combo choices to widgets that must already exist.
 * Button clicks arrive through Qt signals, while the two lists use callbacks stored on them.
 */
#include "viewer/main_window.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QToolButton>

#include "shell/pictures.h"
#include "shell/widgets.h"
#include "viewer/anchors.h"
#include "viewer/html_viewer.h"
#include "viewer/listbox.h"
#include "viewer/search_picture.h"

// The main window's controls: made, placed at their design places with the
// edges they follow, and given their headings and choices.

namespace {

// Short names keep the placement calls readable; edges are combined as bits, as in T | R | B.
constexpr int L = Anchors::Left, T = Anchors::Top, R = Anchors::Right, B = Anchors::Bottom;

// Callers pass only the horizontal alignment, since vertical centring is added here for every
// label. The object name is set separately from the text, so a label may start with no text and
// still be found by name.
QLabel* label(QWidget* parent, const char* name, const QString& text, int fontSize, bool bold,
              Qt::Alignment alignment = Qt::AlignLeft) {
    QLabel* l = Widgets::plainLabel(parent, {}, fontSize, bold);
    l->setObjectName(QString::fromUtf8(name));
    l->setText(text);
    l->setAlignment(alignment | Qt::AlignVCenter);
    l->setFocusPolicy(Qt::NoFocus);
    return l;
}

using Widgets::bevelButton;

// Both lists tint every even row, by parity alone, whatever the row holds.
bool tintEvenRows(QPainter& g, const QRect& cell, int row) {
    // Rows 0, 2 and 4 are tinted; rows 1 and 3 are left as they are.
    if (row % 2 == 0)
        g.fillRect(cell, QColor(232, 239, 255));
    // Both lists' CellBackgroundPaint callbacks pass this result on, so changing it affects both.
    return false;
}

}  // namespace

// This is the inner widget that holds the controls, not the scroll area that serves as central
// widget.
QWidget* mainWindow::content() const { return m_content; }

// Call once, before raiseControlOpenEvents: a second call would build another set of controls and
// overwrite the member pointers.
void mainWindow::createControls() {
    // On a screen smaller than the window's minimum the content keeps its
    // minimum size and scrolls, rather than controls sliding over each other.
    auto* scroller = new QScrollArea(this);
    scroller->setObjectName(QStringLiteral("content"));
    scroller->setFrameShape(QFrame::NoFrame);
    // The scroll area now resizes the content with the viewport but stops at its minimum size,
    // which is when scroll bars appear.
    scroller->setWidgetResizable(true);
    auto* content = new QWidget();
    content->setMinimumSize(kMinimumWidth, kMinimumHeight);
    content->resize(kDesignWidth, kDesignHeight);
    // The content was made without a parent; the scroll area takes ownership here.
    scroller->setWidget(content);
    m_content = content;
    setCentralWidget(scroller);
    // Rectangles below are x, y, width, height at the design size. HTMLVisore runs from x 579 to
    // 579 + 767 = 1346, where gui_filetype also ends (1285 + 61).
    m_anchors = new Anchors(content, QSize(kDesignWidth, kDesignHeight));

    HTMLVisore = new HTMLViewer(content);
    HTMLVisore->setObjectName(QStringLiteral("HTMLVisore"));
    HTMLVisore->setToolTip(QStringLiteral("Visualizzatore delle fatture"));
    m_anchors->place(HTMLVisore, {579, 64, 767, 466}, T | R | B);

    // Right alignment sets the caption against its value: it ends at 836 + 89 = 925 and
    // gui_filename starts at 937, a gap of 12.
    label_nomefile = label(content, "label_nomefile", QStringLiteral("Nome del file:"), 14, false, Qt::AlignRight);
    m_anchors->place(label_nomefile, {836, 32, 89, 20}, T | R);
    // Starts empty; apriFattura blanks it and gui_filetype again after the file dialog, even a
    // cancelled one.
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
    // The window's eventFilter sees this field's events before the field does.
    gui_ricercaFornitori->installEventFilter(this);
    m_anchors->place(gui_ricercaFornitori, {64, 19, 173, 32}, L | T | R);

    gui_dataInizioBtn = bevelButton(content, "gui_dataInizioBtn", Pictures::cal_24(), QString(), "Da data fattura...");
    connect(gui_dataInizioBtn, &QToolButton::clicked, this, [this] { gui_dataInizioBtn_Action(); });
    m_anchors->place(gui_dataInizioBtn, {257, 454, 32, 32}, R | B);
    gui_dataFineBtn = bevelButton(content, "gui_dataFineBtn", Pictures::cal_24(), QString(), "...a data fattura");
    connect(gui_dataFineBtn, &QToolButton::clicked, this, [this] { gui_dataFineBtn_Action(); });
    // This row ends at 498 + 32 = 530, level with the bottom of HTMLVisore and listbox_fornitori
    // (64 + 466).
    m_anchors->place(gui_dataFineBtn, {257, 498, 32, 32}, R | B);

    // Three columns, matching headings 0 to 2 in listbox_fatture_Open.
    listbox_fatture = new Listbox(3, content);
    listbox_fatture->setObjectName(QStringLiteral("listbox_fatture"));
    listbox_fatture->setToolTip(QStringLiteral("Lista delle fatture per singolo fornitore"));
    listbox_fatture->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The column is ignored, so all cells of a row get the same background.
    listbox_fatture->CellBackgroundPaint = [](QPainter& g, const QRect& cell, int row, int) {
        return tintEvenRows(g, cell, row);
    };
    listbox_fatture->CellClick = [this](int row, int column, int x, int y) {
        return listbox_fatture_CellClick(row, column, x, y);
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
    // Unlike the other list and the viewer, this one names both L and R, as does the search field
    // above it.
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
    connect(gui_cestinaDataInizio, &QToolButton::clicked, this, [this] { gui_cestinaDataInizio_Action(); });
    m_anchors->place(gui_cestinaDataInizio, {301, 454, 32, 32}, R | B);
    gui_cestinaDataFine =
        bevelButton(content, "gui_cestinaDataFine", Pictures::trash_24(), QString(), "Azzera la data di arrivo");
    connect(gui_cestinaDataFine, &QToolButton::clicked, this, [this] { gui_cestinaDataFine_Action(); });
    m_anchors->place(gui_cestinaDataFine, {301, 498, 32, 32}, R | B);
    gui_dataFine = label(content, "gui_dataFine", QString(), 12, true);
    m_anchors->place(gui_dataFine, {346, 498, 76, 32}, R | B);

    gui_popUpXSL = new QComboBox(content);
    gui_popUpXSL->setObjectName(QStringLiteral("gui_popUpXSL"));
    gui_popUpXSL->setToolTip(QStringLiteral("Scegli un foglio di stile"));
    // The first item becomes the current one, which emits currentIndexChanged; nothing is
    // connected yet, so gui_popUpXSL_Change does not run.
    gui_popUpXSL->addItem(QStringLiteral("Standard"));
    Widgets::setFontSize(gui_popUpXSL, 14);
    m_anchors->place(gui_popUpXSL, {579, 29, 203, 32}, T | R);

    Widgets::fitCaptions({label_nomefile, label_tipofile, label_listaFatture1},
                         {gui_stampaFatturaSingola, gui_caricaftt});

    // gui_caricaftt stays enabled, so an invoice can be loaded from the start. The list type is
    // spelled out because tool buttons and a combo box share no deducible type.
    for (QWidget* disabled :
         std::initializer_list<QWidget*>{gui_dataInizioBtn, gui_dataFineBtn, gui_stampaFatturaSingola,
                                         gui_cestinaDataInizio, gui_cestinaDataFine, gui_popUpXSL})
        disabled->setEnabled(false);

    // Each call puts its second widget after its first, so the chain must be built from front to
    // back. Tab skips widgets while they are disabled.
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

// Run once only: a repeat would duplicate the combo's choices and call gui_popUpXSL_Change twice
// per change.
void mainWindow::raiseControlOpenEvents() {
    listbox_fatture_Open();
    listbox_fornitori_Open();
    gui_popUpXSL_Open();
}

void mainWindow::gui_popUpXSL_Open() {
    gui_popUpXSL->addItem(QStringLiteral("Ministeriale"));
    gui_popUpXSL->addItem(QStringLiteral("AssoSoftware"));
    // Connected after the items are added, with "Standard" still current at index 0. The new index
    // is dropped, so the handler gets no argument.
    connect(gui_popUpXSL, &QComboBox::currentIndexChanged, this, [this] { gui_popUpXSL_Change(); });
}

void mainWindow::listbox_fatture_Open() {
    listbox_fatture->setHeading(0, QStringLiteral("ID"));
    listbox_fatture->setHeading(1, QStringLiteral("Num. fatt."));
    listbox_fatture->setHeading(2, QStringLiteral("Data fatt."));
    // Widths are named for columns 0 and 1 only.
    listbox_fatture->setColumnWidths(QStringLiteral("30, 140"));
    listbox_fatture->setColumnFitsContents(0);  // an ID is never cut
}

void mainWindow::listbox_fornitori_Open() {
    listbox_fornitori->setHeading(0, QStringLiteral("n\u00b0"));
    listbox_fornitori->setHeading(1, QStringLiteral("Fornitore"));
    listbox_fornitori->setColumnWidths(QStringLiteral("30"));
    listbox_fornitori->setColumnFitsContents(0);  // nor a count
    // Filling comes last, once the headings and column rules are in place.
    ripopolaListBoxFornitori();
}
