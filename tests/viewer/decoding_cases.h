/*
 * Builds the table of input files for the decoding tests: each row names a file to create, the
 * outcome expected and the exact lines the view and the rebuild should produce. A test registers
 * the rows with addEveryOutcomeRows(), creates each entry with place() and compares recorded lines
 * with compareLines(), where a star stands for wording that may vary. Inside the table, small
 * lambdas derive the expected lines from the name, extension and outcome, so rows of one branch
 * share one wording. The strings are compared letter by letter, odd spellings included.
 */
#pragma once

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QStringList>
#include <QTest>
#include <sys/stat.h>

#include "support/invoice_fixtures.h"
#include "viewer/decoding/invoice_decoding.h"
#include "viewer/decoding/xml.h"

// The files both decoding tests feed the pipeline, with what the view shows
// and logs for each (entries "log ...", "labels NAME | EXT", "clear", "manual",
// "box HEADLINE | LOCATION | TEXT | KIND") and what the rebuild logs and
// returns. The view's part is checked with the application object, the
// rebuild's with a log sink of the test's own.
namespace DecodingCases {

// What stands at the name: a file holding the bytes, nothing, a folder, or
// something that is not a regular file; "link to" entries point to a target
// beside the name, outside what the test reads.
enum class Entry { File, Missing, Folder, Fifo, LinkToFifo, LinkToFile, LinkToDevice, Oversize };

// Writes the entry under that name into the folder. Returns its native path.
inline QString place(const QDir& folder, const QString& name, Entry entry, const QByteArray& bytes) {
    const QString path = folder.filePath(name);
    // Used by the two links whose target is made here: nota.xml would point to
    // destinazione-nota.xml in the same folder.
    const QString target = folder.filePath(QStringLiteral("destinazione-") + name);
    // qFatal ends the whole process, so a fixture that could not be written in full is never
    // mistaken for a decoding result.
    const auto write = [&bytes](const QString& where) {
        QFile file(where);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("fixture not written");
    };
    // Stays true for the cases that create nothing or that check themselves inside write().
    bool made = true;
    switch (entry) {
    case Entry::Missing:
        break;
    case Entry::Folder:
        // mkpath also succeeds when the folder is already there.
        made = QDir().mkpath(path);
        break;
    case Entry::File:
        write(path);
        break;
    case Entry::Fifo:
        // mkfifo refuses a name that is taken, as QFile::link does, so the folder must hold no
        // leftover entry of the same name.
        made = mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
        break;
    case Entry::LinkToFifo:
        made = mkfifo(QFile::encodeName(target).constData(), 0600) == 0 && QFile::link(target, path);
        break;
    case Entry::LinkToFile:
        write(target);
        made = QFile::link(target, path);
        break;
    case Entry::LinkToDevice:
        // The target is the system's own device, so nothing is created beside the name.
        made = QFile::link(QStringLiteral("/dev/zero"), path);
        break;
    case Entry::Oversize: {
        // Sparse: nothing of its length is written, and nothing may be read.
        write(path);
        // write() has closed its own QFile by now, so the bytes are on file before the length
        // changes. One byte past the limit is the smallest size that must be refused; the bytes
        // stay at the start and the rest reads as zeros.
        QFile file(path);
        made = file.resize(InvoiceFile::kMaxBytes + 1);
        break;
    }
    }
    if (!made)
        qFatal("fixture not made");
    return QDir::toNativeSeparators(path);
}

// A "*" in an expected entry stands for any non-empty text (a parser
// message, which is libxml2's to word).
inline bool matches(const QString& actual, const QString& wanted) {
    // Only the first star is a wildcard; a second one would have to match itself.
    const qsizetype star = wanted.indexOf(u'*');
    if (star < 0)
        return actual == wanted;
    const QStringView before = QStringView(wanted).first(star);
    const QStringView after = QStringView(wanted).sliced(star + 1);
    // The length test makes the star cover at least one character and keeps the two ends from
    // overlapping. With "a*a" wanted, "a" fails because 1 is not above 2, although it both starts
    // and ends with "a"; "aba" passes with 3.
    return actual.size() > before.size() + after.size() && actual.startsWith(before) && actual.endsWith(after);
}

// Takes its own copy of the expected lines and overwrites each one that matches with the actual
// text. The final comparison then treats wildcard lines as equal and reports the first line that
// really differs.
inline void compareLines(const QStringList& actual, QStringList expected) {
    // Stops at the shorter list; a missing or surplus line is still caught below, as lists of
    // different length are unequal.
    for (qsizetype i = 0; i < qMin(actual.size(), expected.size()); ++i)
        if (matches(actual.at(i), expected.at(i)))
            expected[i] = actual.at(i);
    // On a mismatch QCOMPARE returns from this helper only, so the calling test runs on unless it
    // asks QTest::currentTestFailed().
    QCOMPARE(actual, expected);
}

// Keeps the log lines of a view timeline in order and cuts the four characters "log " off, so "log
// a - b" becomes "a - b", the form in which the rebuild's lines are written here.
inline QStringList logEntries(const QStringList& timeline) {
    QStringList lines;
    for (const QString& entry : timeline)
        if (entry.startsWith(u"log "))
            lines << entry.mid(4);
    return lines;
}

// The view's lines carry the "log " mark of its mixed timeline, while kRebuild has none because
// the rebuild's list holds nothing but log lines.
inline const QString kViewFirst = QStringLiteral("log mainWindow.caricaSingolaFattura - ");
// Written with a small "con", whereas kLocation has "Con". The comparison heeds letter case, so
// the two spellings must stay different.
inline const QString kView = QStringLiteral("log mainWindow.caricaSingolaFatturaconFolderItem - ");
inline const QString kRebuild = QStringLiteral("preferenzeWindow.convertiFatturaInStringa - ");
inline const QString kLocation = QStringLiteral("Locazione:mainWindow.caricaSingolaFatturaConFolderItem");
inline const QString kChecking = QStringLiteral("Controllo se il documento è una fattura...");
inline const QString kCannotLoad = QStringLiteral("IMPOSSIBILE CARICARE");
// The rebuild's result for an invoice: its text, compared with the view's document.
inline const QString kDocumentText = QStringLiteral("<the document>");

// The outcomes that hand back a document to show.
inline bool isInvoice(DecodeOutcome outcome) {
    return outcome == DecodeOutcome::XmlInvoice || outcome == DecodeOutcome::EnvelopeInvoice;
}

// The text form in which a message box appears in the timeline: "A", "B", "C" and 3 give "box A |
// B | C | 3".
inline QString box(const QString& cosa, const QString& dove, const QString& spiega, int tipo) {
    return QStringLiteral("box %1 | %2 | %3 | %4").arg(cosa, dove, spiega).arg(tipo);
}
// An empty extension still leaves the separator and its trailing space: "labels fattura. | ".
inline QString labels(const QString& name, const QString& extension) {
    return QStringLiteral("labels %1 | %2").arg(name, extension);
}
// The .xml and the envelope branch expect this same box, so a change of wording touches the rows
// of both.
inline QString unreadableBox(const QString& name) {
    return box(QStringLiteral("Eccezione sollevata!"), kLocation,
               QStringLiteral("Non riesco a caricare la fattura: ") + name +
                   QStringLiteral("\nÈ per caso stata spostata dalla directory di lavoro?"),
               3);
}
// The star takes in the parser's message; the kind, 3, still has to follow it.
inline QString notXmlBox(const QString& name) {
    return box(QStringLiteral("Eccezione sollevata!"), kLocation,
               QStringLiteral("Non riesco a caricare la fattura ") + name + QStringLiteral("\n\nErrore XML: *"), 3);
}
inline const QString kTimeStampBox = box(QStringLiteral("Non riesco a caricare il file"), kLocation,
                                         QStringLiteral("Questa è una marca temporale, non una fattura"), 3);
inline const QString kNotAnInvoiceBox = box(QStringLiteral("Non riesco a caricare il file"), kLocation,
                                            QStringLiteral("Questo è un file XML ma non una fattura elettronica"), 3);

inline const QString kDescription = QStringLiteral("Caffè € àèéìòù");
// Converted from the constant above, so it must stay below it to be initialised after it.
inline const QByteArray kDescriptionUtf8 = kDescription.toUtf8();
// The same text with one byte per character. The euro sign tells Windows-1252 from ISO 8859-1:
// byte 0x80 is the euro in the first and a control character in the second.
inline const QByteArray kDescription1252 = "Caff\xe8 \x80 \xe0\xe8\xe9\xec\xf2\xf9";

// The spelling goes into the XML declaration as given, so tests can try several names for one code
// page. The description is handed on as bytes and has to be in that code page already.
inline QByteArray windows1252Invoice(const QByteArray& spelling, const QByteArray& description = kDescription1252) {
    return Fixtures::invoice(
        {.declaration = "<?xml version=\"1.0\" encoding=\"" + spelling + "\"?>", .description = description});
}

inline QString descriptionOf(const XmlDocument& document) {
    // Whatever namespace the elements are in.
    const XmlNodeList found = document.DocumentElement().Xql(QStringLiteral("//*[local-name()='Descrizione']/text()"));
    // Takes the first text found. An absent element and one without text both give an empty
    // string.
    return found.Length() ? found.Item(0).Value() : QString();
}

// The fixed seed gives the same bytes on every run, so a failure can be repeated. The generator
// fills whole 32-bit words, 512 of them for 2048 bytes; the size must be a multiple of 4, or the
// last bytes stay uninitialised.
inline QByteArray randomBytes(int size) {
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator(11).fillRange(reinterpret_cast<quint32*>(bytes.data()), size / 4);
    return bytes;
}

}  // namespace DecodingCases

// The macro has to stand at global scope and ahead of the first addColumn with the type, which is
// why the namespace closes here and opens again below.
Q_DECLARE_METATYPE(DecodingCases::Entry)
Q_DECLARE_METATYPE(DecodeOutcome)

namespace DecodingCases {

// Columns: name, entry, bytes, outcome, view (the view's timeline), rebuildLog
// and rebuilt (kDocumentText for the text of the shown document).
inline void addEveryOutcomeRows() {
    // The order of the columns is the order in which the row lambda streams its values; Qt Test
    // checks each value's type against its column, so both places change together.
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
        // newRow copies the title, so the temporary strings built for the time stamp rows may go
        // once the call is over.
        QTest::newRow(title) << name << entry << bytes << outcome << view << rebuildLog << rebuilt;
    };

    // Time stamps: refused by name, before anything is read.
    for (const char* name : {"IT01234567890_MT_001.xml", "it01234567890_mt_001.p7m", "fattura_Mt_.xml"})
        row(qPrintable(QStringLiteral("time stamp %1, missing").arg(QLatin1StringView(name))),
            QString::fromLatin1(name), Entry::Missing, {}, DecodeOutcome::TimeStamp,
            {kTimeStampBox, QStringLiteral("manual")}, {}, QString());
    // The content would decode as an invoice, so this row shows that the name alone decides.
    row("time stamp holding an invoice", QStringLiteral("IT01234567890_MT_001.xml"), Entry::File, invoice,
        DecodeOutcome::TimeStamp, {kTimeStampBox, QStringLiteral("manual")}, {}, QString());

    // The .xml branch.
    const auto xmlUnreadable = [&](const char* title, const QString& name, Entry entry, const QByteArray& bytes) {
        // The view puts the manual back before it logs the error and shows the box. The rebuild
        // logs only its opening line and reports the failure through the text it returns.
        row(title, name, entry, bytes, DecodeOutcome::XmlUnreadable,
            {labels(name, QStringLiteral("xml")), kViewFirst + kChecking, QStringLiteral("manual"),
             kView + QStringLiteral("Errore nel caricamento della fattura:") + name + QStringLiteral(" (di tipo XML)"),
             unreadableBox(name)},
            {kRebuild + kChecking}, kCannotLoad);
    };
    xmlUnreadable("xml: missing", QStringLiteral("spostata.xml"), Entry::Missing, {});
    xmlUnreadable("xml: empty", QStringLiteral("vuota.xml"), Entry::File, {});
    // Without its last 30 bytes the document breaks off before its end.
    xmlUnreadable("xml: not well-formed", QStringLiteral("rotta.xml"), Entry::File, invoice.chopped(30));
    xmlUnreadable("xml: a folder", QStringLiteral("cartella.xml"), Entry::Folder, {});
    // Never opened: a FIFO would block the read, a device never end it.
    xmlUnreadable("xml: a FIFO", QStringLiteral("coda.xml"), Entry::Fifo, {});
    // The link itself has to be followed before its kind is judged: what counts is the FIFO it
    // leads to.
    xmlUnreadable("xml: a link to a FIFO", QStringLiteral("coda-collegata.xml"), Entry::LinkToFifo, {});
    xmlUnreadable("xml: a link to a device", QStringLiteral("zero.xml"), Entry::LinkToDevice, {});
    // Begins with a real invoice, so a reader that looked at the start without minding the length
    // would find familiar text.
    xmlUnreadable("xml: larger than any invoice", QStringLiteral("enorme.xml"), Entry::Oversize, invoice);

    // Differs from the unreadable rows in three ways: the box comes before the log line, the view
    // is cleared before the manual returns, and the rebuild gives back an empty text instead of
    // kCannotLoad.
    row("xml: not an invoice", QStringLiteral("nota.xml"), Entry::File, "<?xml version=\"1.0\"?><nota>ciao</nota>",
        DecodeOutcome::NotAnInvoice,
        {labels(QStringLiteral("nota.xml"), QStringLiteral("xml")), kViewFirst + kChecking, kNotAnInvoiceBox,
         kView + QStringLiteral("Questo (nota.xml) è un file XML ma non una fattura"), QStringLiteral("clear"),
         QStringLiteral("manual")},
        {kRebuild + kChecking, kRebuild + QStringLiteral("Questo (nota.xml) è un file XML ma non una fattura")},
        QString());

    // The extension is a parameter of its own because the label keeps the letter case of the name:
    // FATTURA.XML shows XML, yet it takes the same branch as xml.
    const auto xmlInvoice = [&](const char* title, const QString& name, const QString& extension,
                                const QByteArray& bytes, Entry entry = Entry::File) {
        row(title, name, entry, bytes, DecodeOutcome::XmlInvoice,
            {labels(name, extension), kViewFirst + kChecking,
             kViewFirst + QStringLiteral("Doc. ") + name + QStringLiteral(" XML")},
            {kRebuild + kChecking}, kDocumentText);
    };
    xmlInvoice("xml: invoice", QStringLiteral("IT01234567890_FPR01.xml"), QStringLiteral("xml"), invoice);
    xmlInvoice("xml: capital extension", QStringLiteral("FATTURA.XML"), QStringLiteral("XML"), invoice);
    xmlInvoice("xml: mixed-case extension", QStringLiteral("fattura.Xml"), QStringLiteral("Xml"), invoice);
    // Only what follows the last dot counts, so the extension is xml and not tar.xml.
    xmlInvoice("xml: two dots", QStringLiteral("fattura.tar.xml"), QStringLiteral("xml"), invoice);
    xmlInvoice("xml: a link to an invoice", QStringLiteral("collegata.xml"), QStringLiteral("xml"), invoice,
               Entry::LinkToFile);
    // The root element is nota, yet the word inside the comment, in mixed case, is enough for the
    // file to count as an invoice.
    xmlInvoice("xml: mentioned in a comment only", QStringLiteral("commento.xml"), QStringLiteral("xml"),
               "<!-- fatturaELETTRONICA --><nota/>");

    // The envelope branch.
    const auto branch = [](const QString& name) {
        return kView + QStringLiteral("Doc. ") + name + QStringLiteral(" P7M");
    };
    const auto rebuildBranch = [](const QString& name) {
        return kRebuild + QStringLiteral("Doc. ") + name + QStringLiteral(" P7M");
    };
    // Expects the branch line with the file's name first, where the .xml rows expect kChecking. No
    // Base64 or encoding line follows, since nothing was read.
    const auto envelopeUnreadable = [&](const char* title, const QString& name, const QString& extension, Entry entry) {
        row(title, name, entry, {}, DecodeOutcome::EnvelopeUnreadable,
            {labels(name, extension), branch(name), QStringLiteral("manual"),
             kView + QStringLiteral("Errore nel caricamento della fattura:") + name + QStringLiteral(" (di tipo P7M)"),
             unreadableBox(name)},
            {rebuildBranch(name)}, kCannotLoad);
    };
    envelopeUnreadable("envelope: missing", QStringLiteral("spostata.p7m"), QStringLiteral("p7m"), Entry::Missing);
    // A name without a dot serves as its own extension, and as that is not xml the entry goes down
    // the envelope branch.
    envelopeUnreadable("envelope: a sub-folder", QStringLiteral("Archivio"), QStringLiteral("Archivio"), Entry::Folder);
    envelopeUnreadable("envelope: a FIFO", QStringLiteral("coda.p7m"), QStringLiteral("p7m"), Entry::Fifo);
    envelopeUnreadable("envelope: a link to a FIFO", QStringLiteral("coda-collegata.p7m"), QStringLiteral("p7m"),
                       Entry::LinkToFifo);
    envelopeUnreadable("envelope: a link to a device", QStringLiteral("zero.p7m"), QStringLiteral("p7m"),
                       Entry::LinkToDevice);
    envelopeUnreadable("envelope: larger than any invoice", QStringLiteral("enorme.p7m"), QStringLiteral("p7m"),
                       Entry::Oversize);

    // Builds both logs step by step as the decoding moves on. The base64 flag says that the Base64
    // attempt is logged, not that the bytes are Base64: random bytes and an empty file set it too.
    const auto envelope = [&](const char* title, const QString& name, const QString& extension, const QByteArray& bytes,
                              bool base64, const QString& encoding, DecodeOutcome outcome, Entry entry = Entry::File) {
        QStringList view{labels(name, extension), branch(name)};
        QStringList rebuild{rebuildBranch(name)};
        if (base64) {
            view << branch(name) + QStringLiteral(" CRIPTATO BASE64");
            // The rebuild ends this line with "(!)" and the view does not.
            rebuild << rebuildBranch(name) + QStringLiteral(" CRIPTATO BASE64 (!)");
        }
        // Expected for refused content as well, because the encoding is logged before the XML is
        // parsed.
        view << branch(name) + QStringLiteral(" con encoding ") + encoding;
        rebuild << rebuildBranch(name) + QStringLiteral(" con encoding ") + encoding;
        QString rebuilt = kDocumentText;
        // The parser's refusal adds a box to the view but neither "clear" nor "manual", unlike the
        // other failures. The rebuild logs the error and returns kCannotLoad.
        if (outcome == DecodeOutcome::ContentNotXml) {
            view << notXmlBox(name);
            rebuild << kRebuild + QStringLiteral("Doc. ") + name + QStringLiteral(" ERRORE XML: *");
            rebuilt = kCannotLoad;
        }
        row(title, name, entry, bytes, outcome, view, rebuild, rebuilt);
    };
    const QString p7m = QStringLiteral("p7m");
    const QString utf8 = QStringLiteral("UTF-8");
    const DecodeOutcome accepted = DecodeOutcome::EnvelopeInvoice;
    const DecodeOutcome notXml = DecodeOutcome::ContentNotXml;
    envelope("envelope: DER", QStringLiteral("IT01234567890_FPR01.xml.p7m"), p7m, der, false, utf8, accepted);
    envelope("envelope: a link to one", QStringLiteral("collegata.xml.p7m"), p7m, der, false, utf8, accepted,
             Entry::LinkToFile);
    envelope("envelope: capital extension", QStringLiteral("FATTURA.P7M"), QStringLiteral("P7M"), der, false, utf8,
             accepted);
    envelope("envelope: Base64", QStringLiteral("base64.p7m"), p7m, Fixtures::base64(der, 76, "\r\n"), true, utf8,
             accepted);
    // The declaration spells the name in small letters, while the log is expected to say
    // Windows-1252.
    envelope("envelope: Windows-1252", QStringLiteral("latin.p7m"), p7m,
             Fixtures::signedDer(windows1252Invoice("windows-1252")), false, QStringLiteral("Windows-1252"), accepted);
    // The same kind of content is refused as NotAnInvoice in a plain .xml file; inside an envelope
    // any well-formed XML is accepted.
    envelope("envelope: XML that is no invoice", QStringLiteral("nota.p7m"), p7m,
             Fixtures::signedDer("<nota>ciao</nota>"), false, utf8, accepted);
    // The envelope opens, so no Base64 attempt is logged; the failure comes only when its content
    // is parsed.
    envelope("not XML: signed plain text", QStringLiteral("testo.p7m"), p7m, Fixtures::signedDer("ciao"), false, utf8,
             notXml);
    envelope("not XML: random bytes", QStringLiteral("casuale.p7m"), p7m, randomBytes(2048), true, utf8, notXml);
    envelope("not XML: empty file", QStringLiteral("vuota.p7m"), p7m, {}, true, utf8, notXml);
    // Two thirds of the envelope, rounded down: 3000 bytes would leave 2000. Cut short it does not
    // open as DER, hence the logged Base64 attempt.
    envelope("not XML: truncated envelope", QStringLiteral("troncata.p7m"), p7m, der.first(der.size() * 2 / 3), true,
             utf8, notXml);
    envelope("not XML: Base64 of a truncated envelope", QStringLiteral("troncata64.p7m"), p7m,
             Fixtures::base64(der.first(der.size() / 2), 64, "\n"), true, utf8, notXml);
    // A detached signature is a whole envelope without the signed content, so there is no invoice
    // in it to find.
    envelope("not XML: detached signature", QStringLiteral("staccata.p7m"), p7m,
             Fixtures::signedDer(invoice, {.detached = true}), true, utf8, notXml);
    // A valid invoice is refused here because the extension picks the branch, and this branch does
    // not fall back to reading plain XML.
    envelope("not XML: plain XML named .p7m", QStringLiteral("fattura.p7m"), p7m, invoice, true, utf8, notXml);
    envelope("not XML: no dot", QStringLiteral("fattura"), QStringLiteral("fattura"), invoice, true, utf8, notXml);
    // After the trailing dot the extension is empty, which again is not xml.
    envelope("not XML: trailing dot", QStringLiteral("fattura."), QString(), invoice, true, utf8, notXml);
}

}  // namespace DecodingCases
