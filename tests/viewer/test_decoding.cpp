#include <libxml/xmlmemory.h>
#include <openssl/crypto.h>

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "importer/core/converti_fattura.h"
#include "shell/core/paths.h"
#include "support/test_main.h"
#include "viewer/decoding/xml.h"
#include "viewer/invoice_display.h"
#include "viewer/invoice_fixtures.h"

namespace {

// Live blocks of libxml2 and OpenSSL, counted from before either allocates
// anything, so that a test can see a leak without valgrind.
std::atomic<long> g_xmlBlocks{0};
std::atomic<long> g_sslBlocks{0};

void* xmlCountedMalloc(size_t size) {
    void* block = std::malloc(size);
    if (block)
        ++g_xmlBlocks;
    return block;
}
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
char* xmlCountedStrdup(const char* text) {
    char* copy = strdup(text);
    if (copy)
        ++g_xmlBlocks;
    return copy;
}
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

const bool g_xmlCounted = xmlMemSetup(xmlCountedFree, xmlCountedMalloc, xmlCountedRealloc, xmlCountedStrdup) == 0;
const bool g_sslCounted = CRYPTO_set_mem_functions(sslCountedMalloc, sslCountedRealloc, sslCountedFree) == 1;

// What the window and the log saw, in order: "log ...", "labels NAME | EXT",
// "clear", "manual", "box HEADLINE | LOCATION | TEXT | KIND".
// The rebuild logs from its worker thread too.
QStringList g_timeline;
QMutex g_timelineMutex;
QtMessageHandler g_previousHandler = nullptr;

void record(const QString& entry) {
    QMutexLocker lock(&g_timelineMutex);
    g_timeline << entry;
}

void recordMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtDebugMsg)  // the log's copy for the debug log
        record(QStringLiteral("log ") + message);
    else if (g_previousHandler)
        g_previousHandler(type, context, message);
}

class FakeWindow : public InvoiceDisplay {
public:
    QString filename, filetype;
    // Set to have the type label show something else than what it was given.
    std::optional<QString> shownType;

    void setFileLabels(const QString& name, const QString& extension) override {
        filename = name;
        filetype = extension;
        record(QStringLiteral("labels %1 | %2").arg(name, extension));
    }
    QString fileTypeLabel() const override { return shownType.value_or(filetype); }
    void clearFileLabels() override {
        filename.clear();
        filetype.clear();
        record(QStringLiteral("clear"));
    }
    void mostraManuale() override { record(QStringLiteral("manual")); }
    void mostraBox(const QString& cosa, const QString& dove, const QString& spiega, qint32 tipo) override {
        record(QStringLiteral("box %1 | %2 | %3 | %4").arg(cosa, dove, spiega).arg(tipo));
    }
};

QStringList logFileLines() {
    QFile file(Paths::logFile());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    return lines;
}

// A "*" in an expected entry stands for any non-empty text (a parser
// message, which is libxml2's to word).
bool matches(const QString& actual, const QString& wanted) {
    const qsizetype star = wanted.indexOf(u'*');
    if (star < 0)
        return actual == wanted;
    const QStringView before = QStringView(wanted).first(star);
    const QStringView after = QStringView(wanted).sliced(star + 1);
    return actual.size() > before.size() + after.size() && actual.startsWith(before) && actual.endsWith(after);
}

void compareLines(const QStringList& actual, QStringList expected) {
    for (qsizetype i = 0; i < qMin(actual.size(), expected.size()); ++i)
        if (matches(actual.at(i), expected.at(i)))
            expected[i] = actual.at(i);
    QCOMPARE(actual, expected);
}

QStringList logEntries(const QStringList& timeline) {
    QStringList lines;
    for (const QString& entry : timeline)
        if (entry.startsWith(u"log "))
            lines << entry.mid(4);
    return lines;
}

const QString kViewFirst = QStringLiteral("log mainWindow.caricaSingolaFattura - ");
const QString kView = QStringLiteral("log mainWindow.caricaSingolaFatturaconFolderItem - ");
const QString kRebuild = QStringLiteral("preferenzeWindow.convertiFatturaInStringa - ");
const QString kLocation = QStringLiteral("Locazione:mainWindow.caricaSingolaFatturaConFolderItem");
const QString kChecking = QStringLiteral("Controllo se il documento è una fattura...");
const QString kCannotLoad = QStringLiteral("IMPOSSIBILE CARICARE");
// The rebuild's result for an invoice: its text, compared with the view's document.
const QString kDocumentText = QStringLiteral("<the document>");

QString box(const QString& cosa, const QString& dove, const QString& spiega, int tipo) {
    return QStringLiteral("box %1 | %2 | %3 | %4").arg(cosa, dove, spiega).arg(tipo);
}
QString labels(const QString& name, const QString& extension) {
    return QStringLiteral("labels %1 | %2").arg(name, extension);
}
QString unreadableBox(const QString& name) {
    return box(QStringLiteral("Eccezione sollevata!"), kLocation,
               QStringLiteral("Non riesco a caricare la fattura: ") + name +
                   QStringLiteral("\nÈ per caso stata spostata dalla directory di lavoro?"),
               3);
}
QString notXmlBox(const QString& name) {
    return box(QStringLiteral("Eccezione sollevata!"), kLocation,
               QStringLiteral("Non riesco a caricare la fattura ") + name + QStringLiteral("\n\nErrore XML: *"), 3);
}
const QString kTimeStampBox = box(QStringLiteral("Non riesco a caricare il file"), kLocation,
                                  QStringLiteral("Questa è una marca temporale, non una fattura"), 3);
const QString kNotAnInvoiceBox = box(QStringLiteral("Non riesco a caricare il file"), kLocation,
                                     QStringLiteral("Questo è un file XML ma non una fattura elettronica"), 3);

enum class Entry { File, Missing, Folder };

const QString kDescription = QStringLiteral("Caffè € àèéìòù");
const QByteArray kDescriptionUtf8 = kDescription.toUtf8();
const QByteArray kDescription1252 = "Caff\xe8 \x80 \xe0\xe8\xe9\xec\xf2\xf9";

QByteArray windows1252Invoice(const QByteArray& spelling, const QByteArray& description = kDescription1252) {
    return Fixtures::invoice(
        {.declaration = "<?xml version=\"1.0\" encoding=\"" + spelling + "\"?>", .description = description});
}

QString descriptionOf(const XmlDocument& document) {
    // Whatever namespace the elements are in.
    const XmlNodeList found = document.DocumentElement().Xql(QStringLiteral("//*[local-name()='Descrizione']/text()"));
    return found.Length() ? found.Item(0).Value() : QString();
}

QByteArray randomBytes(int size) {
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator(11).fillRange(reinterpret_cast<quint32*>(bytes.data()), size / 4);
    return bytes;
}

}  // namespace

Q_DECLARE_METATYPE(Entry)
Q_DECLARE_METATYPE(DecodeOutcome)

class TestDecoding : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;

    QString place(const QString& name, Entry entry, const QByteArray& bytes) {
        const QString path = m_dir->filePath(name);
        if (entry == Entry::Folder) {
            QDir().mkpath(path);
        } else if (entry == Entry::File) {
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
                qFatal("fixture not written");
        }
        return QDir::toNativeSeparators(path);
    }

    // Both callers on one file: the view first, then the rebuild.
    struct Run {
        DecodedInvoice shown;
        QStringList viewTimeline;
        QStringList rebuildLog;
        QString rebuilt;
    };
    Run decodeBoth(const QString& path, FakeWindow& window) {
        Run run;
        g_timeline.clear();
        run.shown = caricaSingolaFattura(window, path);
        run.viewTimeline = g_timeline;
        g_timeline.clear();
        run.rebuilt = convertiFatturaInStringa(path, App().logSink());
        run.rebuildLog = logEntries(g_timeline);
        return run;
    }

private slots:
    void initTestCase() { g_previousHandler = qInstallMessageHandler(recordMessage); }
    void cleanupTestCase() { qInstallMessageHandler(g_previousHandler); }

    void init() {
        QFile::remove(Paths::logFile());
        m_dir = std::make_unique<QTemporaryDir>();
        g_timeline.clear();
    }

    void noFile() {
        FakeWindow window;
        const DecodedInvoice shown = caricaSingolaFattura(window, std::nullopt);
        QCOMPARE(shown.outcome, DecodeOutcome::NoFile);
        QVERIFY(!shown.document);
        QCOMPARE(g_timeline,
                 QStringList{box(
                     QStringLiteral("Eccezione sollevata!"),
                     QStringLiteral("Locazione: mainWindow.caricaSingolaFatturaConFolderItem"),
                     QStringLiteral("L'utente ha deliberatamente scelto di uscire dalla finestra di selezione"), 2)});
        QCOMPARE(convertiFatturaInStringa(QString(), App().logSink()), QString());
        QCOMPARE(logFileLines(), QStringList());
    }

    void everyOutcome_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<Entry>("entry");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<DecodeOutcome>("outcome");
        QTest::addColumn<QStringList>("view");
        QTest::addColumn<QStringList>("rebuildLog");
        QTest::addColumn<QString>("rebuilt");

        const QByteArray invoice = Fixtures::invoice();
        const QByteArray der = Fixtures::signedDer(invoice);
        const auto row = [](const char* title, const QString& name, Entry entry, const QByteArray& bytes,
                            DecodeOutcome outcome, const QStringList& view, const QStringList& rebuildLog,
                            const QString& rebuilt) {
            QTest::newRow(title) << name << entry << bytes << outcome << view << rebuildLog << rebuilt;
        };

        // Time stamps: refused by name, before anything is read.
        for (const char* name : {"IT01234567890_MT_001.xml", "it01234567890_mt_001.p7m", "fattura_Mt_.xml"})
            row(qPrintable(QStringLiteral("time stamp %1, missing").arg(QLatin1StringView(name))),
                QString::fromLatin1(name), Entry::Missing, {}, DecodeOutcome::TimeStamp,
                {kTimeStampBox, QStringLiteral("manual")}, {}, QString());
        row("time stamp holding an invoice", QStringLiteral("IT01234567890_MT_001.xml"), Entry::File, invoice,
            DecodeOutcome::TimeStamp, {kTimeStampBox, QStringLiteral("manual")}, {}, QString());

        // The .xml branch.
        const auto xmlUnreadable = [&](const char* title, const QString& name, Entry entry, const QByteArray& bytes) {
            row(title, name, entry, bytes, DecodeOutcome::XmlUnreadable,
                {labels(name, QStringLiteral("xml")), kViewFirst + kChecking, QStringLiteral("manual"),
                 kView + QStringLiteral("Errore nel caricamento della fattura:") + name +
                     QStringLiteral(" (di tipo XML)"),
                 unreadableBox(name)},
                {kRebuild + kChecking}, kCannotLoad);
        };
        xmlUnreadable("xml: missing", QStringLiteral("spostata.xml"), Entry::Missing, {});
        xmlUnreadable("xml: empty", QStringLiteral("vuota.xml"), Entry::File, {});
        xmlUnreadable("xml: not well-formed", QStringLiteral("rotta.xml"), Entry::File, invoice.chopped(30));
        xmlUnreadable("xml: a folder", QStringLiteral("cartella.xml"), Entry::Folder, {});

        row("xml: not an invoice", QStringLiteral("nota.xml"), Entry::File, "<?xml version=\"1.0\"?><nota>ciao</nota>",
            DecodeOutcome::NotAnInvoice,
            {labels(QStringLiteral("nota.xml"), QStringLiteral("xml")), kViewFirst + kChecking, kNotAnInvoiceBox,
             kView + QStringLiteral("Questo (nota.xml) è un file XML ma non una fattura"), QStringLiteral("clear"),
             QStringLiteral("manual")},
            {kRebuild + kChecking, kRebuild + QStringLiteral("Questo (nota.xml) è un file XML ma non una fattura")},
            QString());

        const auto xmlInvoice = [&](const char* title, const QString& name, const QString& extension,
                                    const QByteArray& bytes) {
            row(title, name, Entry::File, bytes, DecodeOutcome::XmlInvoice,
                {labels(name, extension), kViewFirst + kChecking,
                 kViewFirst + QStringLiteral("Doc. ") + name + QStringLiteral(" XML")},
                {kRebuild + kChecking}, kDocumentText);
        };
        xmlInvoice("xml: invoice", QStringLiteral("IT01234567890_FPR01.xml"), QStringLiteral("xml"), invoice);
        xmlInvoice("xml: capital extension", QStringLiteral("FATTURA.XML"), QStringLiteral("XML"), invoice);
        xmlInvoice("xml: mixed-case extension", QStringLiteral("fattura.Xml"), QStringLiteral("Xml"), invoice);
        xmlInvoice("xml: two dots", QStringLiteral("fattura.tar.xml"), QStringLiteral("xml"), invoice);
        xmlInvoice("xml: mentioned in a comment only", QStringLiteral("commento.xml"), QStringLiteral("xml"),
                   "<!-- fatturaELETTRONICA --><nota/>");

        // The envelope branch.
        const auto branch = [](const QString& name) {
            return kView + QStringLiteral("Doc. ") + name + QStringLiteral(" P7M");
        };
        const auto rebuildBranch = [](const QString& name) {
            return kRebuild + QStringLiteral("Doc. ") + name + QStringLiteral(" P7M");
        };
        const auto envelopeUnreadable = [&](const char* title, const QString& name, const QString& extension,
                                            Entry entry) {
            row(title, name, entry, {}, DecodeOutcome::EnvelopeUnreadable,
                {labels(name, extension), branch(name), QStringLiteral("manual"),
                 kView + QStringLiteral("Errore nel caricamento della fattura:") + name +
                     QStringLiteral(" (di tipo P7M)"),
                 unreadableBox(name)},
                {rebuildBranch(name)}, kCannotLoad);
        };
        envelopeUnreadable("envelope: missing", QStringLiteral("spostata.p7m"), QStringLiteral("p7m"), Entry::Missing);
        envelopeUnreadable("envelope: a sub-folder", QStringLiteral("Archivio"), QStringLiteral("Archivio"),
                           Entry::Folder);

        const auto envelope = [&](const char* title, const QString& name, const QString& extension,
                                  const QByteArray& bytes, bool base64, const QString& encoding,
                                  DecodeOutcome outcome) {
            QStringList view{labels(name, extension), branch(name)};
            QStringList rebuild{rebuildBranch(name)};
            if (base64) {
                view << branch(name) + QStringLiteral(" CRIPTATO BASE64");
                rebuild << rebuildBranch(name) + QStringLiteral(" CRIPTATO BASE64 (!)");
            }
            view << branch(name) + QStringLiteral(" con encoding ") + encoding;
            rebuild << rebuildBranch(name) + QStringLiteral(" con encoding ") + encoding;
            QString rebuilt = kDocumentText;
            if (outcome == DecodeOutcome::ContentNotXml) {
                view << notXmlBox(name);
                rebuild << kRebuild + QStringLiteral("Doc. ") + name + QStringLiteral(" ERRORE XML: *");
                rebuilt = kCannotLoad;
            }
            row(title, name, Entry::File, bytes, outcome, view, rebuild, rebuilt);
        };
        const QString p7m = QStringLiteral("p7m");
        const QString utf8 = QStringLiteral("UTF-8");
        const DecodeOutcome accepted = DecodeOutcome::EnvelopeInvoice;
        const DecodeOutcome notXml = DecodeOutcome::ContentNotXml;
        envelope("envelope: DER", QStringLiteral("IT01234567890_FPR01.xml.p7m"), p7m, der, false, utf8, accepted);
        envelope("envelope: capital extension", QStringLiteral("FATTURA.P7M"), QStringLiteral("P7M"), der, false, utf8,
                 accepted);
        envelope("envelope: Base64", QStringLiteral("base64.p7m"), p7m, Fixtures::base64(der, 76, "\r\n"), true, utf8,
                 accepted);
        envelope("envelope: Windows-1252", QStringLiteral("latin.p7m"), p7m,
                 Fixtures::signedDer(windows1252Invoice("windows-1252")), false, QStringLiteral("Windows-1252"),
                 accepted);
        envelope("envelope: XML that is no invoice", QStringLiteral("nota.p7m"), p7m,
                 Fixtures::signedDer("<nota>ciao</nota>"), false, utf8, accepted);
        envelope("not XML: signed plain text", QStringLiteral("testo.p7m"), p7m, Fixtures::signedDer("ciao"), false,
                 utf8, notXml);
        envelope("not XML: random bytes", QStringLiteral("casuale.p7m"), p7m, randomBytes(2048), true, utf8, notXml);
        envelope("not XML: empty file", QStringLiteral("vuota.p7m"), p7m, {}, true, utf8, notXml);
        envelope("not XML: truncated envelope", QStringLiteral("troncata.p7m"), p7m, der.first(der.size() * 2 / 3),
                 true, utf8, notXml);
        envelope("not XML: Base64 of a truncated envelope", QStringLiteral("troncata64.p7m"), p7m,
                 Fixtures::base64(der.first(der.size() / 2), 64, "\n"), true, utf8, notXml);
        envelope("not XML: detached signature", QStringLiteral("staccata.p7m"), p7m,
                 Fixtures::signedDer(invoice, {.detached = true}), true, utf8, notXml);
        envelope("not XML: plain XML named .p7m", QStringLiteral("fattura.p7m"), p7m, invoice, true, utf8, notXml);
        envelope("not XML: no dot", QStringLiteral("fattura"), QStringLiteral("fattura"), invoice, true, utf8, notXml);
        envelope("not XML: trailing dot", QStringLiteral("fattura."), QString(), invoice, true, utf8, notXml);
    }
    void everyOutcome() {
        QFETCH(QString, name);
        QFETCH(Entry, entry);
        QFETCH(QByteArray, bytes);
        QFETCH(DecodeOutcome, outcome);
        QFETCH(QStringList, view);
        QFETCH(QStringList, rebuildLog);
        QFETCH(QString, rebuilt);

        FakeWindow window;
        const Run run = decodeBoth(place(name, entry, bytes), window);

        QCOMPARE(run.shown.outcome, outcome);
        compareLines(run.viewTimeline, view);
        const bool invoice = outcome == DecodeOutcome::XmlInvoice || outcome == DecodeOutcome::EnvelopeInvoice;
        QCOMPARE(bool(run.shown.document), invoice);

        compareLines(run.rebuildLog, rebuildLog);
        if (rebuilt == kDocumentText) {
            // The text of the same document, which loads again.
            XmlDocument again;
            again.LoadXml(run.rebuilt);
            QCOMPARE(again.ToString(), run.shown.document->ToString());
        } else {
            QCOMPARE(run.rebuilt, rebuilt);
        }

        // What went to the debug log went to the log file, in the same order.
        compareLines(logFileLines(), logEntries(view) + rebuildLog);
    }

    void branchFollowsTheTypeLabel_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<DecodeOutcome>("outcome");
        const QByteArray invoice = Fixtures::invoice();
        QTest::newRow("shown as xml") << QStringLiteral("fattura.p7m") << invoice << QStringLiteral("xml")
                                      << DecodeOutcome::XmlInvoice;
        QTest::newRow("shown as p7m") << QStringLiteral("fattura.xml") << Fixtures::signedDer(invoice)
                                      << QStringLiteral("p7m") << DecodeOutcome::EnvelopeInvoice;
    }
    void branchFollowsTheTypeLabel() {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, shown);
        QFETCH(DecodeOutcome, outcome);
        FakeWindow window;
        window.shownType = shown;
        QCOMPARE(caricaSingolaFattura(window, place(name, Entry::File, bytes)).outcome, outcome);
    }

    void realWorldFiles_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("logged");  // the encoding line's ending, or none on the .xml branch
        QTest::addColumn<QString>("description");

        const QByteArray plain = Fixtures::invoice({.description = kDescriptionUtf8});
        const auto xml = [](const char* title, const QByteArray& bytes, const QString& description = kDescription) {
            QTest::newRow(title) << QStringLiteral("fattura.xml") << bytes << QString() << description;
        };
        const auto p7m = [](const char* title, const QByteArray& bytes, const QString& logged,
                            const QString& description = kDescription) {
            QTest::newRow(title) << QStringLiteral("fattura.xml.p7m") << bytes << logged << description;
        };
        const Fixtures::Invoice accented{.description = kDescriptionUtf8};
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

        FakeWindow window;
        const Run run = decodeBoth(place(name, Entry::File, bytes), window);

        QCOMPARE(run.shown.outcome, logged.isEmpty() ? DecodeOutcome::XmlInvoice : DecodeOutcome::EnvelopeInvoice);
        QCOMPARE(descriptionOf(*run.shown.document), description);
        QCOMPARE(run.shown.document->DocumentElement().Name(), QStringLiteral("FatturaElettronica"));
        if (!logged.isEmpty())
            QVERIFY2(run.viewTimeline.constLast().endsWith(QStringLiteral(" P7M con encoding ") + logged),
                     qPrintable(run.viewTimeline.constLast()));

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
        const QDir samples(QStringLiteral(BRUVALLINA_SAMPLES));
        const QStringList files = samples.entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name);
        if (files.isEmpty())
            QSKIP("the official samples are not here");
        for (const QString& file : files)
            for (const char* form : {"xml", "DER", "Base64"})
                QTest::newRow(qPrintable(file + u' ' + QLatin1StringView(form)))
                    << samples.filePath(file) << QString::fromLatin1(form);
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
        if (form != u"xml") {
            stored = Fixtures::signedDer(bytes, {.cades = true});
            if (form == u"Base64")
                stored = Fixtures::base64(stored, 76, "\r\n");
            name += QStringLiteral(".p7m");
        }
        FakeWindow window;
        const Run run = decodeBoth(place(name, Entry::File, stored), window);
        QVERIFY(run.shown.document);
        QCOMPARE(run.shown.document->ToString(), expected.ToString());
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
        QByteArray nested = "<!ENTITY l0 \"lol\">";
        for (int i = 1; i < 10; ++i)
            nested += "<!ENTITY l" + QByteArray::number(i) + " \"" +
                      ("&l" + QByteArray::number(i - 1) + ";").repeated(10) + "\">";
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
        FakeWindow window;
        const Run run =
            decodeBoth(place(name, Entry::File, enveloped ? Fixtures::signedDer(hostile) : hostile), window);

        if (accepted) {
            QCOMPARE(run.shown.outcome, enveloped ? DecodeOutcome::EnvelopeInvoice : DecodeOutcome::XmlInvoice);
            QVERIFY(run.shown.document);
            QVERIFY(run.rebuilt.contains(u"Caffè"));
            return;
        }
        QCOMPARE(run.shown.outcome, enveloped ? DecodeOutcome::ContentNotXml : DecodeOutcome::XmlUnreadable);
        QVERIFY(!run.shown.document);
        QCOMPARE(run.rebuilt, kCannotLoad);
        const QString reason = QStringLiteral("Errore XML: Il documento dichiara delle entità");
        if (enveloped) {
            // The box says why, and so does the rebuild's log line.
            QCOMPARE(run.viewTimeline.size(), 4);
            QVERIFY2(run.viewTimeline.last().contains(reason), qPrintable(run.viewTimeline.last()));
            QVERIFY2(run.rebuildLog.last().contains(QStringLiteral("ERRORE XML: Il documento dichiara delle entità")),
                     qPrintable(run.rebuildLog.last()));
        } else {
            QCOMPARE(run.viewTimeline.last(), unreadableBox(name));
        }
        for (const QString& line : run.viewTimeline + run.rebuildLog)
            QVERIFY(!line.contains(u"TOPSECRET"));
    }

    void rebuildRunsOnAWorkerThread() {
        // The rebuild's decoder, as its worker will call it, beside the view.
        const QString path = place(QStringLiteral("fattura.p7m"), Entry::File,
                                   Fixtures::base64(Fixtures::signedDer(Fixtures::invoice()), 76, "\r\n"));
        QString rebuilt;
        std::unique_ptr<QThread> worker(QThread::create([&] {
            for (int i = 0; i < 50; ++i)
                rebuilt = convertiFatturaInStringa(path, App().logSink());
        }));
        worker->start();
        for (int i = 0; i < 50; ++i) {
            FakeWindow window;
            QCOMPARE(caricaSingolaFattura(window, path).outcome, DecodeOutcome::EnvelopeInvoice);
        }
        QVERIFY(worker->wait(60000));
        XmlDocument again;
        again.LoadXml(rebuilt);
        QCOMPARE(again.DocumentElement().Name(), QStringLiteral("FatturaElettronica"));
        // Whole lines only, never two mixed.
        for (const QString& line : logFileLines())
            QVERIFY2(line.startsWith(kRebuild) || line.startsWith(u"mainWindow.caricaSingolaFattura"),
                     qPrintable(line));
    }

    void nothingLeaks() {
        if (!g_xmlCounted || !g_sslCounted)
            QSKIP("allocations cannot be counted here");
        const QByteArray invoice = Fixtures::invoice();
        const QByteArray der = Fixtures::signedDer(invoice, {.cades = true, .keyId = true});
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
                FakeWindow window;
                const DecodedInvoice shown = caricaSingolaFattura(window, path);
                if (shown.document) {
                    shown.document->Transform(stylesheet);
                    shown.document->Transform("<broken");
                    const XmlNodeList nodes = shown.document->DocumentElement().Xql(QStringLiteral("//text()"));
                    for (int i = 0; i < nodes.Length(); ++i)
                        nodes.Item(i).Value();
                }
                convertiFatturaInStringa(path, App().logSink());
            }
            try {
                XmlDocument().LoadXml(QStringLiteral("<a>"));
            } catch (const XmlException&) {
            }
        };
        cycle();  // caches and first-use set-up
        const long xmlBefore = g_xmlBlocks;
        const long sslBefore = g_sslBlocks;
        for (int i = 0; i < 5; ++i)
            cycle();
        QCOMPARE(g_xmlBlocks.load(), xmlBefore);
        QCOMPARE(g_sslBlocks.load(), sslBefore);
    }
};

BRUVALLINA_TEST_MAIN(TestDecoding)
#include "test_decoding.moc"
