#pragma once

#include <QPageLayout>
#include <QString>
#include <QWebEngineView>
#include <functional>
#include <memory>

class QPrinter;
class QWebEngineProfile;

// The HTML view of the main window. Pages from outside are shown with no
// script, no plug-in and no remote resource; a link clicked in a page opens
// in the default browser instead of replacing the page.
class HTMLViewer : public QWebEngineView {
public:
    explicit HTMLViewer(QWidget* parent = nullptr);
    ~HTMLViewer() override;

    // Shows the page of a file, at its own size.
    void LoadPage(const QString& file);
    // Shows an HTML text; its relative references resolve against baseFile,
    // which receives the text (a page that large cannot travel as a string).
    // A page wider than the view is shown scaled down to the view's width.
    // False, with the reason in error, when baseFile cannot be written: the
    // view then shows what it showed before.
    bool LoadPage(const QString& html, const QString& baseFile, QString* error = nullptr);

    // Prints the page shown, after the print dialog when asked. A print still
    // running refuses a second one.
    void Print(bool showPrintDialog);
    // How the pages reach the printer: a printer that writes a PDF file gets
    // the page's own PDF (text stays text); Paint draws them on the printer
    // whatever it is, as a real printer gets them.
    enum class PrintRoute { Auto, Paint };
    // Prints to a printer already set up; false when a print still runs.
    // printFinished reports the end on either route.
    bool printTo(std::unique_ptr<QPrinter> printer, PrintRoute route = PrintRoute::Auto);
    bool isPrinting() const { return m_printer != nullptr; }

    void _EditClear_Action();
    void _EditCopy_Action();
    void _EditCut_Action();
    void _EditPaste_Action();
    void _EditSelectAll_Action();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Sets the zoom so that the page's narrowest layout fits the view's width.
    void fitToWidth();
    // The zoom the page's measures (see fitToWidth) call for in the view's present size.
    void applyFit(const QVariantList& measures);
    // Runs a script beside the page's own (which are off) and hands its result on.
    void runScript(const QString& script, const std::function<void(const QVariant&)>& then);

    QWebEngineProfile* m_profile = nullptr;
    std::unique_ptr<QPrinter> m_printer;
    QString m_lastRendered;
    bool m_fitsWidth = false;
    // The measurement running, if any, and whether the view was resized since it began.
    bool m_fitRunning = false;
    bool m_fitAgain = false;
    // Counts the pages loaded: the answer of a measurement begun before a
    // page finished loading is of no use.
    quint64 m_fitRun = 0;
};
