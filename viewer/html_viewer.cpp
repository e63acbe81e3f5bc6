#include "viewer/html_viewer.h"

#include <QDesktopServices>
#include <QFile>
#include <QPageRanges>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <algorithm>
#include <cmath>
#include <utility>

#include "shell/menu_bar.h"

namespace {

// Local pages (the manual, a rendered invoice) may load local files and
// inline data only: an invoice must not reach out to the network.
class LocalOnly : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    void interceptRequest(QWebEngineUrlRequestInfo& info) override {
        const QString scheme = info.requestUrl().scheme();
        if (scheme != u"file" && scheme != u"data" && scheme != u"about")
            info.block(true);
    }
};

class Page : public QWebEnginePage {
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override {
        if (type == NavigationTypeLinkClicked) {
            if (url.scheme() == u"http" || url.scheme() == u"https" || url.scheme() == u"mailto")
                QDesktopServices::openUrl(url);
            // Anchors within the page still move it.
            return url.matches(this->url(), QUrl::RemoveFragment) && url.hasFragment();
        }
        return isMainFrame ? url.isLocalFile() || url.scheme() == u"about" : true;
    }
};

// The width, in CSS pixels, of the page's narrowest layout: what the page
// needs before anything runs off its right edge. Measured without a paint in
// between, so the page never shows the trial layout.
const QString kNarrowest = QStringLiteral(
    "function narrowest() {"
    "  var root = document.documentElement;"
    "  var width = root.style.getPropertyValue('width'), priority = root.style.getPropertyPriority('width');"
    "  root.style.setProperty('width', 'min-content', 'important');"
    "  var needed = root.getBoundingClientRect().width;"
    "  if (width) root.style.setProperty('width', width, priority); else root.style.removeProperty('width');"
    "  return needed;"
    "}");

// What fitting the page to the view needs: its narrowest width, its height
// and the width of a scroll bar, all in CSS pixels at the present zoom.
const QString kFitMeasures =
    QStringLiteral(
        "(function () {"
        "  %1"
        "  if (!document.body) return null;"
        "  var probe = document.createElement('div');"
        "  probe.style.cssText = 'position:absolute;left:0;top:0;width:100px;height:100px;overflow:scroll;"
        "visibility:hidden';"
        "  document.body.appendChild(probe);"
        "  var bar = probe.offsetWidth - probe.clientWidth;"
        "  probe.remove();"
        "  return [narrowest(), document.documentElement.scrollHeight, bar];"
        "})()")
        .arg(kNarrowest);

// A print style that puts the side margins into the page and scales the page
// down to the width left between them (arguments in points: the margins and
// the paper's width).
const QString kPrintStyle = QStringLiteral(
    "(function (left, right, paper) {"
    "  %1"
    "  var root = document.documentElement;"
    "  var zoom = Math.floor((paper - left - right) * 96 / 72 / narrowest() * 1000) / 1000;"
    "  zoom = Math.max(0.1, Math.min(1, zoom));"
    "  var style = document.getElementById('bruvallina-print');"
    "  if (!style) {"
    "    style = document.createElement('style');"
    "    style.id = 'bruvallina-print';"
    "    style.media = 'print';"
    "    (document.head || root).appendChild(style);"
    "  }"
    "  style.textContent = 'html { padding-left: ' + left + 'pt !important; padding-right: ' + right +"
    "    'pt !important; } body { zoom: ' + zoom + ' !important; }';"
    "  return zoom;"
    "})(%2, %3, %4)");

// The layout handed to the web engine for printing: the printer's paper,
// orientation and top and bottom margins, no side margins (the print style
// keeps them). With side margins Qt paints each page magnified to the paper's
// width, which cuts the right columns and the foot of every page.
// The printer's margins in points; a printer set to the whole sheet has none.
QMarginsF marginsOf(const QPageLayout& wanted) {
    return wanted.mode() == QPageLayout::FullPageMode ? QMarginsF() : wanted.margins(QPageLayout::Point);
}

QPageLayout printLayout(const QPageLayout& wanted) {
    QPageLayout layout = wanted;
    layout.setUnits(QPageLayout::Point);
    layout.setMode(QPageLayout::StandardMode);
    layout.setMinimumMargins(QMarginsF());
    const QMarginsF margins = marginsOf(wanted);
    layout.setMargins(QMarginsF(0, margins.top(), 0, margins.bottom()));
    return layout;
}

}  // namespace

HTMLViewer::HTMLViewer(QWidget* parent) : QWebEngineView(parent) {
    // A private profile in memory: nothing of an invoice is cached on disk.
    m_profile = new QWebEngineProfile(this);
    m_profile->setUrlRequestInterceptor(new LocalOnly(m_profile));
    m_profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    m_profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    auto* page = new Page(m_profile, this);
    QWebEngineSettings* settings = page->settings();
    settings->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebEngineSettings::AutoLoadIconsForPage, false);
    setPage(page);
    setContextMenuPolicy(Qt::NoContextMenu);

    connect(this, &QWebEngineView::printFinished, this, [this](bool) { m_printer.reset(); });
    // A file written by the page's own PDF output ends as a print does.
    connect(page, &QWebEnginePage::pdfPrintingFinished, this,
            [this](const QString&, bool success) { emit printFinished(success); });
    connect(this, &QWebEngineView::loadFinished, this, [this] {
        // A measurement begun while the page loaded may never answer: the
        // finished page is measured afresh.
        ++m_fitRun;
        m_fitRunning = m_fitAgain = false;
        if (m_fitsWidth)
            fitToWidth();
    });
    MainMenuBar().bindToControl(this, QStringLiteral("EditClear"), [this] { _EditClear_Action(); });
    MainMenuBar().bindToControl(this, QStringLiteral("EditCopy"), [this] { _EditCopy_Action(); });
    MainMenuBar().bindToControl(this, QStringLiteral("EditCut"), [this] { _EditCut_Action(); });
    MainMenuBar().bindToControl(this, QStringLiteral("EditPaste"), [this] { _EditPaste_Action(); });
    MainMenuBar().bindToControl(this, QStringLiteral("EditSelectAll"), [this] { _EditSelectAll_Action(); });
}

HTMLViewer::~HTMLViewer() {
    // The page must go before the profile it uses.
    delete page();
}

void HTMLViewer::LoadPage(const QString& file) {
    // The manual is written for the view's width: always at its own size.
    m_fitsWidth = false;
    setZoomFactor(1.0);
    setUrl(QUrl::fromLocalFile(file));
}

bool HTMLViewer::LoadPage(const QString& html, const QString& baseFile, QString* error) {
    // Each rendering brings its own file; the one before is of no more use.
    if (!m_lastRendered.isEmpty() && m_lastRendered != baseFile)
        QFile::remove(m_lastRendered);
    m_lastRendered = baseFile;

    QSaveFile out(baseFile);
    const QByteArray bytes = html.toUtf8();
    if (baseFile.isEmpty() || !out.open(QIODevice::WriteOnly | QIODevice::Unbuffered) ||
        out.write(bytes) != bytes.size() || !out.commit()) {
        // Showing the page some other way is no way out: a text this large
        // cannot travel as a string, and the caller must know it is not shown.
        if (error)
            *error = baseFile.isEmpty() ? QStringLiteral("nessuna cartella temporanea disponibile") : out.errorString();
        return false;
    }
    // Until the new page has been measured it keeps the zoom of the one before.
    m_fitsWidth = true;
    setUrl(QUrl::fromLocalFile(baseFile));
    return true;
}

void HTMLViewer::resizeEvent(QResizeEvent* event) {
    QWebEngineView::resizeEvent(event);
    if (m_fitsWidth)
        fitToWidth();
}

void HTMLViewer::runScript(const QString& script, const std::function<void(const QVariant&)>& then) {
    // The view may be gone when the answer comes.
    QPointer<HTMLViewer> self(this);
    page()->runJavaScript(script, QWebEngineScript::ApplicationWorld, [self, then](const QVariant& result) {
        if (self)
            then(result);
    });
}

void HTMLViewer::fitToWidth() {
    // Each measurement forces the page's layout twice, and dragging a window's
    // edge resizes it many times a second: one measurement at a time, and one
    // more after it for the resizes that came while it ran.
    if (m_fitRunning) {
        m_fitAgain = true;
        return;
    }
    m_fitRunning = true;
    runScript(kFitMeasures, [this, run = m_fitRun](const QVariant& result) {
        if (run != m_fitRun)
            return;  // of a page before
        m_fitRunning = false;
        applyFit(result.toList());
        if (std::exchange(m_fitAgain, false) && m_fitsWidth)
            fitToWidth();
    });
}

void HTMLViewer::applyFit(const QVariantList& measures) {
    if (!m_fitsWidth || measures.size() != 3)
        return;
    const double needed = measures.at(0).toDouble();
    const double height = measures.at(1).toDouble();
    const double bar = measures.at(2).toDouble() * zoomFactor();  // scroll bars do not zoom
    if (needed <= 0 || width() <= 0)
        return;
    double zoom = std::min(1.0, width() / needed);
    if (height * zoom > this->height())  // a vertical scroll bar takes its share
        zoom = std::min(1.0, (width() - bar) / needed);
    zoom = std::max(0.25, std::floor(zoom * 1000) / 1000);
    if (std::abs(zoom - zoomFactor()) > 0.0005)
        setZoomFactor(zoom);
}

void HTMLViewer::Print(bool showPrintDialog) {
    if (m_printer)
        return;
    auto printer = std::make_unique<QPrinter>(QPrinter::ScreenResolution);
    printer->setResolution(300);
    if (showPrintDialog) {
        QPrintDialog dialog(printer.get(), window());
        if (dialog.exec() != QDialog::Accepted)
            return;
    }
    printTo(std::move(printer));
}

bool HTMLViewer::printTo(std::unique_ptr<QPrinter> printer, PrintRoute route) {
    if (m_printer)
        return false;
    // Printing runs on after this returns: the printer lives until it is done.
    m_printer = std::move(printer);
    const QPageLayout wanted = m_printer->pageLayout();
    const QPageLayout layout = printLayout(wanted);
    const QMarginsF sides = marginsOf(wanted);
    const QString style = kPrintStyle.arg(kNarrowest)
                              .arg(sides.left())
                              .arg(sides.right())
                              .arg(wanted.fullRect(QPageLayout::Point).width());
    const bool pdfFile = route == PrintRoute::Auto && m_printer->outputFormat() == QPrinter::PdfFormat &&
                         !m_printer->outputFileName().isEmpty();
    runScript(style, [this, layout, pdfFile](const QVariant&) {
        if (pdfFile) {
            page()->printToPdf(m_printer->outputFileName(), layout, m_printer->pageRanges());
            return;
        }
        // A printer that cannot take the narrower margins prints the whole
        // sheet: the page then brings its side margins alone.
        if (!m_printer->setPageLayout(layout))
            m_printer->setFullPage(true);
        print(m_printer.get());
    });
    return true;
}

void HTMLViewer::_EditClear_Action() {
    // A shown page has nothing to delete.
}
void HTMLViewer::_EditCopy_Action() { triggerPageAction(QWebEnginePage::Copy); }
void HTMLViewer::_EditCut_Action() { triggerPageAction(QWebEnginePage::Cut); }
void HTMLViewer::_EditPaste_Action() { triggerPageAction(QWebEnginePage::Paste); }
void HTMLViewer::_EditSelectAll_Action() { triggerPageAction(QWebEnginePage::SelectAll); }
