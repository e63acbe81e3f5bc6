#pragma once

#include <QDate>
#include <QList>
#include <QMainWindow>
#include <QString>
#include <functional>
#include <optional>

#include "viewer/invoice_display.h"

class Anchors;
class HTMLViewer;
class Listbox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QToolButton;
class SearchPicture;

// The main window: suppliers on the left, one supplier's invoices in the
// middle, the invoice or the manual on the right.
class mainWindow : public QMainWindow, public InvoiceDisplay {
public:
    mainWindow();
    ~mainWindow() override;

    HTMLViewer* HTMLVisore;
    QLabel* label_nomefile;
    QLabel* gui_filename;
    QLabel* label_tipofile;
    QLabel* gui_filetype;
    QLineEdit* gui_ricercaFornitori;
    QToolButton* gui_dataInizioBtn;
    QToolButton* gui_dataFineBtn;
    Listbox* listbox_fatture;
    Listbox* listbox_fornitori;
    SearchPicture* Canvas1;
    QToolButton* gui_stampaFatturaSingola;
    QToolButton* gui_caricaftt;
    QLabel* label_listaFatture;
    QFrame* Separator1;
    QLabel* label_listaFatture1;
    QLabel* gui_dataInizio;
    QToolButton* gui_cestinaDataInizio;
    QToolButton* gui_cestinaDataFine;
    QLabel* gui_dataFine;
    QComboBox* gui_popUpXSL;

    void Event_Open();
    void Event_Close();
    // The Open events of the controls that handle one, as created.
    void raiseControlOpenEvents();

    void mostraManuale() override;
    void CaricaSingolaFatturaConFolderitem(const std::optional<QString>& file);
    void ripopolaListBoxFornitori();
    // Back to no supplier chosen, as after the opening: the invoice list, its
    // supplier and the date labels empty, the six date controls disabled. A
    // rebuilt archive gives its rows new IDs, so old rows must not stay.
    void clearInvoiceList();

    // What loading an invoice needs of the window.
    void setFileLabels(const QString& name, const QString& extension) override;
    QString fileTypeLabel() const override;
    void clearFileLabels() override;
    void mostraBox(const QString& cosa, const QString& dove, const QString& spiega, qint32 tipo) override;

    void gui_popUpXSL_Open();
    void gui_popUpXSL_Change();
    void gui_stampaFatturaSingola_Action();
    void gui_caricaftt_Action();
    void listbox_fatture_Open();
    void listbox_fornitori_Open();
    bool listbox_fornitori_CellClick(int row, int column, int x, int y);
    bool listbox_fatture_CellClick(int row, int column, int x, int y);
    void gui_cestinaDataInizio_Action();
    void gui_cestinaDataFine_Action();
    void gui_dataInizioBtn_Action();
    void gui_dataFineBtn_Action();
    // App.queryConDate: the supplier's invoices refilled by the two date labels.
    void queryConDate();
    bool gui_ricercaFornitori_KeyDown(int key);

    // The open window, or none; unlike the accessor, never creates one.
    static mainWindow* existing();

    // The open-invoice dialog; tests put their own chooser in its place.
    using FileChooser =
        std::function<std::optional<QString>(const QString& title, const QString& folder, const QString& filter)>;
    static void setFileChooser(FileChooser chooser);
    static std::optional<QString> chooseFile(const QString& title, const QString& folder, const QString& filter);

    // "La Bruvallina - versione 1.1 del 2/10/2019"
    static QString titleFor(int major, int minor, const QDate& built);

    // Design size of the window's content, in points.
    static constexpr int kDesignWidth = 1366;
    static constexpr int kDesignHeight = 550;
    static constexpr int kMinimumWidth = 1358;
    static constexpr int kMinimumHeight = 550;
    // The panel that holds the controls at their design places.
    QWidget* content() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createControls();
    // The lists act on the row under the pointer when their handler runs.
    static int rowUnderPointer(const Listbox* list);
    // The two date labels with their calendar and clear buttons.
    QList<QWidget*> dateControls() const;
    QWidget* m_content = nullptr;
    // Name and extension of the invoice the view shows; empty with the manual.
    QString m_shownName;
    QString m_shownType;

    Anchors* m_anchors = nullptr;
};

// The open-invoice command of the File menu and of the load button.
void apriFattura(class mainWindow& window);

// The accessor: the open main window, or a new one (its Open events run).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"  // the accessor is named after its class
class mainWindow& mainWindow();
#pragma GCC diagnostic pop
