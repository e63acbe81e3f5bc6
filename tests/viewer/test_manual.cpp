/*
 * Checks the manual's HTML file in two ways: as an XML document queried with XPath, and as a page
 * loaded into a viewer widget. manualRoot() parses the file and values() reads node texts from it;
 * the slots then look for things the page must not contain, for links and pictures that resolve,
 * and for the caption of each File and Edit menu command. The last slot checks the page's width
 * once it is laid out.
 */
#include <QAction>
#include <QImage>
#include <QSet>
#include <QWebEnginePage>

#include "shell/app.h"
#include "shell/core/paths.h"
#include "shell/menu_bar.h"
#include "support/test_main.h"
#include "support/view_text.h"
#include "viewer/decoding/xml.h"
#include "viewer/html_viewer.h"

namespace {

QString manualFile() { return Paths::resource(QStringLiteral("Manuale/index.htm")); }

// The static document is parsed on the first call, and later slots query the same tree. A file
// that cannot be parsed throws XmlException, which isWellFormedUtf8 turns into a readable failure.
XmlNode manualRoot() {
    static XmlDocument doc;
    if (!doc.isLoaded())
        doc.LoadXmlFile(manualFile());
    return doc.DocumentElement();
}

// No match gives an empty list, so callers that expect one node use value(0), which is then an
// empty string.
QStringList values(const QString& xpath) {
    QStringList out;
    const XmlNodeList nodes = manualRoot().Xql(xpath);
    for (int i = 0; i < nodes.Length(); ++i)
        out << nodes.Item(i).Value();
    return out;
}

}  // namespace

// The manual is shown in the program's own view, with no script and no
// network, and printed from it: it has to stand on its own.
class TestManual : public QObject {
    Q_OBJECT

private slots:
    void isWellFormedUtf8() {
        // Kept well-formed so that a broken tag shows here, not as a garbled page.
        try {
            manualRoot();
        } catch (const XmlException& e) {
            QFAIL(qPrintable(e.Message()));
        }
        QCOMPARE(values(QStringLiteral("/html/head/meta/@charset")), QStringList{QStringLiteral("utf-8")});
        QVERIFY(!values(QStringLiteral("/html/head/title")).value(0).isEmpty());
    }

    void reachesNothingOutside_data() {
        QTest::addColumn<QString>("xpath");
        QTest::newRow("scripts") << QStringLiteral("//script | //noscript");
        QTest::newRow("linked files") << QStringLiteral("//link | //base | //iframe | //frame | //object | //embed");
        QTest::newRow("forms") << QStringLiteral("//form | //*[@action] | //*[@formaction]");
        QTest::newRow("pictures not inline") << QStringLiteral("//*[@src][not(starts-with(@src, 'data:image/'))]");
        QTest::newRow("picture sets") << QStringLiteral("//*[@srcset] | //*[@poster] | //*[@data]");
        QTest::newRow("links out of the page") << QStringLiteral("//*[@href][not(starts-with(@href, '#'))]");
        QTest::newRow("style sheet imports")
            << QStringLiteral("//style[contains(., '@import') or contains(., 'url(')] | //*[contains(@style, 'url(')]");
        // Matches an attribute on any element whose name begins with on, such as onclick.
        QTest::newRow("event handlers") << QStringLiteral("//*[@*[starts-with(name(), 'on')]]");
    }
    void reachesNothingOutside() {
        QFETCH(QString, xpath);
        QCOMPARE(manualRoot().Xql(xpath).Length(), 0);
    }

    void anchorsAndPicturesResolve() {
        const QStringList ids = values(QStringLiteral("//@id"));
        // A set drops duplicates, so equal sizes mean that no id is used twice.
        QCOMPARE(QSet<QString>(ids.begin(), ids.end()).size(), ids.size());
        const QStringList targets = values(QStringLiteral("//@href"));
        QVERIFY(!targets.isEmpty());
        // mid(1) drops the leading #: the link #intro needs an element with the id intro.
        for (const QString& href : targets)
            QVERIFY2(ids.contains(href.mid(1)), qPrintable(href));

        for (const QString& src : values(QStringLiteral("//@src"))) {
            // In data:image/png;base64,AAAA the part before the comma must end in ;base64, and the
            // part after it is decoded and loaded as a picture.
            const qsizetype comma = src.indexOf(u',');
            QVERIFY(src.left(comma).endsWith(QStringLiteral(";base64")));
            QImage picture;
            QVERIFY2(picture.loadFromData(QByteArray::fromBase64(src.mid(comma + 1).toLatin1())),
                     qPrintable(src.left(40)));
        }
    }

    void namesEveryMenuCommandAsShown_data() {
        // Captions lose the & that marks the shortcut key, so &Copia is looked for as Copia.
        QTest::addColumn<QString>("caption");
        for (const QString& menu : {QStringLiteral("FileMenu"), QStringLiteral("EditMenu")})
            for (QAction* item : MainMenuBar().itemsOf(menu))
                if (!item->isSeparator())
                    QTest::newRow(qPrintable(item->objectName())) << QString(item->text()).remove(u'&');
    }
    void namesEveryMenuCommandAsShown() {
        QFETCH(QString, caption);
        QVERIFY2(values(QStringLiteral("/html/body")).value(0).contains(caption), qPrintable(caption));
    }

    void fitsTheViewWidth() {
        // The view keeps its design width whatever the window's size.
        HTMLViewer view;
        view.resize(767, 466);
        view.show();
        QSignalSpy finished(&view, &QWebEngineView::loadFinished);
        view.LoadPage(manualFile());
        QVERIFY(finished.wait(20000));
        QCOMPARE(finished.first().first().toBool(), true);
        QVERIFY(viewText(&view).contains(QStringLiteral("Le firme digitali non vengono verificate")));
        // The laid-out size may be reported after loadFinished. Waiting for a height beyond the
        // view's 466 makes sure that the width compared next is that of the real page.
        QTRY_VERIFY_WITH_TIMEOUT(view.page()->contentsSize().height() > view.height(), 10000);
        QVERIFY2(view.page()->contentsSize().width() <= view.width(),
                 qPrintable(QStringLiteral("%1 px wide").arg(view.page()->contentsSize().width())));
    }
};

BRUVALLINA_TEST_MAIN(TestManual)
#include "test_manual.moc"
