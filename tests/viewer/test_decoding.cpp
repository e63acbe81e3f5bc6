/*
 * Runs invoice files, plain and signed, through both the decoding pipeline and the rebuild, and
 * compares outcome, document, text and log lines. Data slots lay out the rows, init gives each row
 * a new directory and an empty log, place writes the bytes there, and decode or decodeBoth reads
 * them back. Both decoders write to the one log in m_log, so it has to be cleared between them.
 * The allocation hooks are installed by static initialisers, since OpenSSL takes them only before
 * its first allocation, and nothingLeaks compares their counters before and after repeated
 * decoding.
 */
#include <libxml/xmlmemory.h>
#include <openssl/crypto.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "importer/core/converti_fattura.h"
#include "support/entity_payloads.h"
#include "support/guiless_test_main.h"
#include "support/invoice_fixtures.h"
#include "support/log_lines.h"
#include "support/samples.h"
#include "viewer/decoding/xml.h"
#include "viewer/decoding_cases.h"

using namespace DecodingCases;

namespace {

// Live blocks of libxml2 and OpenSSL, counted from before either allocates
// anything, so that a test can see a leak without valgrind.
std::atomic<long> g_xmlBlocks{0};
std::atomic<long> g_sslBlocks{0};

// Counts only a block that was really handed out: a failed malloc returns null, and xmlCountedFree
// ignores null too, so the two sides stay in step.
void* xmlCountedMalloc(size_t size) {
    void* block = std::malloc(size);
    if (block)
        ++g_xmlBlocks;
    return block;
}
// Resizing a live block leaves the number of blocks as it was, even when the block moves. Only a
// null block, which makes realloc act as malloc, adds one.
void* xmlCountedRealloc(void* block, size_t size) {
    void* moved = std::realloc(block, size);
    if (!block && moved)
        ++g_xmlBlocks;
    return moved;
}
void xmlCountedFree(void* block) {
    if (block)
        --g_xmlBlocks;
    std::free(block);
}
// libxml2 has a separate hook for copied strings. strdup takes its memory from malloc, so the copy
// can go back through xmlCountedFree; left uncounted here, it would still be subtracted when
// freed.
char* xmlCountedStrdup(const char* text) {
    char* copy = strdup(text);
    if (copy)
        ++g_xmlBlocks;
    return copy;
}
// OpenSSL also passes the source file and line of the request, which the count has no use for.
void* sslCountedMalloc(size_t size, const char*, int) {
    void* block = std::malloc(size);
    if (block)
        ++g_sslBlocks;
    return block;
}
void* sslCountedRealloc(void* block, size_t size, const char*, int) {
    void* moved = std::realloc(block, size);
    if (!block && moved)
        ++g_sslBlocks;
    return moved;
}
void sslCountedFree(void* block, const char*, int) {
    if (block)
        --g_sslBlocks;
    std::free(block);
}

// The two libraries take their hooks in different orders, free first here and malloc first for
// OpenSSL, and report success differently, 0 here and 1 there. The counters have constant
// initialisers, so they are ready before these calls run.
const bool g_xmlCounted = xmlMemSetup(xmlCountedFree, xmlCountedMalloc, xmlCountedRealloc, xmlCountedStrdup) == 0;
// OpenSSL refuses new memory functions once it has allocated. The result is kept so that
// nothingLeaks can skip instead of reading a counter that does not move.
const bool g_sslCounted = CRYPTO_set_mem_functions(sslCountedMalloc, sslCountedRealloc, sslCountedFree) == 1;

// How the tests word the pipeline's own lines; the callers' wordings are
// theirs to test.
const DecodeLogTexts kTexts{QStringLiteral("xml - "), QStringLiteral("p7m - "), QStringLiteral(" BASE64")};

}  // namespace

// The decoding pipeline and the rebuild's decoder, without a window: what they
// return and the lines they write to the sink they are given. What the view
// shows of the same files is tested with the application object.
class TestDecoding : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Shared by the pipeline and the rebuild through sink(). Lines pile up until clear(), so a
    // test that checks one decoder's lines has to clear first.
    TestSupport::CollectedLog m_log;

    QString place(const QString& name, Entry entry, const QByteArray& bytes) {
        return DecodingCases::place(QDir(m_dir->path()), name, entry, bytes);
    }

    // Name and extension are both worked out from the path, so a row chooses the branch by the
    // name it places: fattura.xml takes the XML one and fattura.xml.p7m the envelope one.
    DecodedInvoice decode(const QString& path) {
        const QString name = InvoiceFile::name(path);
        return decodeInvoiceFile(path, name, InvoiceFile::extension(name), kTexts, m_log.sink());
    }

    // The pipeline as the view runs it, then the rebuild, on one file.
    struct Run {
        DecodedInvoice shown;
        QStringList shownLog;
        QStringList rebuildLog;
        QString rebuilt;
    };
    // Reads the same file twice, each time from a cleared log. Without the second clear,
    // rebuildLog would begin with the pipeline's lines.
    Run decodeBoth(const QString& path) {
        Run run;
        m_log.clear();
        run.shown = decode(path);
        run.shownLog = m_log.lines();
        m_log.clear();
        run.rebuilt = convertiFatturaInStringa(path, m_log.sink());
        run.rebuildLog = m_log.lines();
        return run;
    }

private slots:
    // Qt Test calls this before each data row as well as before each plain test. Replacing the
    // pointer destroys the previous QTemporaryDir, which removes its files.
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        m_log.clear();
    }

    // An empty path is no error to report: the result is empty and the log stays silent.
    void noFile() {
        QCOMPARE(convertiFatturaInStringa(QString(), m_log.sink()), QString());
        QCOMPARE(m_log.lines(), QStringList());
    }

    void everyOutcome_data() { addEveryOutcomeRows(); }
    void everyOutcome() {
        QFETCH(QString, name);
        QFETCH(Entry, entry);
        QFETCH(QByteArray, bytes);
        QFETCH(DecodeOutcome, outcome);
        QFETCH(QStringList, rebuildLog);
        QFETCH(QString, rebuilt);

        const QString path = place(name, entry, bytes);
        const bool invoice = isInvoice(outcome);
        // Stays default-constructed on the time-stamp rows, which still go on to the document
        // check and to the rebuild below.
        DecodedInvoice shown;
        if (outcome == DecodeOutcome::TimeStamp) {
            // Refused by the name: the pipeline is never asked.
            QVERIFY(InvoiceFile::isTimeStamp(name));
        } else {
            QVERIFY(!InvoiceFile::isTimeStamp(name));
            shown = decode(path);
            QCOMPARE(shown.outcome, outcome);
        }
        // A document must be there exactly when the outcome counts as an invoice, so a refusal
        // that still hands out a document fails here.
        QCOMPARE(bool(shown.document), invoice);

        m_log.clear();
        const QString text = convertiFatturaInStringa(path, m_log.sink());
        compareLines(m_log.lines(), rebuildLog);
        // kDocumentText is a marker for the text of the decoded document. A row using it must have
        // an invoice outcome, because shown.document is dereferenced here; other rows give the
        // exact string.
        if (rebuilt == kDocumentText) {
            // The text of the same document, which loads again.
            XmlDocument again;
            again.LoadXml(text);
            QCOMPARE(again.ToString(), shown.document->ToString());
        } else {
            QCOMPARE(text, rebuilt);
        }
    }

    void realWorldFiles_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("logged");  // the encoding line's ending, or none on the .xml branch
        QTest::addColumn<QString>("description");

        const QByteArray plain = Fixtures::invoice({.description = kDescriptionUtf8});
        // The empty third column is what tells the test to expect the XML branch.
        const auto xml = [](const char* title, const QByteArray& bytes, const QString& description = kDescription) {
            QTest::newRow(title) << QStringLiteral("fattura.xml") << bytes << QString() << description;
        };
        const auto p7m = [](const char* title, const QByteArray& bytes, const QString& logged,
                            const QString& description = kDescription) {
            QTest::newRow(title) << QStringLiteral("fattura.xml.p7m") << bytes << logged << description;
        };
        const Fixtures::Invoice accented{.description = kDescriptionUtf8};
        // Works on a copy of accented, so a change made for one row does not reach the next.
        const auto with = [&](auto change) {
            Fixtures::Invoice wanted = accented;
            change(wanted);
            return Fixtures::invoice(wanted);
        };

        xml("xml: byte-order mark", with([](auto& s) { s.byteOrderMark = true; }));
        xml("xml: no declaration", with([](auto& s) { s.declaration.clear(); }));
        xml("xml: CRLF line ends", with([](auto& s) { s.lineEnd = "\r\n"; }));
        for (const char* prefix : {"ns0", "ns1", "ns2", "ns3", "q1"})
            xml(qPrintable(QStringLiteral("xml: root prefix %1").arg(QLatin1StringView(prefix))), with([&](auto& s) {
                    // For q1 this gives the element q1:FatturaElettronica and a declaration of
                    // xmlns:q1. The two have to change together, or the prefix would be unbound.
                    s.root = QByteArray(prefix) + ":FatturaElettronica";
                    s.rootNamespace = "xmlns:" + QByteArray(prefix) +
                                      "=\"http://ivaservizi.agenziaentrate.gov.it/docs/xsd/fatture/v1.2\"";
                }));
        xml("xml: default namespace", with([](auto& s) {
                s.root = "FatturaElettronica";
                s.rootNamespace = "xmlns=\"http://ivaservizi.agenziaentrate.gov.it/docs/xsd/fatture/v1.2\"";
            }));
        xml("xml: Windows-1252 file", windows1252Invoice("windows-1252"));

        const QString utf8 = QStringLiteral("UTF-8");
        const QString cp1252 = QStringLiteral("Windows-1252");
        const QByteArray der = Fixtures::signedDer(plain);
        p7m("DER", der, utf8);
        p7m("DER, content with byte-order mark and CRLF", Fixtures::signedDer(with([](auto& s) {
                s.byteOrderMark = true;
                s.lineEnd = "\r\n";
            })),
            utf8);
        p7m("DER, content without declaration", Fixtures::signedDer(with([](auto& s) { s.declaration.clear(); })),
            utf8);
        p7m("DER, root prefix q1", Fixtures::signedDer(with([](auto& s) {
                s.root = "q1:FatturaElettronica";
                s.rootNamespace = "xmlns:q1=\"http://ivaservizi.agenziaentrate.gov.it/docs/xsd/fatture/v1.2\"";
            })),
            utf8);
        p7m("BER, indefinite lengths, 1000-byte chunks", Fixtures::indefinite(der, plain, 1000), utf8);
        p7m("BER as OpenSSL streams it", Fixtures::signedStreamed(plain), utf8);
        p7m("CAdES", Fixtures::signedDer(plain, {.cades = true}), utf8);
        p7m("CAdES, signer by key id", Fixtures::signedDer(plain, {.cades = true, .keyId = true}), utf8);
        p7m("Base64, one line", Fixtures::base64(der, 0, {}), utf8);
        p7m("Base64, 64 columns, LF", Fixtures::base64(der, 64, "\n"), utf8);
        p7m("Base64, 76 columns, LF", Fixtures::base64(der, 76, "\n"), utf8);
        p7m("Base64, 64 columns, CRLF", Fixtures::base64(der, 64, "\r\n"), utf8);
        p7m("Base64, 76 columns, CRLF, blanks around", "\r\n  " + Fixtures::base64(der, 76, "\r\n") + "\r\n", utf8);
        p7m("Base64 of a BER envelope", Fixtures::base64(Fixtures::indefinite(der, plain, 1000), 64, "\r\n"), utf8);

        // Converted by us: the exact spelling in the declaration.
        p7m("windows-1252", Fixtures::signedDer(windows1252Invoice("windows-1252")), cp1252);
        p7m("windows-1252, Base64",
            Fixtures::base64(Fixtures::signedDer(windows1252Invoice("windows-1252")), 76, "\r\n"), cp1252);
        // The description itself contains the code page's name in two spellings and must come back
        // unchanged, so a conversion that replaced the name throughout the text, and not in the
        // declaration alone, would fail this row.
        p7m("windows-1252, the invoice mentions it",
            Fixtures::signedDer(windows1252Invoice("windows-1252", kDescription1252 + " (windows-1252, WINDOWS-1252)")),
            cp1252, kDescription + QStringLiteral(" (windows-1252, WINDOWS-1252)"));
        // Any other spelling is the parser's to decode.
        p7m("Windows-1252", Fixtures::signedDer(windows1252Invoice("Windows-1252")), utf8);
        // A UTF-8 invoice that only mentions the code page stays as it is.
        p7m("UTF-8 invoice mentioning windows-1252",
            Fixtures::signedDer(Fixtures::invoice({.description = kDescriptionUtf8 + " encoding=\"windows-1252\""})),
            utf8, kDescription + QStringLiteral(" encoding=\"windows-1252\""));
    }
    void realWorldFiles() {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, logged);
        QFETCH(QString, description);

        const Run run = decodeBoth(place(name, Entry::File, bytes));

        // Also guards the lines below: QCOMPARE leaves the function on a mismatch, before the
        // document is dereferenced.
        QCOMPARE(run.shown.outcome, logged.isEmpty() ? DecodeOutcome::XmlInvoice : DecodeOutcome::EnvelopeInvoice);
        QCOMPARE(descriptionOf(*run.shown.document), description);
        // The same name is expected for ns0:FatturaElettronica, q1:FatturaElettronica and the
        // unprefixed root, so Name() has to give the local part.
        QCOMPARE(run.shown.document->DocumentElement().Name(), QStringLiteral("FatturaElettronica"));
        // Only the ending of the last line is looked at: for the DER row it must be " P7M con
        // encoding UTF-8".
        if (!logged.isEmpty())
            QVERIFY2(run.shownLog.constLast().endsWith(QStringLiteral(" P7M con encoding ") + logged),
                     qPrintable(run.shownLog.constLast()));

        // The rebuild's text declares what it is and reads the same.
        QVERIFY(run.rebuilt.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")));
        XmlDocument again;
        again.LoadXml(run.rebuilt);
        QCOMPARE(descriptionOf(again), description);
        QCOMPARE(again.ToString(), run.shown.document->ToString());
    }

    void officialSamples_data() {
        QTest::addColumn<QString>("sample");
        QTest::addColumn<QString>("form");
        const QStringList files = TestSupport::officialSamples();
        // Skipping from the data slot skips the whole test, so a tree without the samples does not
        // fail.
        if (files.isEmpty())
            QSKIP("the official samples are not here");
        for (const QString& file : files)
            for (const char* form : {"xml", "DER", "Base64"})
                QTest::newRow(qPrintable(QFileInfo(file).fileName() + u' ' + QLatin1StringView(form)))
                    << file << QString::fromLatin1(form);
    }
    void officialSamples() {
        QFETCH(QString, sample);
        QFETCH(QString, form);
        QFile file(sample);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        XmlDocument expected;
        expected.LoadXml(bytes);

        QByteArray stored = bytes;
        QString name = QFileInfo(sample).fileName();
        // A sample called a.xml is stored as a.xml.p7m in both enveloped forms, so only the
        // content tells DER from Base64.
        if (form != u"xml") {
            stored = Fixtures::signedDer(bytes, {.cades = true});
            if (form == u"Base64")
                stored = Fixtures::base64(stored, 76, "\r\n");
            name += QStringLiteral(".p7m");
        }
        const Run run = decodeBoth(place(name, Entry::File, stored));
        QVERIFY(run.shown.document);
        QCOMPARE(run.shown.document->ToString(), expected.ToString());
        // Stricter than realWorldFiles: the rebuilt text must equal the serialised document
        // itself, not just load into an equal one.
        QCOMPARE(run.rebuilt, expected.ToString());
    }

    // Invoices carry no entity declarations; any one refuses the file as not
    // readable, on both branches and in both variants, and nothing of an
    // external entity gets in. A DOCTYPE without entities stays accepted.
    void declaredEntitiesRefuseTheFile_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("enveloped");
        QTest::addColumn<QByteArray>("doctype");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("accepted");
        const QByteArray secret = m_dir->filePath(QStringLiteral("segreto.txt")).toUtf8();
        const QByteArray nested = TestSupport::nestedEntityDeclarations();
        // In the flat row, 2000 references of three bytes each would expand to 2,000,000
        // characters. In the parameter-entity row, e is declared only through the expansion of
        // %p;. The last row has a DOCTYPE but no entity, so it shows that the DOCTYPE alone does
        // not refuse a file.
        const struct {
            const char* form;
            QByteArray subset;
            QByteArray text;
            bool accepted;
        } forms[] = {
            {"flat repetition", "[<!ENTITY e \"" + QByteArray(1000, 'x') + "\">]", QByteArray("&e;").repeated(2000),
             false},
            {"nested", "[" + nested + "]", "&l9;", false},
            {"parameter entity", "[<!ENTITY % p \"<!ENTITY e 'x'>\"> %p;]", "&e;", false},
            {"external entity", "[<!ENTITY x SYSTEM \"file://" + secret + "\">]", "&x;", false},
            {"no entity", "[<!ELEMENT Descrizione (#PCDATA)>]", "Caffè", true},
        };
        for (const auto& form : forms) {
            // Starts with a line end because it is appended to the XML declaration; a DOCTYPE has
            // to stand between that and the root element.
            const QByteArray doctype = "\n<!DOCTYPE p:FatturaElettronica " + form.subset + ">";
            QTest::addRow("xml, %s", form.form)
                << QStringLiteral("ostile.xml") << false << doctype << form.text << form.accepted;
            QTest::addRow("envelope, %s", form.form)
                << QStringLiteral("ostile.p7m") << true << doctype << form.text << form.accepted;
        }
    }
    void declaredEntitiesRefuseTheFile() {
        QFETCH(QString, name);
        QFETCH(bool, enveloped);
        QFETCH(QByteArray, doctype);
        QFETCH(QByteArray, text);
        QFETCH(bool, accepted);
        place(QStringLiteral("segreto.txt"), Entry::File, "TOPSECRET");
        Fixtures::Invoice wanted;
        wanted.declaration += doctype;
        wanted.supplier = text;
        wanted.description = text;
        const QByteArray hostile = Fixtures::invoice(wanted);
        const Run run = decodeBoth(place(name, Entry::File, enveloped ? Fixtures::signedDer(hostile) : hostile));

        if (accepted) {
            QCOMPARE(run.shown.outcome, enveloped ? DecodeOutcome::EnvelopeInvoice : DecodeOutcome::XmlInvoice);
            QVERIFY(run.shown.document);
            QVERIFY(run.rebuilt.contains(u"Caffè"));
            return;
        }
        // In an envelope the signed structure still reads and it is the content that is refused,
        // hence the different outcome. The rebuild answers kCannotLoad either way.
        QCOMPARE(run.shown.outcome, enveloped ? DecodeOutcome::ContentNotXml : DecodeOutcome::XmlUnreadable);
        QVERIFY(!run.shown.document);
        QCOMPARE(run.rebuilt, kCannotLoad);
        if (enveloped) {
            // The parser's message says why, and so does the rebuild's log line.
            QVERIFY2(run.shown.parserMessage.startsWith(QStringLiteral("Il documento dichiara delle entità")),
                     qPrintable(run.shown.parserMessage));
            QVERIFY2(run.rebuildLog.last().contains(QStringLiteral("ERRORE XML: Il documento dichiara delle entità")),
                     qPrintable(run.rebuildLog.last()));
        }
        for (const QString& line : run.shownLog + run.rebuildLog)
            QVERIFY(!line.contains(u"TOPSECRET"));
    }

    void nothingLeaks() {
        // A counter whose hook was not installed stays at zero, and its comparison would pass
        // without measuring anything.
        if (!g_xmlCounted || !g_sslCounted)
            QSKIP("allocations cannot be counted here");
        const QByteArray invoice = Fixtures::invoice();
        const QByteArray der = Fixtures::signedDer(invoice, {.cades = true, .keyId = true});
        // Good files in several forms stand beside XML that is no invoice, malformed XML, a cut
        // envelope, random bytes, a detached signature and a missing file, because paths that
        // leave early have blocks to give back too.
        const QStringList paths{
            place(QStringLiteral("a.xml"), Entry::File, invoice),
            place(QStringLiteral("b.xml"), Entry::File, "<nota/>"),
            place(QStringLiteral("c.xml"), Entry::File, "<a><b></a>"),
            place(QStringLiteral("d.p7m"), Entry::File, der),
            place(QStringLiteral("e.p7m"), Entry::File, Fixtures::indefinite(der, invoice, 1000)),
            place(QStringLiteral("f.p7m"), Entry::File, Fixtures::base64(der, 76, "\r\n")),
            place(QStringLiteral("g.p7m"), Entry::File, Fixtures::signedDer(windows1252Invoice("windows-1252"))),
            place(QStringLiteral("h.p7m"), Entry::File, der.first(der.size() / 2)),
            place(QStringLiteral("i.p7m"), Entry::File, randomBytes(1024)),
            place(QStringLiteral("j.p7m"), Entry::File, Fixtures::signedDer(invoice, {.detached = true})),
            place(QStringLiteral("k.p7m"), Entry::Missing, {}),
        };
        const QByteArray stylesheet =
            "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
            "<xsl:output method=\"html\"/><xsl:template match=\"/\"><p><xsl:value-of select=\"//Numero\"/></p>"
            "<xsl:value-of select=\"document('/etc/hostname')\"/></xsl:template></xsl:stylesheet>";
        const auto cycle = [&] {
            for (const QString& path : paths) {
                // Destroyed at the end of each turn, so whatever the document holds has to be
                // given back before the next file.
                const DecodedInvoice shown = decode(path);
                if (shown.document) {
                    shown.document->Transform(stylesheet);
                    shown.document->Transform("<broken");
                    const XmlNodeList nodes = shown.document->DocumentElement().Xql(QStringLiteral("//text()"));
                    for (int i = 0; i < nodes.Length(); ++i)
                        nodes.Item(i).Value();
                }
                // The log is not cleared within the cycle, but its strings are Qt's memory and
                // neither counter sees them.
                convertiFatturaInStringa(path, m_log.sink());
            }
            // The unclosed element is there to make LoadXml throw, so that the blocks released
            // while unwinding are counted as well.
            try {
                XmlDocument().LoadXml(QStringLiteral("<a>"));
            } catch (const XmlException&) {
            }
        };
        cycle();  // caches and first-use set-up
        const long xmlBefore = g_xmlBlocks;
        const long sslBefore = g_sslBlocks;
        // Over five rounds, a loss of one block per cycle shows as a difference of 5. The counts
        // must be equal, so freeing too much fails as well.
        for (int i = 0; i < 5; ++i)
            cycle();
        QCOMPARE(g_xmlBlocks.load(), xmlBefore);
        QCOMPARE(g_sslBlocks.load(), sslBefore);
    }
};

BRUVALLINA_GUILESS_TEST_MAIN(TestDecoding)
#include "test_decoding.moc"
