// The archive rebuild, timed: the real worker on a folder of generated
// invoices (one third each plain XML, DER envelopes and Base64 envelopes, a
// few to a hundred lines each), beside a bare loop that does the least any
// rebuild must do with the same files (read, take the CMS content, parse, the
// four queries, all rows in one transaction), and beside writing the table
// with one commit per row.
//
//   bench_rebuild [invoices, default 10000] [rounds, default 3]

#include <libxml/parser.h>
#include <libxml/xpath.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <dirent.h>
#include <functional>
#include <sqlite3.h>
#include <vector>

#include "bench_support.h"
#include "importer/core/converti_fattura.h"
#include "importer/core/rebuild.h"
#include "shell/app.h"
#include "shell/core/archive.h"
#include "shell/core/log_file.h"
#include "support/cms_content.h"
#include "support/invoice_fixtures.h"
#include "viewer/decoding/invoice_summary.h"
#include "viewer/decoding/xml.h"

using namespace Bench;

namespace {

QByteArray readAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return file.readAll();
}

// Removes the side files along with the database, since SQLite would take a leftover write-ahead
// log or journal as belonging to the new file. Removing a file that is not there just returns
// false, which is ignored.
void freshArchive(const QString& file) {
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        QFile::remove(file + QLatin1StringView(suffix));
    if (!Archive::creaSeManca(file))
        qFatal("cannot make %s", qPrintable(file));
}

// --- The bare loop: the same work with the libraries called directly. ---

// The content of a DER envelope; nothing for anything else, such as an envelope still in Base64.
QByteArray signedContent(const QByteArray& der) { return TestSupport::cmsContent(der).value_or(QByteArray()); }

// Gives the text of the first node that the query selects, and an empty string if there is none;
// found tells whether a node matched. The queries used here end in text(), so an element without
// text counts as not found.
QString firstValue(xmlXPathContextPtr context, const char* query, bool* found = nullptr) {
    QString value;
    bool any = false;
    if (xmlXPathObjectPtr result = xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(query), context)) {
        // The node set can be null when nothing matches, so it is tested before its count.
        if (result->nodesetval && result->nodesetval->nodeNr > 0) {
            any = true;
            xmlChar* text = xmlNodeGetContent(result->nodesetval->nodeTab[0]);
            value = QString::fromUtf8(reinterpret_cast<const char*>(text));
            // xmlNodeGetContent hands over a copy that the caller must free; value already holds
            // its own.
            xmlFree(text);
        }
        xmlXPathFreeObject(result);
    }
    if (found)
        *found = any;
    return value;
}

// Prefers the company name, and otherwise joins surname and first name with a space: Cognome
// "Bianchi" and Nome "Anna" give "Bianchi Anna". If all three are absent the result is a single
// space.
QString party(xmlXPathContextPtr context, const QByteArray& at) {
    bool found = false;
    QString name = firstValue(context, at + "/Denominazione/text()", &found);
    if (found)
        return name;
    return firstValue(context, at + "/Cognome/text()") + u' ' + firstValue(context, at + "/Nome/text()");
}

struct Entry {
    QString name;
    QString path;
};

// Entries keep the order in which readdir returns them, which is not sorted. An entry's position
// in this list later serves as its row number in the table.
std::vector<Entry> listing(const QString& folder) {
    std::vector<Entry> entries;
    DIR* dir = opendir(QFile::encodeName(folder).constData());
    while (const dirent* child = readdir(dir)) {
        const QString name = QFile::decodeName(child->d_name);
        if (name != u"." && name != u".." && !name.contains(u"_MT_", Qt::CaseInsensitive))
            entries.push_back({name, folder + u'/' + name});
    }
    closedir(dir);
    return entries;
}

// Works in two passes: all files are read and queried first, then all rows are written. fields[i]
// belongs to entries[i], so every entry must add exactly one element.
void bareLoop(const QString& folder, const QString& database) {
    const std::vector<Entry> entries = listing(folder);
    std::vector<std::array<QString, 4>> fields;
    fields.reserve(entries.size());
    for (const Entry& entry : entries) {
        QByteArray xml = readAll(entry.path);
        // A name not ending in ".xml" is taken for an envelope, which covers ".xml.p7m". The bytes
        // are tried as DER first; if no content comes out, they are decoded from Base64 and tried
        // again. fromBase64 skips the line breaks by default.
        if (!entry.name.endsWith(u".xml")) {
            QByteArray content = signedContent(xml);
            if (content.isEmpty())
                content = signedContent(QByteArray::fromBase64(xml));
            xml = content;
        }
        xmlDocPtr doc = xmlReadMemory(xml.constData(), int(xml.size()), nullptr, nullptr, XML_PARSE_NONET);
        if (!doc)
            qFatal("bare loop: %s does not parse", qPrintable(entry.name));
        xmlXPathContextPtr context = xmlXPathNewContext(doc);
        // The queries are relative paths that start below the root element, so the root must be
        // the context node for them to match.
        context->node = xmlDocGetRootElement(doc);
        // The order is supplier, number, date, customer; the insert below binds the fields by
        // these positions.
        fields.push_back(
            {party(context, "FatturaElettronicaHeader/CedentePrestatore/DatiAnagrafici/Anagrafica"),
             firstValue(context, "FatturaElettronicaBody/DatiGenerali/DatiGeneraliDocumento/Numero/text()"),
             firstValue(context, "FatturaElettronicaBody/DatiGenerali/DatiGeneraliDocumento/Data/text()"),
             party(context, "FatturaElettronicaHeader/CessionarioCommittente/DatiAnagrafici/Anagrafica")});
        // The context refers to the document, so it is freed first.
        xmlXPathFreeContext(context);
        xmlFreeDoc(doc);
    }

    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(database).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    // The delete shares a transaction with the inserts, so the old rows are gone for good only
    // once the new ones are committed.
    sqlite3_exec(db, "BEGIN IMMEDIATE; DELETE FROM fatture;", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    // No columns are named, so the seven values must follow the order of the table's own columns.
    sqlite3_prepare_v2(db, "INSERT INTO fatture VALUES (?,?,?,?,?,?,?);", -1, &insert, nullptr);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const QByteArray texts[6] = {entries[i].name.toUtf8(), entries[i].path.toUtf8(), fields[i][0].toUtf8(),
                                     fields[i][1].toUtf8(),    fields[i][2].toUtf8(),    fields[i][3].toUtf8()};
        // SQLite numbers parameters from 1: the row number takes 1, and the texts t = 0 to 5 take
        // 2 to 7.
        sqlite3_bind_int64(insert, 1, qint64(i));
        // SQLITE_TRANSIENT makes SQLite copy the bytes, as the bindings outlast texts, which is
        // destroyed at the end of each pass.
        for (int t = 0; t < 6; ++t)
            sqlite3_bind_text(insert, t + 2, texts[t].constData(), int(texts[t].size()), SQLITE_TRANSIENT);
        if (sqlite3_step(insert) != SQLITE_DONE)
            qFatal("bare loop: insert failed");
        // A statement that has been stepped must be reset before new values can be bound to it.
        sqlite3_reset(insert);
    }
    // sqlite3_close refuses to close a connection that still has an open statement, so this comes
    // first.
    sqlite3_finalize(insert);
    if (sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr) != SQLITE_OK)
        qFatal("bare loop: commit failed");
    sqlite3_close(db);
}

// --- The table written the way the rebuild used to: one commit per row. ---

void commitEveryRow(const QString& database, const std::vector<Entry>& entries, bool rollbackJournal) {
    // Leaving write-ahead logging needs the database to itself, so the change is made on a
    // connection that is closed before the next one opens. With false, the file stays as
    // freshArchive left it.
    if (rollbackJournal) {
        sqlite3* db = nullptr;
        sqlite3_open_v2(QFile::encodeName(database).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_exec(db, "PRAGMA journal_mode=DELETE;", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    SQLiteDatabase db;
    db.DatabaseFile = database;
    if (!db.Connect())
        qFatal("cannot connect");
    db.SQLExecute(Archive::svuotaTabella());
    db.Commit();
    for (std::size_t j = 0; j < entries.size(); ++j) {
        // Only the row number, name and path vary; the other fields are fixed, because no invoice
        // is read here and just the writing is timed.
        db.SQLExecute(Archive::inserisciFattura({qint64(j), entries[j].name, entries[j].path,
                                                 QStringLiteral("Fornitore"), QStringLiteral("1"),
                                                 QStringLiteral("2019-10-02"), QStringLiteral("Bianchi Anna")}));
        // The commit is tried only if the insert left no error, and it ends a transaction for this
        // single row.
        if (db.Error() || !db.Commit())
            qFatal("insert failed: %s", qPrintable(db.ErrorMessage()));
    }
}

// Times are in seconds. lines counts the log lines of the run, and later sets how many lines the
// log-only measurement writes.
struct WorkerRun {
    double whole = 0;
    double table = 0;  // from the start of phase 4 to the end
    int lines = 0;
};

// Runs the real worker once with a sink wrapped around the caller's, which counts the lines and
// notes when phase 4 starts before passing each line on.
WorkerRun runWorker(const QString& folder, const QString& database, const LogSink& sink) {
    RebuildState state;
    state.reset(folder);
    WorkerRun run;
    QElapsedTimer timer;
    qint64 phase4 = 0;
    const LogSink counted = [&](const QString& line) {
        ++run.lines;
        // The phase is recognised by the text of its log line, so this must match what the worker
        // writes. Without a match phase4 stays 0 and the table time comes out equal to the whole.
        if (line.endsWith(u"Fase 4 - svuotamento tabella"))
            phase4 = timer.nsecsElapsed();
        sink(line);
    };
    timer.start();
    rebuildArchive(state, counted, database);
    const qint64 end = timer.nsecsElapsed();
    // A run that stopped early would look fast, so anything short of 100 ends the benchmark.
    if (state.progressValue != 100)
        qFatal("the rebuild did not complete");
    run.whole = double(end) / 1e9;
    // With the end at 2.0 s and phase 4 starting at 1.5 s, the table takes 0.5 s.
    run.table = double(end - phase4) / 1e9;
    return run;
}

}  // namespace

int main(int argc, char** argv) {
    prepareProcess();
    class App app(argc, argv);
    qInstallMessageHandler(dropDebugLog);
    const auto [count, rounds] = counts(app.arguments(), 10000, 3, "usage: bench_rebuild [invoices] [rounds]");

    QTemporaryDir scratch;
    const QString folder = scratch.filePath(QStringLiteral("fatture"));
    QDir().mkpath(folder);
    qint64 bytes = 0;
    for (int k = 0; k < count; ++k) {
        // Spreads the sizes over 3 to 100 lines without chance, so every benchmark run has the
        // same mix: k = 0, 1, 2, 3 give 3, 40, 77 and 16 lines.
        const int lines = 3 + (k * 37) % 98;
        const QByteArray xml =
            Fixtures::invoice({.supplier = "Fornitore " + QByteArray::number(k % 97) + " S.r.l.", .lines = lines});
        QByteArray file;
        // The number is written in base 36 and padded to five places: 35 becomes "0000z" and 36
        // becomes "00010".
        QString name = QStringLiteral("IT01234567890_%1").arg(k, 5, 36, QChar(u'0'));
        switch (k % 3) {
        case 0:
            file = xml;
            name += QStringLiteral(".xml");
            break;
        case 1:
            file = Fixtures::signedDer(xml);
            name += QStringLiteral(".xml.p7m");
            break;
        default:
            // Has the same extension as the DER case, so only the content tells the two envelope
            // kinds apart.
            file = Fixtures::base64(Fixtures::signedDer(xml), 76, "\r\n");
            name += QStringLiteral(".xml.p7m");
            break;
        }
        // Counts the files as stored, envelope and Base64 included, not the XML alone.
        bytes += file.size();
        write(folder + u'/' + name, file);
    }
    const std::vector<Entry> entries = listing(folder);

    const QString archive = scratch.filePath(QStringLiteral("dbFatture.sqlite"));
    const QString bareArchive = scratch.filePath(QStringLiteral("nudo.sqlite"));
    freshArchive(archive);
    freshArchive(bareArchive);

    QTextStream out(stdout);
    out << "invoices: " << count << " (a third each plain XML, DER, Base64; 3 to 100 lines), "
        << QString::number(double(bytes) / 1e6, 'f', 1) << " MB; best of " << rounds << " rounds\n";

    bareLoop(folder, bareArchive);  // warms the page cache for every run
    const double bare = best(rounds, [&] { bareLoop(folder, bareArchive); });

    // The huge start values make the first round win. The best run is chosen by its whole time,
    // and its table time and line count come from that same run.
    WorkerRun withLog{1e300, 1e300, 0}, withoutLog{1e300, 1e300, 0};
    // Both kinds of run alternate within a round, so a change in the machine's speed tends to
    // touch both.
    for (int i = 0; i < rounds; ++i) {
        // Each logged run begins without the log file of the one before.
        QFile::remove(Paths::logFile());
        const WorkerRun a = runWorker(folder, archive, App().logSink());
        if (a.whole < withLog.whole)
            withLog = a;
        const WorkerRun b = runWorker(folder, archive, [](const QString&) {});
        if (b.whole < withoutLog.whole)
            withoutLog = b;
    }

    // The log's open-append-close per line alone, for as many lines.
    const QString logOnly = scratch.filePath(QStringLiteral("solo.log"));
    const double logLines = best(rounds, [&] {
        QFile::remove(logOnly);
        LogFile log(logOnly);
        for (int i = 0; i < withLog.lines; ++i)
            log.append(QStringLiteral("preferenzeWindow.thread_importaFatture.Run - Fase 3 - ricerca venditori"));
    });

    // Where the worker's phase 3 goes: the decoder, the re-parse of its text
    // and the queries, each over every entry.
    std::vector<QString> texts(entries.size());
    // Besides being timed, this fills texts, which the re-parse needs; that in turn fills the
    // documents for the queries. The three measurements must keep this order.
    const double decoding = best(rounds, [&] {
        for (std::size_t i = 0; i < entries.size(); ++i)
            texts[i] = convertiFatturaInStringa(entries[i].path, [](const QString&) {});
    });
    std::vector<XmlDocument> documents(entries.size());
    const double reparsing = best(rounds, [&] {
        for (std::size_t i = 0; i < entries.size(); ++i)
            documents[i].LoadXml(texts[i]);
    });
    const double querying = best(rounds, [&] {
        for (const XmlDocument& document : documents)
            (void)InvoiceSummary::of(document);
    });

    const QString perRow = scratch.filePath(QStringLiteral("riga.sqlite"));
    freshArchive(perRow);
    // The two per-row measurements are single runs, not the best of several.
    const double perRowWal = seconds([&] { commitEveryRow(perRow, entries, false); });
    // Made anew, so that the second measurement does not begin with the rows of the first.
    freshArchive(perRow);
    const double perRowJournal = seconds([&] { commitEveryRow(perRow, entries, true); });

    const auto line = [&](const char* what, double value, const QString& more = {}) {
        out << QString::fromLatin1(what).leftJustified(58) << QString::number(value, 'f', 3).rightJustified(8) << " s"
            << more << '\n';
    };
    // Gives a divided by b with two decimals: 3.0 and 2.0 become "(1.50x)" after two spaces.
    const auto ratio = [](double a, double b) { return QStringLiteral("  (%1x)").arg(a / b, 0, 'f', 2); };
    line("bare loop (read, CMS, parse, queries, one transaction)", bare);
    line("worker, with the program's log", withLog.whole, ratio(withLog.whole, bare) + " of the bare loop");
    line("worker, log lines dropped", withoutLog.whole, ratio(withoutLog.whole, bare) + " of the bare loop");
    // The temporary string behind qPrintable lives until the end of the statement, so the pointer
    // holds during the call.
    line(qPrintable(QStringLiteral("the log alone: %1 lines, opened and closed each").arg(withLog.lines)), logLines);
    line("  of which the decoder (read, CMS, parse, write as text)", decoding);
    line("  of which the re-parse of the decoder's text", reparsing);
    line("  of which the four queries", querying);
    line("worker's table writing (phases 4-5, one transaction)", withLog.table);
    line("the same rows, one commit per row (write-ahead log)", perRowWal,
         ratio(perRowWal, withLog.table) + " of one transaction");
    line("the same rows, one commit per row (rollback journal)", perRowJournal,
         ratio(perRowJournal, withLog.table) + " of one transaction");
    // Calculated, not measured: the worker's own table time is replaced by that of the per-row
    // writing. A whole of 10 s with 1 s of table and 31 s per row gives 40 s, shown as 4.0x.
    const double oldRebuild = withLog.whole - withLog.table + perRowJournal;
    line("a rebuild committing every row (rollback journal)", oldRebuild,
         QStringLiteral("  (the worker is %1x faster)").arg(oldRebuild / withLog.whole, 0, 'f', 1));
    return 0;
}
