#include "viewer/html_viewer.h"

#include <QDesktopServices>
#include <QFile>
#include <QPrintDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>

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

void HTMLViewer::LoadPage(const QString& file) { setUrl(QUrl::fromLocalFile(file)); }

void HTMLViewer::LoadPage(const QString& html, const QString& baseFile) {
    // Each rendering brings its own file; the one before is of no more use.
    if (!m_lastRendered.isEmpty() && m_lastRendered != baseFile)
        QFile::remove(m_lastRendered);
    m_lastRendered = baseFile;

    QSaveFile out(baseFile);
    const QByteArray bytes = html.toUtf8();
    if (out.open(QIODevice::WriteOnly | QIODevice::Unbuffered) && out.write(bytes) == bytes.size() && out.commit())
        setUrl(QUrl::fromLocalFile(baseFile));
    else
        setHtml(QStringLiteral("<p>Non riesco a scrivere la pagina nella cartella temporanea.</p>"));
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

bool HTMLViewer::printTo(std::unique_ptr<QPrinter> printer) {
    if (m_printer)
        return false;
    // Printing runs on after this returns: the printer lives until it is done.
    m_printer = std::move(printer);
    print(m_printer.get());
    return true;
}

void HTMLViewer::_EditClear_Action() {
    // A shown page has nothing to delete.
}
void HTMLViewer::_EditCopy_Action() { triggerPageAction(QWebEnginePage::Copy); }
void HTMLViewer::_EditCut_Action() { triggerPageAction(QWebEnginePage::Cut); }
void HTMLViewer::_EditPaste_Action() { triggerPageAction(QWebEnginePage::Paste); }
void HTMLViewer::_EditSelectAll_Action() { triggerPageAction(QWebEnginePage::SelectAll); }
