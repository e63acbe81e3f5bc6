/*
 * Runs rebuildArchive() against real temporary folders and SQLite files, and compares the log, the
 * shared state and the table it leaves with what the folder's contents call for. Before each test,
 * and each data row of it, init() makes a new folder and an archive holding kOldRows, so a failed
 * rebuild can be told from a completed one by its rows. The helpers place() and
 * folderWithThirdEntry() fill the folder, rebuild() runs the worker and copies its state into an
 * Outcome, and tableRows() reads the archive back over a connection of its own. Expected logs and
 * row numbers follow listingOrder(), so the folder's entries must not be added or removed between
 * listing and rebuild.
 */
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <functional>
#include <future>
#include <optional>
#include <sqlite3.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "importer/core/rebuild.h"
#include "shell/core/archive.h"
#include "shell/core/log_file.h"
#include "support/guiless_test_main.h"
#include "support/invoice_fixtures.h"
#include "support/log_lines.h"

using Archive::RigaFattura;

namespace {

// The prefixes are part of the compared text: nearly all log checks are for exact equality, so a
// change in the worker's or decoder's wording must be matched here.
const QString kRun = QStringLiteral("preferenzeWindow.thread_importaFatture.Run - ");
const QString kDecoder = QStringLiteral("preferenzeWindow.convertiFatturaInStringa - ");

// How each entry of a test folder is made, and so what the decoder logs for it.
enum class Kind { Plain, Der, Ber, Base64, TimeStamp, Other };

// A plain invoice with the parties, number and date given as XML fragments.
QByteArray invoiceXml(const QByteArray& supplier, const QByteArray& customer, const QByteArray& bodies) {
    // The fragments go in as they are, without escaping, so callers write entities such as
    // &amp;amp; themselves. An empty supplier or customer leaves an empty Anagrafica element,
    // which is how a party without a name is made.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<p:FatturaElettronica versione=\"FPR12\" "
           "xmlns:p=\"http://ivaservizi.agenziaentrate.gov.it/docs/xsd/fatture/v1.2\">"
           "<FatturaElettronicaHeader>"
           "<CedentePrestatore><DatiAnagrafici><Anagrafica>" +
           supplier +
           "</Anagrafica></DatiAnagrafici></CedentePrestatore>"
           "<CessionarioCommittente><DatiAnagrafici><Anagrafica>" +
           customer + "</Anagrafica></DatiAnagrafici></CessionarioCommittente></FatturaElettronicaHeader>" + bodies +
           "</p:FatturaElettronica>";
}

// Gives one complete body element. Results can be joined with + and passed as the bodies of
// invoiceXml(), which is how an invoice with several bodies is made.
QByteArray body(const QByteArray& inner) {
    return "<FatturaElettronicaBody><DatiGenerali><DatiGeneraliDocumento>" + inner +
           "</DatiGeneraliDocumento></DatiGenerali></FatturaElettronicaBody>";
}

// Replaces whatever the file held but keeps its directory entry, so rewriting an existing file
// does not disturb the folder's listing. A failed write ends the whole run, since the checks that
// follow would mean nothing.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// The rows of the table, ordered by ID, each as its seven fields joined by "|".
QStringList tableRows(const QString& database) {
    // Opened read-only, so looking at an archive that is missing cannot create it; the caller gets
    // the marker row "<cannot open>" instead of an empty list.
    sqlite3* db = nullptr;
    QStringList rows;
    if (sqlite3_open_v2(QFile::encodeName(database).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        // SQLite usually hands out a handle even when opening fails, and it has to be closed as
        // well.
        sqlite3_close(db);
        return {QStringLiteral("<cannot open>")};
    }
    sqlite3_stmt* stmt = nullptr;
    // Opening does not yet read the file, so a missing table shows up here, when the query is
    // prepared. The marker row keeps this case apart from a table that exists but is empty, which
    // gives an empty list.
    if (sqlite3_prepare_v2(db, "SELECT * FROM fatture ORDER BY ID;", -1, &stmt, nullptr) == SQLITE_OK) {
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            QStringList fields;
            // A NULL column comes back as a null pointer, which fromUtf8() turns into an empty
            // string, so NULL and empty text look the same in the joined row.
            for (int i = 0; i < sqlite3_column_count(stmt); ++i)
                fields << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, i)));
            rows << fields.join(u'|');
        }
    } else {
        rows << QStringLiteral("<no table>");
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return rows;
}

// The marker "<missing>" stands for a file that cannot be opened, so that it differs from an empty
// file.
QByteArray readFile(const QString& path) {
    QFile in(path);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray("<missing>");
}

// Alters the archive behind the program's back, to prepare a case. Without the create flag the
// database must already exist, and SQL that fails ends the run, as the case would not be the one
// meant.
void execute(const QString& database, const char* sql) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(database).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK)
        qFatal("%s: %s", sql, error);
    sqlite3_close(db);
}

// What the previous rebuild left: the rows a failed rebuild must keep.
const QStringList kOldRows = {"0|vecchia.xml|/vecchie/vecchia.xml|Vecchio fornitore|1|2018-01-01|Vecchio cliente",
                              "1|altra.xml|/vecchie/altra.xml|Vecchio fornitore|2|2018-02-01|Vecchio cliente"};

// The names of a folder in the order the system lists them, with nothing left out.
QStringList listingOrder(const QString& folder) {
    // No sorting is asked for, so names come in directory order, the order in which the rebuild is
    // expected to number its rows. Hidden and System bring in dot files, FIFOs, sockets and broken
    // links, which would otherwise be missing from the expected log.
    QStringList names;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        names << it.fileName();
    }
    return names;
}

// A copy of the state taken once the rebuild has returned. allImported speaks of the entries
// alone: the tests expect it to stay true when the folder or the database is at fault, and to be
// false when an entry is no invoice.
struct Outcome {
    QStringList log;
    double progress = -1;
    qint32 imported = -1;
    bool allImported = false;
    QString wrongFile;
    RebuildState::Failure failure = RebuildState::Failure::None;
    QString failureDetail;
};

// The lines the worker and its decoder write for one entry read in phase 3.
QStringList entryLines(qsizetype i, const QString& name, Kind kind) {
    // The index counts from 0 over the entries that are read, with time stamps left out, and is
    // the ID the row gets later. The first entry therefore logs "iterazione n.0".
    QStringList lines{kRun + QStringLiteral("Fase 3 - Ciclo For (iterazione n.%1)").arg(i),
                      kRun + QStringLiteral("Fase 3 - convertiFatturaInStringa")};
    switch (kind) {
    case Kind::Plain:
        lines << kDecoder + QStringLiteral("Controllo se il documento è una fattura...");
        break;
    // The decoder first reports an envelope, then that it was Base64 text, then the decoded
    // content, so this kind logs one line more than the binary envelopes.
    case Kind::Base64:
        lines << kDecoder + QStringLiteral("Doc. ") + name + QStringLiteral(" P7M")
              << kDecoder + QStringLiteral("Doc. ") + name + QStringLiteral(" P7M CRIPTATO BASE64 (!)")
              << kDecoder + QStringLiteral("Doc. ") + name + QStringLiteral(" P7M con encoding UTF-8");
        break;
    // Definite and indefinite lengths are told apart in the file, not in the log: both forms must
    // give the same two lines.
    case Kind::Der:
    case Kind::Ber:
        lines << kDecoder + QStringLiteral("Doc. ") + name + QStringLiteral(" P7M")
              << kDecoder + QStringLiteral("Doc. ") + name + QStringLiteral(" P7M con encoding UTF-8");
        break;
    // Nothing is added for these two. Time stamps are skipped before reading and should not get
    // here, and for Other the test appends the decoder lines of its own case.
    case Kind::TimeStamp:
    case Kind::Other:
        break;
    }
    return lines;
}

// These follow the decoder's lines for each entry that is an invoice. An entry that fails to
// decode has none of them, because the rebuild stops before the search for the fields.
const QStringList kQueries = {
    kRun + QStringLiteral("Fase 3 - ricerca venditori"), kRun + QStringLiteral("Fase 3 - ricerca numeri fattura"),
    kRun + QStringLiteral("Fase 3 - ricerca date fattura"), kRun + QStringLiteral("Fase 3 - ricerca clienti")};

// The start of the log of every rebuild whose folder exists. It includes the heading of phase 3,
// which is written even when there is no entry to read.
const QStringList kPhases12 = {kRun + QStringLiteral("Fase 1 - ottengo i percorsi dei files"),
                               kRun + QStringLiteral("Fase 2 - ottengo i nomi dei files"),
                               kRun + QStringLiteral("Fase 3 - ottengo i dati fattura")};

}  // namespace

Q_DECLARE_METATYPE(Kind)

class TestRebuild : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_folder;    // the work folder of the test
    QString m_database;  // the archive, holding kOldRows

    // Must give the path exactly as the rebuild stores it, since rows are compared with it. It
    // adds the separator itself, so m_folder may not end in one.
    QString entry(const QString& name) const { return m_folder + u'/' + name; }

    // The kind settles how the XML is wrapped, not what it says: the three envelope kinds carry
    // the same bytes as Plain, and so must give the same fields. The name is the caller's choice
    // and has to suit the kind, because the decoder's log depends on the name too.
    void place(const QString& name, Kind kind, const QByteArray& xml = Fixtures::invoice()) {
        switch (kind) {
        case Kind::Plain:
        case Kind::TimeStamp:
        case Kind::Other:
            writeFile(entry(name), xml);
            break;
        case Kind::Der:
            writeFile(entry(name), Fixtures::signedDer(xml));
            break;
        case Kind::Ber:
            writeFile(entry(name), Fixtures::indefinite(Fixtures::signedDer(xml), xml, 500));
            break;
        case Kind::Base64:
            writeFile(entry(name), Fixtures::base64(Fixtures::signedDer(xml), 76, "\r\n"));
            break;
        }
    }

    // Runs the worker on the calling thread, so the values are read after it has finished and need
    // no waiting. Each call has its own state; what carries over from one call to the next is the
    // archive and the folder.
    Outcome rebuild(const QString& folder) {
        RebuildState state;
        // The folder reaches the worker through the state, so this must come before
        // rebuildArchive(). The text is passed on unchanged, trailing separators and odd
        // characters included.
        state.reset(folder);
        TestSupport::CollectedLog log;
        rebuildArchive(state, log.sink(), m_database);
        Outcome outcome;
        outcome.log = log.lines();
        outcome.progress = state.progressValue;
        outcome.imported = state.fattureImportate;
        outcome.allImported = state.tuttoImportatoCorrettamente;
        outcome.wrongFile = state.fileSbagliato();
        outcome.failure = state.failure();
        outcome.failureDetail = state.failureDetail();
        return outcome;
    }
    Outcome rebuild() { return rebuild(m_folder); }

    // A failed check returns from this helper and not from the test that called it. The test is
    // marked as failed all the same, but its later lines still run.
    static void checkCompleted(const Outcome& outcome, qint32 count) {
        QCOMPARE(outcome.failure, RebuildState::Failure::None);
        QVERIFY(outcome.allImported);
        QCOMPARE(outcome.imported, count);
        QCOMPARE(outcome.progress, 100.0);
    }

    // Fills the work folder with four plain invoices and the odd entry, and
    // gives the listing once the system lists the odd entry third. Which
    // position a name gets is the file system's affair, so the invoices' names
    // and the order of making are varied until it does.
    QStringList folderWithThirdEntry(const QString& oddName, const std::function<void(const QString&)>& makeOdd) {
        // Each attempt starts from an empty folder. An unlink removes files, links, FIFOs and
        // sockets, and fails on a real folder, which is then removed with its contents; a link to
        // a folder loses the link and not the target.
        for (int attempt = 0; attempt < 500; ++attempt) {
            // Sockets and FIFOs as well: removeRecursively() leaves them.
            for (const QString& name : listingOrder(m_folder))
                if (::unlink(QFile::encodeName(entry(name)).constData()) != 0)
                    QDir(entry(name)).removeRecursively();
            // Five turns for four invoices and the odd entry. On attempt 7, 7 % 5 is 2, so the odd
            // entry is made after two invoices; when the remainder is 4 it comes last, in the turn
            // that makes no invoice.
            for (int k = 0; k < 5; ++k) {
                if (k == attempt % 5)
                    makeOdd(entry(oddName));
                // The attempt is part of the name, so a file system that orders by a hash of the
                // name gives another order the next time.
                if (k < 4)
                    place(QStringLiteral("IT01234567890_%1_%2.xml").arg(attempt).arg(k), Kind::Plain);
            }
            QStringList order = listingOrder(m_folder);
            // Index 2 is the third place: two invoices are read before the odd entry and two
            // remain after it. The size check also rejects an attempt in which the odd entry could
            // not be made.
            if (order.size() == 5 && order.indexOf(oddName) == 2)
                return order;
        }
        qFatal("the odd entry never came third");
    }

private slots:
    // Runs before each data row as well, and the old temporary folder goes when m_dir is replaced.
    // No test can therefore see the files, triggers or journal mode of another.
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_folder = m_dir->filePath(QStringLiteral("fatture"));
        QVERIFY(QDir().mkdir(m_folder));
        m_database = m_dir->filePath(QStringLiteral("dbFatture.sqlite"));
        QVERIFY(Archive::creaSeManca(m_database));
        SQLiteDatabase db;
        db.DatabaseFile = m_database;
        QVERIFY(db.Connect());
        for (const QString& row : kOldRows) {
            // kOldRows serves both as the content and as the later expectation: the seven fields
            // split here are those tableRows() joins again, so none of them may contain "|".
            const QStringList f = row.split(u'|');
            db.SQLExecute(Archive::inserisciFattura({f[0].toLongLong(), f[1], f[2], f[3], f[4], f[5], f[6]}));
            QVERIFY(db.Commit());
        }
    }

    void everyKindOfInvoiceInListingOrder_data() {
        QTest::addColumn<QString>("folder");
        QTest::newRow("plain folder") << QStringLiteral("fatture");
        // Only names are looked at for the marker, never the folder's path.
        QTest::newRow("folder named like a time stamp") << QStringLiteral("Fatture_MT_2019");
        // The rebuild gets the text with its separator, while the stored paths must still have a
        // single one between folder and name.
        QTest::newRow("path ending in a separator") << QStringLiteral("fatture/");
    }
    // Mixes the accepted forms, a hidden file, a link and two time stamps in one folder. Of the
    // nine entries seven must be imported, numbered in listing order without gaps.
    void everyKindOfInvoiceInListingOrder() {
        QFETCH(QString, folder);
        QVERIFY(QDir(m_folder).removeRecursively());
        m_folder = m_dir->filePath(folder);
        QVERIFY(QDir().mkpath(m_folder));
        if (m_folder.endsWith(u'/'))
            m_folder.chop(1);  // where the entries are, as the paths name them
        // The linked file lies outside the work folder. The row must show the link's own name and
        // its path within the folder, not those of the target.
        const QString outside = m_dir->filePath(QStringLiteral("fuori.xml"));
        writeFile(outside, Fixtures::invoice());
        QVERIFY(QFile::link(outside, entry(QStringLiteral("collegata.xml"))));
        // Two names carry the time stamp marker, one in capitals and one in small letters, so the
        // match has to ignore case. The name with an apostrophe must reach the table as it is,
        // which it would not if it were pasted unquoted into SQL text.
        const QHash<QString, Kind> made = {
            {QStringLiteral("collegata.xml"), Kind::Plain},
            {QStringLiteral(".nascosta.xml"), Kind::Plain},
            {QStringLiteral("l'ultima fattura.xml"), Kind::Plain},
            {QStringLiteral("IT01234567890_FPR01.xml"), Kind::Plain},
            {QStringLiteral("IT01234567890_FPR02.xml.p7m"), Kind::Der},
            {QStringLiteral("IT01234567890_FPR03.xml.p7m"), Kind::Ber},
            {QStringLiteral("IT01234567890_FPR04.xml.p7m"), Kind::Base64},
            {QStringLiteral("IT01234567890_FPR01_MT_001.xml"), Kind::TimeStamp},
            {QStringLiteral("it01234567890_fpr02_mt_001.p7m"), Kind::TimeStamp},
        };
        // The link is already there, and writing to its name would write into its target. The time
        // stamps get content that is no XML, so reading one of them would stop the rebuild and
        // fail the test.
        for (auto it = made.cbegin(); it != made.cend(); ++it)
            if (it.key() != u"collegata.xml")
                place(it.key(), it.value(),
                      it.value() == Kind::TimeStamp ? QByteArray("not even XML") : Fixtures::invoice());

        // The path is built from the row's text again, not from m_folder, which has lost its
        // trailing separator by now.
        const Outcome outcome = rebuild(m_dir->filePath(folder));
        checkCompleted(outcome, 7);

        QStringList order = listingOrder(m_folder);
        // IDs count the imported entries, not the listed ones. If a time stamp is listed second,
        // the entry after it has listing position 2 but gets ID 1, so the time stamps must go
        // before the positions are used.
        order.removeIf([](const QString& name) { return name.contains(u"_MT_", Qt::CaseInsensitive); });
        QCOMPARE(order.size(), 7);
        QStringList expectedRows, expectedLog = kPhases12;
        for (qsizetype i = 0; i < order.size(); ++i) {
            // The index is put in first, then name and path together in one call. Filling them in
            // one by one would let a "%" sequence inside a name be taken for a marker.
            expectedRows << QStringLiteral("%1|%2|%3|Rossi & Figli S.r.l.|123/A|2019-10-02|Bianchi Anna")
                                .arg(i)
                                .arg(order[i], entry(order[i]));
            expectedLog << entryLines(i, order[i], made.value(order[i])) << kQueries;
        }
        expectedLog << kRun + QStringLiteral("Fase 4 - svuotamento tabella")
                    << kRun + QStringLiteral("Fase 5 - inserimento valori nel database")
                    << kRun + QStringLiteral("Database connesso regolarmente");
        for (qsizetype j = 0; j < order.size(); ++j)
            expectedLog << kRun + QStringLiteral("inserita fattura n° %1").arg(j);
        // The whole log is compared, so a line too many, such as one for a skipped time stamp,
        // fails as surely as a missing one.
        QCOMPARE(outcome.log, expectedLog);
        QCOMPARE(tableRows(m_database), expectedRows);
    }

    // Each row is one invoice and the four fields it must give, joined as they stand in the table.
    // The rows settle which name element is used, how person names are put together and what a
    // missing value becomes.
    void theFourFields_data() {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QString>("fields");  // supplier|number|date|customer
        const QByteArray usual = body("<Data>2020-03-04</Data><Numero>7</Numero>");
        const QByteArray rossi = "<Denominazione>Rossi S.p.A.</Denominazione>";
        const QByteArray verdi = "<Denominazione>Verdi srl</Denominazione>";
        QTest::newRow("company names") << invoiceXml(rossi, verdi, usual) << "Rossi S.p.A.|7|2020-03-04|Verdi srl";
        // The two parties list their name elements in opposite order, yet both must come out as
        // surname, space, first name.
        QTest::newRow("surname and first name, surname first")
            << invoiceXml("<Nome>Mario</Nome><Cognome>Rossi</Cognome>", "<Cognome>Bianchi</Cognome><Nome>Anna</Nome>",
                          usual)
            << "Rossi Mario|7|2020-03-04|Bianchi Anna";
        // The space between surname and first name is put in whether or not both are there, so a
        // surname alone ends in a space and the next row's first name begins with one.
        QTest::newRow("a surname alone") << invoiceXml("<Cognome>Rossi</Cognome>", verdi, usual)
                                         << "Rossi |7|2020-03-04|Verdi srl";
        QTest::newRow("a first name alone")
            << invoiceXml(rossi, "<Nome>Anna</Nome>", usual) << "Rossi S.p.A.|7|2020-03-04| Anna";
        // With neither name the field is the single space. An empty Anagrafica and one holding
        // just a title must give the same.
        QTest::newRow("no name at all") << invoiceXml("", "<Titolo>Dott.</Titolo>", usual) << " |7|2020-03-04| ";
        // The company name stands between the surname and the first name, so its place among the
        // elements must not matter.
        QTest::newRow("the company name wins over the person's")
            << invoiceXml("<Cognome>Rossi</Cognome>" + rossi + "<Nome>Mario</Nome>", verdi, usual)
            << "Rossi S.p.A.|7|2020-03-04|Verdi srl";
        QTest::newRow("an empty company name counts as none")
            << invoiceXml("<Denominazione/><Cognome>Rossi</Cognome><Nome>Mario</Nome>", verdi, usual)
            << "Rossi Mario|7|2020-03-04|Verdi srl";
        // Missing values are no error: the invoice is imported with empty text in both fields.
        QTest::newRow("no number, no date")
            << invoiceXml(rossi, verdi, body("<Divisa>EUR</Divisa>")) << "Rossi S.p.A.|||Verdi srl";
        QTest::newRow("several bodies: the first one's")
            << invoiceXml(rossi, verdi,
                          body("<Data>2020-01-01</Data><Numero>1</Numero>") +
                              body("<Data>2020-02-02</Data><Numero>2</Numero>"))
            << "Rossi S.p.A.|1|2020-01-01|Verdi srl";
        // Entities have to be decoded once, and the resulting quote and angle brackets stored as
        // plain characters. The apostrophe in the number is literal and goes through the same SQL
        // insert.
        QTest::newRow("apostrophes and markup kept as text")
            << invoiceXml("<Denominazione>L&apos;Arte &amp; C. &lt;srl&gt;</Denominazione>", verdi,
                          body("<Data>2020-03-04</Data><Numero>A'1</Numero>"))
            << "L'Arte & C. <srl>|A'1|2020-03-04|Verdi srl";
        // Here the names lie elsewhere: the supplier's directly under CedentePrestatore, the
        // customer's under AltriDatiIdentificativi, with no DatiAnagrafici or Anagrafica around
        // them.
        QTest::newRow("simplified invoice")
            << QByteArray(
                   "<?xml version=\"1.0\"?><p:FatturaElettronicaSemplificata versione=\"FSM10\" "
                   "xmlns:p=\"http://ivaservizi.agenziaentrate.gov.it/docs/xsd/fatture/v1.0\">"
                   "<FatturaElettronicaHeader><CedentePrestatore><IdFiscaleIVA><IdPaese>IT</IdPaese>"
                   "<IdCodice>01234567890</IdCodice></IdFiscaleIVA><Denominazione>Bar Roma</Denominazione>"
                   "</CedentePrestatore><CessionarioCommittente><AltriDatiIdentificativi>"
                   "<Nome>Anna</Nome><Cognome>Bianchi</Cognome></AltriDatiIdentificativi>"
                   "</CessionarioCommittente></FatturaElettronicaHeader>") +
                   body("<Data>2021-05-06</Data><Numero>S/9</Numero>") + "</p:FatturaElettronicaSemplificata>"
            << "Bar Roma|S/9|2021-05-06|Bianchi Anna";
        // The root has neither prefix nor namespace, so the format must be recognised without
        // them. The number is missing as well, which leaves the second field empty.
        QTest::newRow("simplified invoice, person supplier, company customer")
            << QByteArray(
                   "<?xml version=\"1.0\"?><FatturaElettronicaSemplificata versione=\"FSM10\">"
                   "<FatturaElettronicaHeader><CedentePrestatore><Cognome>Neri</Cognome><Nome>Luca</Nome>"
                   "</CedentePrestatore><CessionarioCommittente><AltriDatiIdentificativi>"
                   "<Denominazione>Verdi srl</Denominazione></AltriDatiIdentificativi>"
                   "</CessionarioCommittente></FatturaElettronicaHeader>") +
                   body("<Data>2021-05-06</Data>") + "</FatturaElettronicaSemplificata>"
            << "Neri Luca||2021-05-06|Verdi srl";
    }
    // One rebuild reads the same XML from four files. As all rows must agree, a fault in one
    // envelope shows up apart from a fault in finding the fields.
    void theFourFields() {
        QFETCH(QByteArray, xml);
        QFETCH(QString, fields);
        // The same invoice plain and in each envelope.
        const QStringList names{"fattura.xml", "der.xml.p7m", "ber.xml.p7m", "base64.xml.p7m"};
        place(names[0], Kind::Plain, xml);
        place(names[1], Kind::Der, xml);
        place(names[2], Kind::Ber, xml);
        place(names[3], Kind::Base64, xml);
        checkCompleted(rebuild(), 4);
        const QStringList rows = tableRows(m_database);
        QCOMPARE(rows.size(), 4);
        // ID, name and path differ from row to row, so the comparison starts at the fourth field:
        // section 3 of "0|fattura.xml|/x/fattura.xml|Rossi S.p.A.|7|2020-03-04|Verdi srl" is
        // "Rossi S.p.A.|7|2020-03-04|Verdi srl".
        for (const QString& row : rows)
            QCOMPARE(row.section(u'|', 3), fields);
    }

    // Each row names a way to break the archive, the last log lines, the detail kept in the state
    // and the progress at which the rebuild stops: 60 when the table cannot be reached or emptied,
    // 80 when the inserts or the commit fail.
    void aDatabaseFailureLeavesTheArchive_data() {
        QTest::addColumn<QString>("problem");
        QTest::addColumn<QStringList>("logEnd");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<double>("progress");
        const QString phase4 = kRun + QStringLiteral("Fase 4 - svuotamento tabella");
        const QString notDeleted = kRun + QStringLiteral("Impossibile eliminare la tabella SQL");
        const QString cannotOpen = kRun + QStringLiteral("The database couldn't be opened. Error: ");
        QTest::newRow("no archive file") << "missing"
                                         << QStringList{phase4, cannotOpen + "unable to open database file"}
                                         << "unable to open database file" << 60.0;
        QTest::newRow("not a database") << "text" << QStringList{phase4, cannotOpen + "file is not a database"}
                                        << "file is not a database" << 60.0;
        QTest::newRow("no table") << "no table" << QStringList{phase4, notDeleted} << "no such table: fatture" << 60.0;
        // The detail must be the trigger's own message, which shows that SQLite's error text is
        // handed on and not replaced by a general one.
        QTest::newRow("the delete refused")
            << "delete refused" << QStringList{phase4, notDeleted} << "svuotamento vietato" << 60.0;
        QTest::newRow("another writer holds the archive longer than the wait")
            << "writer" << QStringList{phase4, notDeleted} << "database is locked" << 60.0;
        // As a full disk does: the failure takes the transaction with it, and
        // the later rows must not go in beside the old ones.
        QTest::newRow("a failed insert that ends the transaction")
            << "insert rolls back"
            << QStringList{kRun + QStringLiteral("Impossibile inserire i dati SQL"),
                           kRun + QStringLiteral("Impossibile salvare i dati SQL")}
            << "transazione annullata" << 80.0;
        // Both rows have gone in by then, the second being n° 1, so the refusal comes at the very
        // last step and must still bring the old rows back.
        QTest::newRow("the commit refused") << "reader"
                                            << QStringList{kRun + QStringLiteral("inserita fattura n° 1"),
                                                           kRun + QStringLiteral("Impossibile salvare i dati SQL")}
                                            << "database is locked" << 80.0;
    }
    void aDatabaseFailureLeavesTheArchive() {
        QFETCH(QString, problem);
        QFETCH(QStringList, logEnd);
        QFETCH(QString, detail);
        QFETCH(double, progress);
        place(QStringLiteral("a.xml"), Kind::Plain);
        place(QStringLiteral("b.xml"), Kind::Plain);

        // A second connection that holds a lock during the rebuild. It stays null in the cases
        // that prepare the file alone, and the clean-up further down goes by that.
        sqlite3* other = nullptr;
        const auto holdWith = [&](const char* sql) {
            QCOMPARE(sqlite3_open_v2(QFile::encodeName(m_database).constData(), &other, SQLITE_OPEN_READWRITE, nullptr),
                     SQLITE_OK);
            QCOMPARE(sqlite3_exec(other, sql, nullptr, nullptr, nullptr), SQLITE_OK);
        };
        if (problem == u"missing") {
            QVERIFY(QFile::remove(m_database));
        } else if (problem == u"text") {
            QVERIFY(QFile::remove(m_database));
            writeFile(m_database, "Fornitore;Numero\n");
        } else if (problem == u"no table") {
            execute(m_database, "DROP TABLE fatture;");
        } else if (problem == u"delete refused") {
            // ABORT undoes the DELETE statement and reports the message, so the table cannot be
            // emptied.
            execute(m_database,
                    "CREATE TRIGGER vieta BEFORE DELETE ON fatture BEGIN SELECT RAISE(ABORT, 'svuotamento vietato'); "
                    "END;");
        } else if (problem == u"insert rolls back") {
            // Row 0 goes in and row 1 sets off the trigger. ROLLBACK undoes the whole transaction,
            // the emptying of the table and row 0 included, so the old rows are back while the
            // worker is still at its inserts.
            execute(m_database,
                    "CREATE TRIGGER annulla BEFORE INSERT ON fatture WHEN NEW.ID = 1 "
                    "BEGIN SELECT RAISE(ROLLBACK, 'transazione annullata'); END;");
        } else if (problem == u"writer") {
            // IMMEDIATE takes the write lock at once, and the open transaction keeps it. The
            // deletion is never committed, so row 1 of kOldRows must still be there at the end.
            holdWith("BEGIN IMMEDIATE; DELETE FROM fatture WHERE ID = 1;");
        } else if (problem == u"reader") {
            // In the rollback journal a commit must wait for every reader.
            holdWith("PRAGMA journal_mode=DELETE; BEGIN; SELECT COUNT(*) FROM fatture;");
        }
        const Outcome outcome = rebuild();
        // Comes before the checks, because a failed one leaves the function at once. The rollback
        // also undoes the row the writer case deleted.
        if (other) {
            sqlite3_exec(other, "ROLLBACK;", nullptr, nullptr, nullptr);
            sqlite3_close(other);
        }

        QCOMPARE(outcome.failure, RebuildState::Failure::Database);
        QCOMPARE(outcome.failureDetail, detail);
        QCOMPARE(outcome.progress, progress);
        // A database fault is not blamed on an entry, so the flag stays set and no file is named.
        // The count stays 0 even where rows were logged as inserted before the commit failed.
        QVERIFY(outcome.allImported);
        QVERIFY(outcome.wrongFile.isEmpty());
        QCOMPARE(outcome.imported, 0);
        // Takes as many lines from the end as are expected: with two expected out of twenty,
        // mid(18). Any line logged after the failure would shift the tail and be noticed.
        QCOMPARE(outcome.log.mid(outcome.log.size() - logEnd.size()), logEnd);
        // The three cases without a usable table check that the rebuild made no file or table and
        // left the foreign text as it was; in the others the old rows must be whole.
        if (problem == u"missing")
            QVERIFY(!QFile::exists(m_database));
        else if (problem == u"text")
            QCOMPARE(readFile(m_database), QByteArray("Fornitore;Numero\n"));
        else if (problem == u"no table")
            QCOMPARE(tableRows(m_database), QStringList{"<no table>"});
        else
            QCOMPARE(tableRows(m_database), kOldRows);
    }

    // Kills the rebuild with SIGKILL at random moments, so that no clean-up of its own can run.
    // Afterwards the archive must hold all the old rows or all the new ones, and SQLite must find
    // the file intact.
    void aKilledRebuildLeavesTheOldOrTheNewArchive() {
        constexpr int kEntries = 300;
        for (int k = 0; k < kEntries; ++k)
            place(QStringLiteral("IT01234567890_%1.xml").arg(k, 5, 10, QChar(u'0')), Kind::Plain,
                  Fixtures::invoice({.lines = 3}));
        const QString old = m_dir->filePath(QStringLiteral("vecchio.sqlite"));
        QVERIFY(QFile::copy(m_database, old));
        // The side files have to go too: SQLite would apply a log or journal left by a killed run
        // to the fresh copy. The empty suffix is the archive itself, removed because QFile::copy()
        // does not overwrite.
        const auto restoreOld = [&] {
            for (const char* suffix : {"", "-wal", "-shm", "-journal"})
                QFile::remove(m_database + QLatin1StringView(suffix));
            QVERIFY(QFile::copy(old, m_database));
        };
        const QString logFile = m_dir->filePath(QStringLiteral("bruvallina.log"));
        // The rebuild in a child process of its own, as the program runs it,
        // log file included; the child is killed after `delay`, or not at all.
        const auto rebuildInChild = [&](std::optional<std::chrono::microseconds> delay) {
            // The child gets a copy of the parent's memory, so its RebuildState is out of reach of
            // the parent. What comes back is the archive, the log file and the exit status.
            const pid_t child = fork();
            if (child == 0) {
                // The log goes to disk line by line, as it is the one sign of how far the child
                // had come that is left after the kill.
                LogFile log(logFile);
                RebuildState state;
                state.reset(m_folder);
                rebuildArchive(
                    state, [&](const QString& line) { log.append(line); }, m_database);
                // _exit() ends the child at once, without the destructors and exit handlers
                // inherited from the test program, which would otherwise remove the temporary
                // folder or carry on with the tests. Status 0 means the rebuild reached 100.
                _exit(state.progressValue == 100 ? 0 : 1);
            }
            if (delay) {
                std::this_thread::sleep_for(*delay);
                // A child that has already finished stays a zombie until waitpid(), so its number
                // cannot have passed to another process and a late kill does no harm.
                kill(child, SIGKILL);
            }
            int status = 0;
            waitpid(child, &status, 0);
            return status;
        };

        // One undisturbed run supplies both yardsticks: how long a rebuild takes here, and the
        // exact rows a completed one leaves. The folder does not change afterwards, so each later
        // run that completes must give the same rows.
        const auto started = std::chrono::steady_clock::now();
        const int status = rebuildInChild(std::nullopt);
        const auto whole =
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
        QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        const QStringList complete = tableRows(m_database);
        QCOMPARE(complete.size(), kEntries);

        QRandomGenerator random = QRandomGenerator::securelySeeded();
        int sawOld = 0, sawNew = 0, killedWriting = 0;
        // At least 40 runs, and up to 120 as long as none was caught during the writing of the
        // table.
        for (int run = 0; run < 40 || (killedWriting == 0 && run < 120); ++run) {
            restoreOld();
            // Every other run anywhere, the others near the end, where the table is written.
            const double at = run % 2 ? 0.8 + 0.3 * random.generateDouble() : random.generateDouble();
            // With a whole run of 200000 us and a random value of 0.5, an even run is killed after
            // 100000 us and an odd one after 0.95 of the whole, 190000 us. Odd runs reach up to
            // 1.1, so some children finish first and leave the new archive.
            const auto delay = std::chrono::microseconds(qint64(double(whole.count()) * at));
            // Otherwise the last line could be that of an earlier run. A child killed before its
            // first line leaves no file, and the "<missing>" text then matches none of the phrases
            // below.
            QFile::remove(logFile);
            rebuildInChild(delay);
            // Killed while the table was being written: after phase 4 began
            // and before the last row went in.
            const QString lastLine = QString::fromUtf8(readFile(logFile)).trimmed().section(u'\n', -1);
            // Phrases are looked for inside the line, since the log file may put something before
            // the text. The last row is n° 299 of 300, and a log ending there is not counted, as
            // all rows are in by then.
            const bool writing = lastLine.contains(QStringLiteral("Fase 4")) ||
                                 lastLine.contains(QStringLiteral("Fase 5")) ||
                                 lastLine.contains(QStringLiteral("connesso")) ||
                                 (lastLine.contains(QStringLiteral("inserita fattura")) &&
                                  !lastLine.endsWith(QStringLiteral(" %1").arg(kEntries - 1)));
            killedWriting += writing;
            const QStringList rows = tableRows(m_database);
            // A mixture, a partly filled table or an empty one equals neither list. An unreadable
            // archive fails too, because its marker row is in neither.
            QVERIFY2(rows == kOldRows || rows == complete,
                     qPrintable(QStringLiteral("killed after %1 of %2 us: %3 rows")
                                    .arg(delay.count())
                                    .arg(whole.count())
                                    .arg(rows.size())));
            (rows == kOldRows ? sawOld : sawNew)++;
            // The right rows do not prove that the file is whole, so SQLite also checks its pages
            // and indexes. An intact file gives the single row "ok"; otherwise the callback keeps
            // the last problem reported.
            sqlite3* db = nullptr;
            sqlite3_open_v2(QFile::encodeName(m_database).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
            QByteArray check;
            sqlite3_exec(
                db, "PRAGMA integrity_check;",
                [](void* out, int, char** values, char**) {
                    *static_cast<QByteArray*>(out) = values[0];
                    return 0;
                },
                &check, nullptr);
            sqlite3_close(db);
            QCOMPARE(check, QByteArray("ok"));
        }
        qInfo("killed rebuilds: %d left the old archive, %d the new one; %d were writing the table", sawOld, sawNew,
              killedWriting);
        // Without a kill during the writing the runs above would say little about the transaction,
        // so the test fails instead of passing by luck.
        QVERIFY(killedWriting > 0);
    }

    void readersFindTheOldArchiveUntilTheCommit_data() {
        QTest::addColumn<bool>("olderJournal");
        QTest::newRow("archive as the program makes it") << false;
        // Made by an earlier version: the rebuild moves it to the write-ahead log.
        QTest::newRow("archive in the rollback journal") << true;
    }
    // Reads the archive over a second connection while the rebuild's transaction is open. Each
    // reading must succeed at once and find the old rows, whichever journal mode the archive began
    // with.
    void readersFindTheOldArchiveUntilTheCommit() {
        QFETCH(bool, olderJournal);
        if (olderJournal)
            execute(m_database, "PRAGMA journal_mode=DELETE;");
        for (int k = 0; k < 3; ++k)
            place(QStringLiteral("f%1.xml").arg(k), Kind::Plain);
        // Read the archive as the main window does, from inside the rebuild's
        // transaction: after the table was emptied and while it is refilled.
        QStringList seen;
        // The worker is called directly, not through rebuild(), because the log callback is what
        // gives the test its foothold in the middle of the transaction.
        RebuildState state;
        state.reset(m_folder);
        rebuildArchive(
            state,
            [&](const QString& line) {
                // Four lines pass for three files: the connection line, logged after the table was
                // emptied, and one for each row inserted.
                if (!line.startsWith(kRun + QStringLiteral("inserita fattura n° ")) &&
                    line != kRun + QStringLiteral("Database connesso regolarmente"))
                    return;
                // A connection of its own is needed, as the rebuild's connection would see its own
                // uncommitted changes.
                SQLiteDatabase db;
                db.DatabaseFile = m_database;
                if (!db.Connect()) {
                    // An error is put in the list as text, so that the comparison at the end fails
                    // and shows the reason.
                    seen << QStringLiteral("connect: ") + db.ErrorMessage();
                    return;
                }
                RecordSet rows = db.SQLSelect({QStringLiteral("SELECT COUNT(*) FROM fatture;"), {}});
                seen << (db.Error() ? QStringLiteral("query: ") + db.ErrorMessage() : rows.IdxField(1).StringValue());
            },
            m_database);
        QCOMPARE(state.progressValue, 100.0);
        // Four readings, each finding the 2 old rows. A count of 0 to 3 in between would mean the
        // reader saw the table being refilled.
        QCOMPARE(seen, QStringList(4, QString::number(kOldRows.size())));
        QCOMPARE(tableRows(m_database).size(), 3);
        sqlite3* db = nullptr;
        sqlite3_open_v2(QFile::encodeName(m_database).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* mode = nullptr;
        sqlite3_prepare_v2(db, "PRAGMA journal_mode;", -1, &mode, nullptr);
        QCOMPARE(sqlite3_step(mode), SQLITE_ROW);
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(mode, 0))), QByteArray("wal"));
        sqlite3_finalize(mode);
        sqlite3_close(db);
    }

    void theSharedValuesAsAnotherThreadSeesThem_data() {
        QTest::addColumn<QString>("end");
        QTest::newRow("completed") << "completed";
        QTest::newRow("an entry that is no invoice") << "entry";
        QTest::newRow("no folder") << "folder";
    }
    // A watcher thread polls the state as fast as it can while a worker thread rebuilds, and notes
    // each moment at which a signal is visible before the value it announces.
    void theSharedValuesAsAnotherThreadSeesThem() {
        QFETCH(QString, end);
        for (int k = 0; k < 20; ++k)
            place(QStringLiteral("f%1.xml").arg(k), Kind::Plain);
        // The name has no .xml ending and the content is no invoice, so the rebuild must stop at
        // it wherever it is listed.
        if (end == u"entry")
            writeFile(entry(QStringLiteral("zz-note.txt")), "testo");
        const QString folder = end == u"folder" ? m_folder + QStringLiteral("-manca") : m_folder;
        // The timer reads fileSbagliato once it sees the flag cleared, and the
        // count once it sees 100: each must be written by then. The window
        // keeps one state for every rebuild, and its reset must leave nothing
        // of the one before for the timer to read early.
        RebuildState state;
        // The same state serves 20 rounds, so from the second on it holds the flag, name, count or
        // failure of the round before. A reset that forgot one could be caught as a violation.
        for (int round = 0; round < 20; ++round) {
            state.reset(folder);
            QCOMPARE(state.fattureImportate, 0);
            std::atomic<bool> done{false};
            // A plain list is enough: the watcher alone writes to it, and the test reads it after
            // join().
            QStringList violations;
            std::thread watcher([&] {
                while (!done) {
                    // The flag is read first and the name second. In the other order the name
                    // could be read while still empty and the flag after it was cleared, which
                    // would report a violation that is none.
                    if (!state.tuttoImportatoCorrettamente && state.fileSbagliato().isEmpty())
                        violations << QStringLiteral("flag before name");
                    // With 20 invoices in the folder a count of 0 next to 100 can only mean that
                    // the count was not there yet.
                    if (state.progressValue == 100 && state.fattureImportate == 0)
                        violations << QStringLiteral("100 before count");
                    // The same rule for failures: the detail has to be stored before the kind, as
                    // a reader goes to the detail once the kind says there is one.
                    if (state.failure() != RebuildState::Failure::None && state.failureDetail().isEmpty())
                        violations << QStringLiteral("kind before detail");
                }
            });
            std::thread worker([&] {
                rebuildArchive(
                    state, [](const QString&) {}, m_database);
            });
            // The order matters: the watcher runs until it sees done, so done may be set when the
            // worker has ended, and the watcher joined after that. All checks wait for both joins,
            // because a failed one would otherwise destroy a running thread.
            worker.join();
            done = true;
            watcher.join();
            QCOMPARE(violations, QStringList{});
            if (end == u"completed")
                QCOMPARE(state.fattureImportate, 20);
            if (end == u"entry")
                QCOMPARE(state.fileSbagliato(), QStringLiteral("zz-note.txt"));
            if (end == u"folder")
                QCOMPARE(state.failure(), RebuildState::Failure::Folder);
        }
    }

    // The counterpart of the insert that rolls back: ABORT undoes just the one statement and
    // leaves the transaction open, so the other rows go in and the commit succeeds.
    void aFailedInsertLeavesOnlyItsRowOut() {
        // Any insert of that position fails, as a full or damaged table would.
        execute(m_database,
                "CREATE TRIGGER rifiuta BEFORE INSERT ON fatture WHEN NEW.ID = 1 "
                "BEGIN SELECT RAISE(ABORT, 'riga rifiutata'); END;");
        for (int k = 0; k < 3; ++k)
            place(QStringLiteral("f%1.xml").arg(k), Kind::Plain);
        const Outcome outcome = rebuild();
        checkCompleted(outcome, 3);  // the failed row counted all the same
        const QStringList order = listingOrder(m_folder);
        // The IDs are 0 and 2. The refused row leaves a gap, and the row after it is not moved up.
        QCOMPARE(tableRows(m_database),
                 (QStringList{QStringLiteral("0|%1|%2|Rossi & Figli S.r.l.|123/A|2019-10-02|Bianchi Anna")
                                  .arg(order[0], entry(order[0])),
                              QStringLiteral("2|%1|%2|Rossi & Figli S.r.l.|123/A|2019-10-02|Bianchi Anna")
                                  .arg(order[2], entry(order[2]))}));
        // The error takes the place of the line for n° 1, and the worker goes on to n° 2.
        QCOMPARE(outcome.log.mid(outcome.log.size() - 4),
                 (QStringList{kRun + QStringLiteral("Database connesso regolarmente"),
                              kRun + QStringLiteral("inserita fattura n° 0"),
                              kRun + QStringLiteral("Impossibile inserire i dati SQL"),
                              kRun + QStringLiteral("inserita fattura n° 2")}));
    }

    // Covers the things a folder can hold besides invoices. The decoder goes by the name first:
    // .xml names log the plain check and others the envelope line, even when the entry is a
    // folder, as "vecchie.xml" and "Archivio" show.
    void anEntryThatIsNoInvoiceStopsTheRebuild_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("made");
        QTest::addColumn<QStringList>("decoderLines");
        const auto envelope = [](const QString& name) { return kDecoder + "Doc. " + name + " P7M"; };
        // Text that is no binary envelope is tried as Base64 and then parsed as XML, hence the
        // four lines. The closing * marks a line compared up to that point, since the rest is the
        // parser's own message.
        const auto notXml = [&](const QString& name) {
            return QStringList{envelope(name), envelope(name) + " CRIPTATO BASE64 (!)",
                               envelope(name) + " con encoding UTF-8", kDecoder + "Doc. " + name + " ERRORE XML: *"};
        };
        const QString checking = kDecoder + "Controllo se il documento è una fattura...";
        QTest::newRow("a text file") << "note.txt"
                                     << "text" << notXml("note.txt");
        QTest::newRow("a hidden file") << ".DS_Store"
                                       << "text" << notXml(".DS_Store");
        QTest::newRow("XML that is no invoice")
            << "nota.xml"
            << "xml" << QStringList{checking, kDecoder + "Questo (nota.xml) è un file XML ma non una fattura"};
        QTest::newRow("a sub-folder") << "Archivio"
                                      << "folder" << QStringList{envelope("Archivio")};
        QTest::newRow("a sub-folder named as an invoice") << "vecchie.xml"
                                                          << "folder" << QStringList{checking};
        QTest::newRow("a link to a folder") << "collegamento"
                                            << "link to folder" << QStringList{envelope("collegamento")};
        QTest::newRow("a broken link") << "sparita.xml"
                                       << "broken link" << QStringList{checking};
        // Opening a FIFO for reading normally blocks until someone writes to it, and nobody does
        // here, so a decoder that just opened it would hang the test.
        QTest::newRow("a FIFO") << "coda.xml.p7m"
                                << "fifo" << QStringList{envelope("coda.xml.p7m")};
        QTest::newRow("a link to a FIFO") << "coda.xml"
                                          << "link to fifo" << QStringList{checking};
        QTest::newRow("a socket") << "presa.p7m"
                                  << "socket" << QStringList{envelope("presa.p7m")};
        // /dev/zero never comes to an end, so reading it whole would not finish. The link itself
        // looks like an ordinary entry until its target is examined.
        QTest::newRow("a link to a device") << "zero.p7m"
                                            << "link to device" << QStringList{envelope("zero.p7m")};
    }
    // The odd entry is third, so two invoices have been decoded by the time the rebuild stops.
    // Nothing of them may reach the table, and the entries after it must not appear in the log.
    void anEntryThatIsNoInvoiceStopsTheRebuild() {
        QFETCH(QString, name);
        QFETCH(QString, made);
        QFETCH(QStringList, decoderLines);
        // Link targets lie outside the work folder; inside it they would be listed as entries of
        // their own and the count of five would never be met.
        const QString aside = m_dir->filePath(QStringLiteral("altrove"));
        QDir().mkdir(aside);
        std::vector<int> sockets;
        // The callback may run many times, once per attempt, so each branch must be able to make
        // its entry again.
        const QStringList order = folderWithThirdEntry(name, [&](const QString& path) {
            const QByteArray native = QFile::encodeName(path);
            if (made == u"text")
                writeFile(path, "Fornitore;Numero\nRossi;1\n");
            else if (made == u"xml")
                writeFile(path, "<?xml version=\"1.0\"?><nota>ciao</nota>");
            else if (made == u"folder")
                QDir().mkdir(path);
            else if (made == u"link to folder")
                QFile::link(aside, path);
            else if (made == u"broken link")
                QFile::link(aside + QStringLiteral("/manca.xml"), path);
            else if (made == u"fifo")
                mkfifo(native.constData(), 0600);
            else if (made == u"link to fifo") {
                const QByteArray fifo = QFile::encodeName(aside + QStringLiteral("/coda"));
                // The target outlives the emptying of the work folder, and mkfifo() fails on a
                // name that exists, so the one from the last attempt goes first.
                unlink(fifo.constData());
                mkfifo(fifo.constData(), 0600);
                QFile::link(QFile::decodeName(fifo), path);
            } else if (made == u"socket") {
                const int s = socket(AF_UNIX, SOCK_STREAM, 0);
                sockaddr_un address{};
                address.sun_family = AF_UNIX;
                // sun_path is a short fixed array, so the copy is bounded and ends in a NUL.
                qstrncpy(address.sun_path, native.constData(), sizeof address.sun_path);
                // Binding is what creates the socket's entry in the folder. A failure ends the run
                // with the system's reason.
                if (bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
                    qFatal("socket not made: %s", strerror(errno));
                // The descriptors stay open until the rebuild is over, so that a live socket is
                // met; each attempt adds one, and all are closed together.
                sockets.push_back(s);
            } else if (made == u"link to device")
                QFile::link(QStringLiteral("/dev/zero"), path);
        });

        const Outcome outcome = rebuild();
        for (int s : sockets)
            ::close(s);

        QStringList expected = kPhases12;
        for (qsizetype i = 0; i < 2; ++i)
            expected << entryLines(i, order[i], Kind::Plain) << kQueries;
        // The failing entry has its two opening lines, the decoder's lines and the exception line,
        // but no queries.
        expected << entryLines(2, name, Kind::Other) << decoderLines
                 << kRun + QStringLiteral("Fase 3 - convertiFatturaInStringa - ECCEZIONE RILEVATA");
        // The sizes are compared first, so that the indexing below cannot run past the end of the
        // log.
        QCOMPARE(outcome.log.size(), expected.size());
        for (qsizetype i = 0; i < expected.size(); ++i) {
            if (expected[i].endsWith(u'*'))
                QVERIFY2(outcome.log[i].startsWith(expected[i].chopped(1)), qPrintable(outcome.log[i]));
            else
                QCOMPARE(outcome.log[i], expected[i]);
        }
        // This is reported through the file's name and the cleared flag, not as a Failure. The
        // progress stops at 40 and the count stays 0, although two invoices were read.
        QCOMPARE(outcome.wrongFile, name);
        QVERIFY(!outcome.allImported);
        QCOMPARE(outcome.progress, 40.0);
        QCOMPARE(outcome.imported, 0);
        QCOMPARE(outcome.failure, RebuildState::Failure::None);
        QCOMPARE(tableRows(m_database), kOldRows);
    }

    // The entries are decoded ahead of the worker on other threads, but what
    // the log shows must be one entry after another in listing order, as if
    // each were read alone: a large invoice early is still being decoded
    // while the entries after it are done, and the entries after one that is
    // no invoice are decoded but never logged.
    void theLogIsThatOfOneEntryAtATime_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<double>("badAt");  // the share of the listing before it; none when negative
        QTest::newRow("an entry that is no invoice late") << 80 << 0.9;
        QTest::newRow("an entry that is no invoice in the middle of a large folder") << 600 << 0.5;
        QTest::newRow("invoices only") << 80 << -1.0;
    }
    // Builds a large mixed folder and the log a strictly sequential reading would give, then runs
    // the rebuild five times against it.
    void theLogIsThatOfOneEntryAtATime() {
        QFETCH(int, count);
        QFETCH(double, badAt);
        QHash<QString, Kind> made;
        const Kind kinds[] = {Kind::Plain, Kind::Der, Kind::Base64, Kind::Ber};
        // Kinds repeat every four entries and invoice lengths every five. Entry 6 is Base64 with 1
        // + 6 % 5 = 2 lines and is named IT01234567890_0006.xml.p7m.
        for (int k = 0; k < count; ++k) {
            const Kind kind = kinds[k % 4];
            const QString name = QStringLiteral("IT01234567890_%1.xml%2")
                                     .arg(k, 4, 10, QChar(u'0'))
                                     .arg(kind == Kind::Plain ? "" : ".p7m");
            place(name, kind, Fixtures::invoice({.lines = 1 + k % 5}));
            made.insert(name, kind);
        }
        for (int k = 0; k < 3; ++k)
            place(QStringLiteral("IT01234567890_%1_MT_001.xml").arg(k), Kind::TimeStamp, "nulla");
        // The listing is taken once all names exist. The rewriting further down changes contents
        // and not names, so the order holds for every round.
        QStringList order = listingOrder(m_folder);
        order.removeIf([](const QString& name) { return name.contains(u"_MT_"); });
        QCOMPARE(order.size(), count);
        // The second entry listed is made large (some megabytes), and so slow.
        place(order[1], made.value(order[1]), Fixtures::invoice({.lines = 20000}));
        // The entry that is no invoice: XML of another kind, under the first
        // plain name from that share of the listing on.
        qsizetype bad = -1;
        if (badAt >= 0) {
            // 80 entries at 0.9 give position 72, and 600 at 0.5 give 300, both well after the
            // large second entry. From there the search moves on to a plain name, as a .p7m name
            // would make the decoder log envelope lines.
            bad = qsizetype(count * badAt);
            while (made.value(order[bad]) != Kind::Plain)
                ++bad;
            writeFile(entry(order[bad]), "<?xml version=\"1.0\"?><nota>ciao</nota>");
        }

        QStringList expected = kPhases12;
        // Entries before the bad one are logged in full, and without a bad one that means all of
        // them. Nothing is added for the entries after it, though they may have been decoded.
        for (qsizetype i = 0; i < (bad < 0 ? count : bad); ++i)
            expected << entryLines(i, order[i], made.value(order[i])) << kQueries;
        if (bad >= 0) {
            expected << entryLines(bad, order[bad], Kind::Plain)
                     << kDecoder + QStringLiteral("Questo (%1) è un file XML ma non una fattura").arg(order[bad])
                     << kRun + QStringLiteral("Fase 3 - convertiFatturaInStringa - ECCEZIONE RILEVATA");
        } else {
            expected << kRun + QStringLiteral("Fase 4 - svuotamento tabella")
                     << kRun + QStringLiteral("Fase 5 - inserimento valori nel database")
                     << kRun + QStringLiteral("Database connesso regolarmente");
            for (qsizetype j = 0; j < count; ++j)
                expected << kRun + QStringLiteral("inserita fattura n° %1").arg(j);
        }

        // Each run times the threads differently.
        const auto threads = [] { return QDir(QStringLiteral("/proc/self/task")).count(); };
        for (int round = 0; round < 5; ++round) {
            // Taken anew each round, so the comparison covers that one rebuild.
            const uint before = threads();
            const Outcome outcome = rebuild();
            QCOMPARE(outcome.log, expected);
            QCOMPARE(threads(), before);  // nothing of the rebuild runs on
            if (bad >= 0) {
                QCOMPARE(outcome.wrongFile, order[bad]);
                QVERIFY(!outcome.allImported);
                QCOMPARE(outcome.progress, 40.0);
                QCOMPARE(outcome.imported, 0);
                // Holds in each of the five rounds, as a stopped rebuild must leave the archive as
                // it found it. With invoices alone, later rounds replace the rows of the round
                // before.
                QCOMPARE(tableRows(m_database), kOldRows);
            } else {
                checkCompleted(outcome, count);
                const QStringList rows = tableRows(m_database);
                QCOMPARE(rows.size(), count);
                // ID, name and path show that the rows are in listing order, whichever thread
                // finished first. The invoice fields are left to the other tests.
                for (qsizetype j = 0; j < count; ++j)
                    QCOMPARE(rows[j].section(u'|', 0, 2),
                             QStringLiteral("%1|%2|%3").arg(j).arg(order[j], entry(order[j])));
            }
        }
    }

    // The data function runs before init(), when the temporary folder of the test does not exist
    // yet, so <dir> stands in for its path.
    void aFolderThatIsNotThereLeavesTheArchive_data() {
        QTest::addColumn<QString>("folder");
        QTest::newRow("empty text") << QString();
        QTest::newRow("missing") << QStringLiteral("<dir>/non-esiste");
        QTest::newRow("a file") << QStringLiteral("<dir>/fatture/IT01234567890_FPR01.xml");
        // The folder without the line end does exist, so a worker that trimmed the text would go
        // ahead and rebuild.
        QTest::newRow("a line end typed after it") << QStringLiteral("<dir>/fatture\n");
        // The system would read the text only as far as the NUL: the folder itself.
        QTest::newRow("a NUL within it") << QStringLiteral("<dir>/fatture") + QChar(0) + QStringLiteral("/altre");
    }
    void aFolderThatIsNotThereLeavesTheArchive() {
        QFETCH(QString, folder);
        folder.replace(QStringLiteral("<dir>"), m_dir->path());
        // Gives the row "a file" its file. It also means that wrongly accepting the work folder
        // would import an invoice and replace the old rows.
        place(QStringLiteral("IT01234567890_FPR01.xml"), Kind::Plain);
        const Outcome outcome = rebuild(folder);
        QCOMPARE(outcome.failure, RebuildState::Failure::Folder);
        // The detail is the text as it was given, with the line end or NUL still in it, and the
        // last log line carries the same.
        QCOMPARE(outcome.failureDetail, folder);
        QCOMPARE(outcome.progress, 0.0);
        QVERIFY(outcome.allImported);  // not an entry's failure
        // The search ends in phase 1, with the progress still at 0, so the archive is not even
        // opened for writing.
        QCOMPARE(outcome.log, (QStringList{kRun + QStringLiteral("Fase 1 - ottengo i percorsi dei files"),
                                           kRun + QStringLiteral("Cartella di lavoro non trovata: ") + folder}));
        QCOMPARE(tableRows(m_database), kOldRows);
    }

    void anEmptyFolderEmptiesTheArchive_data() {
        QTest::addColumn<QStringList>("timeStamps");
        QTest::newRow("nothing in it") << QStringList{};
        QTest::newRow("time stamps alone") << QStringList{"a_MT_001.xml", "B_mt_002.p7m", "_Mt_"};
    }
    // An existing folder without invoices is a valid one: the rebuild completes with a count of 0
    // and empties the table, whereas a missing folder leaves the old rows.
    void anEmptyFolderEmptiesTheArchive() {
        QFETCH(QStringList, timeStamps);
        for (const QString& name : timeStamps)
            place(name, Kind::TimeStamp, "nulla");
        const Outcome outcome = rebuild();
        checkCompleted(outcome, 0);
        const QStringList tail{kRun + QStringLiteral("Fase 4 - svuotamento tabella"),
                               kRun + QStringLiteral("Fase 5 - inserimento valori nel database"),
                               kRun + QStringLiteral("Database connesso regolarmente")};
        // Phase 3 is announced but has no iterations, and phase 5 connects without inserting, so
        // the two lists join with nothing between them.
        QCOMPARE(outcome.log, kPhases12 + tail);
        // An empty list means the table is there without rows; had it been dropped, the marker
        // "<no table>" would be in the list.
        QCOMPARE(tableRows(m_database), QStringList{});
    }
};

// The class has Q_OBJECT and is defined in a source file, so the code moc generates for it must be
// included here, after the class.
BRUVALLINA_GUILESS_TEST_MAIN(TestRebuild)
#include "test_rebuild.moc"
