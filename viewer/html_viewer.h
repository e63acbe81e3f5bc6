#pragma once

#include <QString>
#include <QWebEngineView>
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

    // Shows the page of a file.
    void LoadPage(const QString& file);
    // Shows an HTML text; its relative references resolve against baseFile,
    // which receives the text (a page that large cannot travel as a string).
    void LoadPage(const QString& html, const QString& baseFile);

    // Prints the page shown, after the print dialog when asked. A print still
    // running refuses a second one.
    void Print(bool showPrintDialog);
    // Prints to a printer already set up; false when a print still runs.
    bool printTo(std::unique_ptr<QPrinter> printer);
    bool isPrinting() const { return m_printer != nullptr; }

    void _EditClear_Action();
    void _EditCopy_Action();
    void _EditCut_Action();
    void _EditPaste_Action();
    void _EditSelectAll_Action();

private:
    QWebEngineProfile* m_profile = nullptr;
    std::unique_ptr<QPrinter> m_printer;
    QString m_lastRendered;
};
