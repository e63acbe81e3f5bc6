#include <QDesktopServices>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUrl>

#include "shell/app.h"
#include "shell/core/paths.h"
#include "support/test_main.h"
#include "support/url_sink.h"
#include "support/view_text.h"
#include "viewer/decoding/xml.h"
#include "viewer/html_viewer.h"

namespace {

QString page(const QString& body) {
    return QStringLiteral("<html><head><meta charset=\"utf-8\"></head><body style=\"margin:0\">%1</body></html>")
        .arg(body);
}

// A plain invoice with a two-line body, rendered by a stylesheet.
QString invoicePage(const QByteArray& stylesheet) {
    XmlDocument doc;
    doc.LoadXmlFile(QStringLiteral(BRUVALLINA_FIXTURES "/viewer/fattura_due_righe.xml"));
    return doc.Transform(stylesheet);
}

// Right edges in the page's own pixels: of the rightmost cell that holds a
// number, of the rightmost element of any kind, and of what the view shows.
struct RightEdges {
    double number = 0;
    double any = 0;
    double visible = 0;
};
RightEdges rightEdges(HTMLViewer* view) {
    const QVariantList edges =
        evaluate(view, QStringLiteral("(function () {"
                                      "  var number = 0, any = 0;"
                                      "  document.body.querySelectorAll('*').forEach(function (element) {"
                                      "    var right = element.getBoundingClientRect().right;"
                                      "    any = Math.max(any, right);"
                                      "    if (/^-?\\d+([.,]\\d+)+$/.test(element.textContent.trim()))"
                                      "      number = Math.max(number, right);"
                                      "  });"
                                      "  return [number, any, document.documentElement.clientWidth];"
                                      "})()"))
            .toList();
    return edges.size() == 3 ? RightEdges{edges.at(0).toDouble(), edges.at(1).toDouble(), edges.at(2).toDouble()}
                             : RightEdges{};
}

// Runs a program of poppler-utils on a PDF file and gives what it writes.
QByteArray poppler(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        qWarning() << program << "failed:" << process.readAllStandardError();
    return process.readAllStandardOutput();
}

// Columns of a rendered page, one point a pixel: is there ink in any of
// them? Dark ink is what must never be cut (text, rules); a light shade
// (a box's border or shadow) still shows where the page reaches.
constexpr int kDark = 200, kAnyShade = 250;
bool inkIn(const QImage& image, int fromColumn, int toColumn, int below = kDark) {
    for (int x = std::max(0, fromColumn); x <= std::min(image.width() - 1, toColumn); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (qGray(image.pixel(x, y)) < below)
                return true;
    return false;
}
int rightmostInk(const QImage& image, int below = kDark) {
    for (int x = image.width() - 1; x >= 0; --x)
        if (inkIn(image, x, x, below))
            return x;
    return -1;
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

    void wideInvoicesFitTheViewsWidth_data() {
        QTest::addColumn<QByteArray>("stylesheet");
        QTest::addColumn<int>("width");
        QTest::newRow("Standard, the design's width") << App::kFoglioDiStileXSL_originaleTivendo() << 767;
        QTest::newRow("AssoSoftware, the design's width") << App::kFoglioDiStileXSL_assoSoftware() << 767;
        QTest::newRow("Ministeriale, the design's width") << App::kFoglioDiStileXSL_ministeriale() << 767;
        QTest::newRow("Ministeriale, narrower") << App::kFoglioDiStileXSL_ministeriale() << 480;
    }
    void wideInvoicesFitTheViewsWidth() {
        QFETCH(QByteArray, stylesheet);
        QFETCH(int, width);
        HTMLViewer view;
        view.resize(width, 466);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.LoadPage(invoicePage(stylesheet), App().temporaryFolder() + QStringLiteral("/larga.html"));
        QVERIFY(waitForLoad(&view));
        QTRY_VERIFY_WITH_TIMEOUT(view.zoomFactor() < 1.0, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(rightEdges(&view).number > 0, 10000);
        const RightEdges edges = rightEdges(&view);
        QVERIFY2(edges.number <= edges.visible && edges.any <= edges.visible,
                 qPrintable(QStringLiteral("%1, %2 > %3").arg(edges.number).arg(edges.any).arg(edges.visible)));
        QVERIFY(edges.any > edges.visible * 0.95);  // scaled to the width, not below it

        // Wider than the page: its own size again, never above it.
        view.resize(1400, 466);
        QTRY_COMPARE_WITH_TIMEOUT(view.zoomFactor(), 1.0, 10000);
        QTest::qWait(200);
        QCOMPARE(view.zoomFactor(), 1.0);
        // Narrower again: scaled again.
        view.resize(width - 60, 466);
        QTRY_VERIFY_WITH_TIMEOUT(view.zoomFactor() < 1.0, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(rightEdges(&view).any <= rightEdges(&view).visible, 10000);

        // The manual keeps its own size, in any width.
        view.LoadPage(Paths::resource(QStringLiteral("Manuale/index.htm")));
        QVERIFY(waitForLoad(&view));
        view.resize(400, 466);
        QTest::qWait(300);
        QCOMPARE(view.zoomFactor(), 1.0);
    }

    // Dragging a window's edge resizes the view many times while a measurement
    // runs: the page ends fitted to the last width, as a single resize to it
    // leaves it.
    void manyResizesEndAtTheZoomOfOne_data() {
        QTest::addColumn<QList<int>>("widths");  // in turn; the view keeps the last
        QList<int> narrowing, widening, toAndFro;
        for (int width = 1400; width >= 600; width -= 20)
            narrowing << width;
        for (int width = 480; width <= 1400; width += 20)
            widening << width;
        for (int turn = 0; turn < 10; ++turn)
            toAndFro << 500 << 1200 << 640 << 900;
        toAndFro << 700;
        QTest::newRow("narrowing") << narrowing;
        QTest::newRow("widening") << widening;
        QTest::newRow("to and fro") << toAndFro;
    }
    void manyResizesEndAtTheZoomOfOne() {
        QFETCH(QList<int>, widths);
        const QString html = invoicePage(App::kFoglioDiStileXSL_originaleTivendo());
        const auto shown = [&html](HTMLViewer& view, int width, const QString& name) {
            view.resize(width, 466);
            view.show();
            view.LoadPage(html, App().temporaryFolder() + name);
            return QTest::qWaitForWindowExposed(&view) && waitForLoad(&view);
        };
        // Fitted to the view's width: nothing past its right edge, and the page
        // scaled down no further than that needs.
        const auto fitted = [](HTMLViewer& view) {
            const RightEdges edges = rightEdges(&view);
            return edges.any > 0 && edges.any <= edges.visible &&
                   (view.zoomFactor() == 1.0 || edges.any > edges.visible * 0.95);
        };
        // One resize: the view is made at the last width.
        HTMLViewer once;
        QVERIFY(shown(once, widths.last(), QStringLiteral("/una.html")));
        QTRY_VERIFY_WITH_TIMEOUT(fitted(once), 10000);

        HTMLViewer dragged;
        QVERIFY(shown(dragged, widths.first(), QStringLiteral("/trascinata.html")));
        QTRY_VERIFY_WITH_TIMEOUT(fitted(dragged), 10000);
        for (qsizetype i = 0; i < widths.size(); ++i) {
            dragged.resize(widths.at(i), 466);
            if (i % 4 == 0)  // now and then an answer comes between two resizes
                QCoreApplication::processEvents();
        }
        QTRY_VERIFY_WITH_TIMEOUT(fitted(dragged), 10000);
        QTest::qWait(300);  // no answer still to come undoes it
        QVERIFY(fitted(dragged));
        // Text is measured a little differently at each zoom, so a page fitted
        // from another zoom may land a step or two away; never further.
        QVERIFY2(std::abs(dragged.zoomFactor() - once.zoomFactor()) <= 0.01,
                 qPrintable(QStringLiteral("%1 against %2").arg(dragged.zoomFactor()).arg(once.zoomFactor())));
    }

    void printedPagesKeepEveryColumn_data() {
        QTest::addColumn<QByteArray>("stylesheet");
        QTest::addColumn<int>("paper");      // QPageSize::PageSizeId
        QTest::addColumn<double>("margin");  // millimetres, every side
        QTest::addColumn<bool>("pdfFile");   // the route a PDF file takes, or a printer's
        QTest::addColumn<QString>("total");
        const int a4 = QPageSize::A4, letter = QPageSize::Letter;
        QTest::newRow("A4, PDF file") << App::kFoglioDiStileXSL_originaleTivendo() << a4 << 10.0 << true << "54,90";
        QTest::newRow("Letter, PDF file")
            << App::kFoglioDiStileXSL_originaleTivendo() << letter << 6.35 << true << "54,90";
        QTest::newRow("A4, wide margins, PDF file")
            << App::kFoglioDiStileXSL_assoSoftware() << a4 << 25.0 << true << "54,90";
        QTest::newRow("A4, Ministeriale, PDF file")
            << App::kFoglioDiStileXSL_ministeriale() << a4 << 10.0 << true << "54.90";
        QTest::newRow("A4, printer") << App::kFoglioDiStileXSL_originaleTivendo() << a4 << 10.0 << false << "";
        QTest::newRow("Letter, printer") << App::kFoglioDiStileXSL_originaleTivendo() << letter << 6.35 << false << "";
        QTest::newRow("A4, Ministeriale, printer")
            << App::kFoglioDiStileXSL_ministeriale() << a4 << 10.0 << false << "";
    }
    void printedPagesKeepEveryColumn() {
        QFETCH(QByteArray, stylesheet);
        QFETCH(int, paper);
        QFETCH(double, margin);
        QFETCH(bool, pdfFile);
        QFETCH(QString, total);
        HTMLViewer view;
        view.resize(767, 466);
        view.show();
        view.LoadPage(invoicePage(stylesheet), App().temporaryFolder() + QStringLiteral("/stampa.html"));
        QVERIFY(waitForLoad(&view));

        const QTemporaryDir output(App().temporaryFolder() + QStringLiteral("/stampa-XXXXXX"));
        const QString pdf = output.filePath(QStringLiteral("stampa.pdf"));
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
        const QPageLayout layout(QPageSize(QPageSize::PageSizeId(paper)), QPageLayout::Portrait,
                                 QMarginsF(margin, margin, margin, margin), QPageLayout::Millimeter);
        QVERIFY(printer->setPageLayout(layout));
        QSignalSpy finished(&view, &QWebEngineView::printFinished);
        QVERIFY(
            view.printTo(std::move(printer), pdfFile ? HTMLViewer::PrintRoute::Auto : HTMLViewer::PrintRoute::Paint));
        QVERIFY(finished.wait(30000));
        QVERIFY(finished.first().at(0).toBool());

        // Every page at one point a pixel.
        const QString pages = pdf + QStringLiteral("-page");
        poppler(QStringLiteral("pdftoppm"),
                {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("72"), pdf, pages});
        const QRect printable = layout.paintRectPoints();
        int rightmost = -1;
        for (int number = 1; QFile::exists(pages + QStringLiteral("-%1.png").arg(number)); ++number) {
            const QImage image(pages + QStringLiteral("-%1.png").arg(number));
            QCOMPARE(image.size(), layout.fullRectPoints().size());
            // Nothing runs into the printable area's edges (where the printer cuts), nor past them.
            QVERIFY(!inkIn(image, 0, printable.left() - 1));
            QVERIFY2(!inkIn(image, printable.right() - 1, image.width() - 1),
                     qPrintable(QStringLiteral("page %1: ink at column %2 of %3")
                                    .arg(number)
                                    .arg(rightmostInk(image))
                                    .arg(printable.right())));
            rightmost = std::max(rightmost, rightmostInk(image, kAnyShade));
        }
        // The pages fill the width between the margins.
        QVERIFY2(rightmost > printable.right() - printable.width() / 20, qPrintable(QString::number(rightmost)));

        if (pdfFile) {
            // Text stays text: the printable area's text holds the supplier, a line's amount and the total.
            const QString text = QString::fromUtf8(
                poppler(QStringLiteral("pdftotext"),
                        {QStringLiteral("-x"), QString::number(printable.left()), QStringLiteral("-y"),
                         QStringLiteral("0"), QStringLiteral("-W"), QString::number(printable.width()),
                         QStringLiteral("-H"), QString::number(layout.fullRectPoints().height()),
                         QStringLiteral("-layout"), pdf, QStringLiteral("-")}));
            QVERIFY2(text.contains(QStringLiteral("Cartoleria Lombardi S.n.c.")), qPrintable(text));
            QVERIFY2(text.contains(total), qPrintable(text));
            QVERIFY(text.contains(QStringLiteral("32,50")) || text.contains(QStringLiteral("32.50")));
        }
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
