#include <QDesktopServices>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

#include "shell/app.h"
#include "support/test_main.h"
#include "support/url_sink.h"
#include "support/view_text.h"
#include "viewer/html_viewer.h"

namespace {

QString page(const QString& body) {
    return QStringLiteral("<html><head><meta charset=\"utf-8\"></head><body style=\"margin:0\">%1</body></html>")
        .arg(body);
}

}  // namespace

// Pages come from outside: they run no script and reach no network.
class TestHtmlView : public QObject {
    Q_OBJECT

private slots:
    void aPageReachesNoServer() {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        int connections = 0;
        connect(&server, &QTcpServer::newConnection, this, [&] {
            ++connections;
            delete server.nextPendingConnection();
        });
        const QString address = QStringLiteral("http://127.0.0.1:%1/").arg(server.serverPort());

        HTMLViewer view;
        view.resize(600, 400);
        view.show();
        view.LoadPage(
            page(QStringLiteral("<p>fattura</p><img src=\"%1logo.png\"><link rel=\"stylesheet\" href=\"%1s.css\">"
                                "<iframe src=\"%1frame\"></iframe><script src=\"%1x.js\"></script>")
                     .arg(address)),
            App().temporaryFolder() + QStringLiteral("/remoto.html"));
        QVERIFY(waitForLoad(&view));
        QTest::qWait(500);
        QCOMPARE(connections, 0);
        QVERIFY(viewText(&view).contains(QStringLiteral("fattura")));
    }

    void scriptsDoNotRun() {
        HTMLViewer view;
        view.show();
        view.LoadPage(page(QStringLiteral(
                          "<p id=\"p\">prima</p><script>document.getElementById('p').textContent='dopo';</script>")),
                      App().temporaryFolder() + QStringLiteral("/script.html"));
        QVERIFY(waitForLoad(&view));
        const QString text = viewText(&view);
        QVERIFY(text.contains(QStringLiteral("prima")));
        QVERIFY(!text.contains(QStringLiteral("dopo")));
    }

    void aClickedLinkOpensInTheBrowser() {
        UrlSink sink;
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &sink, "open");
        HTMLViewer view;
        view.resize(400, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const QString file = App().temporaryFolder() + QStringLiteral("/link.html");
        view.LoadPage(page(QStringLiteral("<a href=\"https://www.fatturapa.gov.it/\" style=\"display:block;width:100%;"
                                          "height:300px\">sito</a>")),
                      file);
        QVERIFY(waitForLoad(&view));
        QWidget* surface = view.focusProxy() ? view.focusProxy() : &view;
        QTest::qWait(300);  // the page's first frame
        QTest::mouseMove(surface, QPoint(200, 150));
        QTest::mousePress(surface, Qt::LeftButton, {}, QPoint(200, 150));
        QTest::qWait(50);
        QTest::mouseRelease(surface, Qt::LeftButton, {}, QPoint(200, 150));
        QTRY_COMPARE_WITH_TIMEOUT(sink.opened.size(), 1, 10000);
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QCOMPARE(sink.opened.first(), QUrl(QStringLiteral("https://www.fatturapa.gov.it/")));
        QCOMPARE(view.url(), QUrl::fromLocalFile(file));  // the page stays
    }

    void eachRenderingReplacesTheFileBeforeIt() {
        HTMLViewer view;
        const QString first = App().temporaryFolder() + QStringLiteral("/uno.html");
        const QString second = App().temporaryFolder() + QStringLiteral("/due.html");
        view.LoadPage(page(QStringLiteral("uno")), first);
        QVERIFY(waitForLoad(&view));
        view.LoadPage(page(QStringLiteral("due")), second);
        QVERIFY(waitForLoad(&view));
        QVERIFY(!QFile::exists(first));
        QVERIFY(QFile::exists(second));
    }
};

BRUVALLINA_TEST_MAIN(TestHtmlView)
#include "test_html_view.moc"
