/*
 * Exercises XmlDocument end to end: loading from bytes, text and files, querying, transforming,
 * and refusing bad input. Loading reports failure by throwing XmlException, while Transform
 * reports it with an empty string, so the tests check the two in different ways. Tests share only
 * the constant invoice and stylesheet; each builds its own documents, and those needing files
 * write them into a temporary directory that disappears when the test function ends.
 */
#include <QFile>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <functional>
#include <sys/stat.h>

#include "support/entity_payloads.h"
#include "support/guiless_test_main.h"
#include "viewer/decoding/xml.h"

namespace {

// Later tests depend on details here: a prefixed root with unprefixed children, an escaped
// ampersand in the name, and two bodies numbered 1 and 2 in that order.
const QByteArray kInvoice =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<p:FatturaElettronica xmlns:p=\"http://ivaservizi.agenziaentrate.gov.it/docs/xsd/fatture/v1.2\" "
    "versione=\"FPR12\">\n"
    "  <FatturaElettronicaHeader><CedentePrestatore><DatiAnagrafici><Anagrafica>\n"
    "    <Denominazione>Rossi &amp; Figli S.r.l.</Denominazione></Anagrafica></DatiAnagrafici></CedentePrestatore>\n"
    "  </FatturaElettronicaHeader>\n"
    "  "
    "<FatturaElettronicaBody><DatiGenerali><DatiGeneraliDocumento><Numero>1</Numero></DatiGeneraliDocumento></"
    "DatiGenerali></FatturaElettronicaBody>\n"
    "  "
    "<FatturaElettronicaBody><DatiGenerali><DatiGeneraliDocumento><Numero>2</Numero></DatiGeneraliDocumento></"
    "DatiGenerali></FatturaElettronicaBody>\n"
    "</p:FatturaElettronica>";

// Puts the text of each Denominazione and Numero in its own paragraph, so kInvoice yields three:
// the company name, 1 and 2. The html output method escapes the ampersand again.
const QByteArray kCopyNames =
    "<?xml version=\"1.0\"?>\n"
    "<xsl:stylesheet version=\"1.1\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">\n"
    "  <xsl:output method=\"html\"/>\n"
    "  <xsl:template match=\"/\"><html><body><xsl:for-each select=\"//Denominazione|//Numero\">\n"
    "    <p><xsl:value-of select=\".\"/></p></xsl:for-each></body></html></xsl:template>\n"
    "</xsl:stylesheet>";

// The QFile destructor closes and flushes the file on return, so a caller can read the full
// content at once. The path is good only while dir lives.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    QFile file(dir.filePath(name));
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return file.fileName();
}

}  // namespace

class TestXml : public QObject {
    Q_OBJECT

private slots:
    void loadsFromTextAndFileAndWritesBack() {
        QTemporaryDir dir;
        XmlDocument fromFile;
        fromFile.LoadXmlFile(writeFile(dir, QStringLiteral("f.xml"), kInvoice));
        XmlDocument fromText;
        fromText.LoadXml(kInvoice);
        QCOMPARE(fromFile.ToString(), fromText.ToString());

        // The written text parses again to the same document.
        XmlDocument again;
        again.LoadXml(fromText.ToString());
        QCOMPARE(again.ToString(), fromText.ToString());
        // Catches an ampersand written bare as well as one escaped twice, which would read
        // "&amp;amp;".
        QVERIFY(again.ToString().contains(QStringLiteral("Rossi &amp; Figli")));
    }

    void refusesWhatIsNotWellFormed_data() {
        QTest::addColumn<QByteArray>("bytes");
        // Empty input counts as an error, not as an empty document.
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("text") << QByteArray("not xml at all");
        QTest::newRow("unclosed") << QByteArray("<a><b></a>");
        QTest::newRow("two roots") << QByteArray("<a/><b/>");
    }
    void refusesWhatIsNotWellFormed() {
        QFETCH(QByteArray, bytes);
        XmlDocument doc;
        try {
            doc.LoadXml(bytes);
            // Reached only if LoadXml returned normally; QFAIL records the failure and leaves the
            // function.
            QFAIL("no exception");
        } catch (const XmlException& e) {
            QVERIFY(!e.Message().isEmpty());
        }
    }

    void unreadableFileIsAnXmlException() {
        XmlDocument doc;
        QVERIFY_THROWS_EXCEPTION(XmlException, doc.LoadXmlFile(QStringLiteral("/nonexistent/fattura.xml")));
        QTemporaryDir dir;
        // The folder exists, so a check for mere existence would let it through.
        QVERIFY_THROWS_EXCEPTION(XmlException, doc.LoadXmlFile(dir.path()));  // a folder
    }

    void aFifoIsRefusedUnread() {
        // Opening it for reading would wait for a writer that never comes.
        QTemporaryDir dir;
        const QString fifo = dir.filePath(QStringLiteral("fattura.xml"));
        // mkfifo returns 0 on success. The pipe bears an ordinary .xml name, so only its file type
        // sets it apart.
        QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        XmlDocument doc;
        QVERIFY_THROWS_EXCEPTION(XmlException, doc.LoadXmlFile(fifo));
        QVERIFY(!doc.isLoaded());
    }

    void encodingOfBytesComesFromTheDeclaration() {
        XmlDocument doc;
        // Byte 0x80 is the euro sign in Windows-1252 but a control character in ISO-8859-1, so
        // this input tells the two encodings apart. The space after \xe8 also ends the hex escape.
        doc.LoadXml(QByteArray("<?xml version=\"1.0\" encoding=\"Windows-1252\"?><a>caf\xe8 \x80</a>"));
        QCOMPARE(doc.DocumentElement().Value(), QStringLiteral("caf\u00e8 \u20ac"));
        // A text is UTF-8 whatever its declaration says.
        doc.LoadXml(QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>caf\u00e8</a>"));
        // Had the declaration been followed, the two UTF-8 bytes of the accented letter would have
        // come out as two separate characters.
        QCOMPARE(doc.DocumentElement().Value(), QStringLiteral("caf\u00e8"));
    }

    void xqlIsRelativeAndInDocumentOrder() {
        XmlDocument doc;
        doc.LoadXml(kInvoice);
        const XmlNode root = doc.DocumentElement();
        // Name() leaves out the "p:" prefix.
        QCOMPARE(root.Name(), QStringLiteral("FatturaElettronica"));
        // The path starts at the children of the root, so it does not name the root itself.
        const XmlNodeList numbers =
            root.Xql(QStringLiteral("FatturaElettronicaBody/DatiGenerali/DatiGeneraliDocumento/Numero/text()"));
        QCOMPARE(numbers.Length(), 2);
        QCOMPARE(numbers.Item(0).Value(), QStringLiteral("1"));
        QCOMPARE(numbers.Item(1).Value(), QStringLiteral("2"));
        // The inner "//" searches below the header only, and Value() returns the ampersand
        // decoded.
        QCOMPARE(root.Xql(QStringLiteral("FatturaElettronicaHeader//Denominazione/text()")).Item(0).Value(),
                 QStringLiteral("Rossi & Figli S.r.l."));
        // A path that matches nothing and an expression that does not parse both give an empty
        // list, not an exception.
        QCOMPARE(root.Xql(QStringLiteral("Nothing/text()")).Length(), 0);
        QCOMPARE(root.Xql(QStringLiteral("][ not xpath")).Length(), 0);
    }

    void transformsAndNeverCrashes() {
        XmlDocument doc;
        doc.LoadXml(kInvoice);
        const QString html = doc.Transform(kCopyNames);
        QVERIFY(html.contains(QStringLiteral("<p>Rossi &amp; Figli S.r.l.</p>")));
        QVERIFY(html.contains(QStringLiteral("<p>2</p>")));
        QCOMPARE(doc.Transform(kCopyNames), html);  // compiled once, reused

        // Four failures share one result, the empty string: no stylesheet, a root that is not a
        // stylesheet, malformed markup, and a document that was never loaded.
        QCOMPARE(doc.Transform(QByteArray()), QString());
        QCOMPARE(doc.Transform("<not-a-stylesheet/>"), QString());
        QCOMPARE(doc.Transform("<xsl:stylesheet broken"), QString());
        QCOMPARE(XmlDocument().Transform(kCopyNames), QString());
    }

    // A DTD may name the root or declare elements, never an entity: one entity
    // repeated is enough to turn a small file into pages of gigabytes.
    void declaredEntitiesAreRefused_data() {
        QTest::addColumn<QByteArray>("doctype");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("accepted");
        // 5000 references to a 200-character entity would expand about 15 KB of body into
        // 1,000,000 characters.
        const QByteArray flat = QByteArray("&e;").repeated(5000);
        const QByteArray nested = TestSupport::nestedEntityDeclarations();
        QTest::newRow("flat repetition") << "<!DOCTYPE a [<!ENTITY e \"" + QByteArray(200, 'x') + "\">]>" << flat
                                         << false;
        QTest::newRow("nested") << "<!DOCTYPE a [" + nested + "]>" << QByteArray("&l9;") << false;
        // This entity would expand to a harmless element declaration, yet declaring it is enough
        // for refusal.
        QTest::newRow("parameter entity")
            << QByteArray("<!DOCTYPE a [<!ENTITY % p \"<!ELEMENT a ANY>\"> %p;]>") << QByteArray("x") << false;
        // Here e is declared only once %p; has been expanded, so its declaration is not a direct
        // part of the subset.
        QTest::newRow("parameter entity declaring another")
            << QByteArray("<!DOCTYPE a [<!ENTITY % p \"<!ENTITY e 'x'>\"> %p;]>") << QByteArray("&e;&e;") << false;
        // Refusal hangs on the declaration, not on a reference in the body.
        QTest::newRow("declared, never used")
            << QByteArray("<!DOCTYPE a [<!ENTITY e \"x\">]>") << QByteArray("x") << false;
        QTest::newRow("unparsed") << QByteArray(
                                         "<!DOCTYPE a [<!NOTATION n SYSTEM \"n\"><!ENTITY u SYSTEM \"u\" "
                                         "NDATA n>]>")
                                  << QByteArray("x") << false;
        // &amp; is predefined in XML, so it works without a declaration.
        QTest::newRow("doctype alone") << QByteArray("<!DOCTYPE a>") << QByteArray("x &amp; y") << true;
        // The test never creates fattura.dtd; loading must succeed without it.
        QTest::newRow("external subset, not read")
            << QByteArray("<!DOCTYPE a SYSTEM \"fattura.dtd\">") << QByteArray("x") << true;
        QTest::newRow("element declarations")
            << QByteArray("<!DOCTYPE a [<!ELEMENT a (#PCDATA)><!ATTLIST a v CDATA #IMPLIED>]>") << QByteArray("x")
            << true;
    }
    void declaredEntitiesAreRefused() {
        QFETCH(QByteArray, doctype);
        QFETCH(QByteArray, body);
        QFETCH(bool, accepted);
        const QByteArray bytes = "<?xml version=\"1.0\"?>\n" + doctype + "\n<a>" + body + "</a>";
        QTemporaryDir dir;
        const QString path = writeFile(dir, QStringLiteral("f.xml"), bytes);
        // Bytes, text and file alike.
        const QList<std::function<void(XmlDocument&)>> loads = {
            [&](XmlDocument& doc) { doc.LoadXml(bytes); },
            [&](XmlDocument& doc) { doc.LoadXml(QString::fromUtf8(bytes)); },
            [&](XmlDocument& doc) { doc.LoadXmlFile(path); },
        };
        for (const auto& load : loads) {
            // A fresh document for each way of loading keeps one outcome from hiding the next.
            XmlDocument doc;
            try {
                load(doc);
                QVERIFY2(accepted, "an entity declaration was accepted");
                // Accepted rows hold a few characters at most, such as "x & y", so a long value
                // would mean something was expanded.
                QVERIFY(doc.DocumentElement().Value().size() < 100);
            } catch (const XmlException& e) {
                QVERIFY2(!accepted, qPrintable(e.Message()));
                // The message must give the entity declaration as the reason; a refusal for some
                // other error does not pass.
                QVERIFY2(e.Message().contains(QStringLiteral("dichiara delle entità")), qPrintable(e.Message()));
                QVERIFY(!doc.isLoaded());
            }
        }
    }

    void externalEntitiesAndFilesNeverLeak() {
        QTemporaryDir dir;
        const QString secret = writeFile(dir, QStringLiteral("secret.txt"), "TOPSECRET");
        const QByteArray hostile = "<?xml version=\"1.0\"?>\n<!DOCTYPE a [<!ENTITY x SYSTEM \"file://" +
                                   secret.toUtf8() + "\">]>\n<a><Denominazione>&x;</Denominazione></a>";
        XmlDocument doc;
        try {
            doc.LoadXml(hostile);  // refused, as every declared entity
            QFAIL("an entity declaration was accepted");
        } catch (const XmlException& e) {
            // The error text must not quote the file's content either.
            QVERIFY(!e.Message().contains(QStringLiteral("TOPSECRET")));
        }
        QVERIFY(!doc.isLoaded());
        // The same object loads a good document after a refusal, and the transform below needs one
        // loaded.
        doc.LoadXml(kInvoice);

        // A stylesheet may read no file either.
        const QByteArray reader =
            "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
            "<xsl:template match=\"/\"><p><xsl:value-of select=\"document('file://" +
            secret.toUtf8() + "')\"/></p></xsl:template></xsl:stylesheet>";
        // Either an empty result or a paragraph without the file's text passes.
        QVERIFY(!doc.Transform(reader).contains(QStringLiteral("TOPSECRET")));
    }

    void parsesConcurrentlyOnSeveralThreads() {
        QList<QFuture<QString>> runs;
        // Eight runs of 200 rounds make 1600 parses and transforms. The runs share only the two
        // constants; how many overlap depends on the size of the global thread pool.
        for (int i = 0; i < 8; ++i)
            runs << QtConcurrent::run([] {
                QString last;
                for (int n = 0; n < 200; ++n) {
                    XmlDocument doc;
                    doc.LoadXml(kInvoice);
                    last = doc.Transform(kCopyNames);
                    try {
                        XmlDocument bad;
                        // Failing parses are mixed in so that error handling on one thread
                        // overlaps with normal work on others. The exception is caught here
                        // because it would otherwise end the run.
                        bad.LoadXml(QByteArray("<a>"));
                    } catch (const XmlException&) {
                    }
                }
                return last;
            });
        // result() blocks until that run has finished.
        for (auto& run : runs)
            QVERIFY(run.result().contains(QStringLiteral("Rossi")));
    }
};

BRUVALLINA_GUILESS_TEST_MAIN(TestXml)
#include "test_xml.moc"
