#include "importer/core/rebuild.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QStringList>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <dirent.h>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "importer/core/converti_fattura.h"
#include "shell/core/archive.h"
#include "viewer/decoding/invoice_decoding.h"
#include "viewer/decoding/invoice_summary.h"
#include "viewer/decoding/xml.h"

QString RebuildState::directoryDiLavoroThread() const {
    QMutexLocker lock(&m_mutex);
    return m_folder;
}

void RebuildState::setDirectoryDiLavoroThread(const QString& folder) {
    QMutexLocker lock(&m_mutex);
    m_folder = folder;
}

QString RebuildState::fileSbagliato() const {
    QMutexLocker lock(&m_mutex);
    return m_fileSbagliato;
}

void RebuildState::setFileSbagliato(const QString& name) {
    QMutexLocker lock(&m_mutex);
    m_fileSbagliato = name;
}

QString RebuildState::failureDetail() const {
    QMutexLocker lock(&m_mutex);
    return m_failureDetail;
}

void RebuildState::setFailure(Failure kind, const QString& detail) {
    {
        QMutexLocker lock(&m_mutex);
        m_failureDetail = detail;
    }
    // After the detail: whoever sees the kind finds its detail written.
    m_failure.store(kind);
}

void RebuildState::reset(const QString& folder) {
    setDirectoryDiLavoroThread(folder);
    progressValue = 0;
    fattureImportate = 0;
    tuttoImportatoCorrettamente = true;
    setFileSbagliato(QString());
    setFailure(Failure::None, QString());
}

namespace {

const QString kPrefix = QStringLiteral("preferenzeWindow.thread_importaFatture.Run - ");

struct Entry {
    QString name;
    QString path;  // native
};

// Every direct child of the folder, in the order the system lists them: no
// sorting and no filter, so hidden entries, sub-folders, special files and
// broken links are all there, a link as itself. Nothing when the folder
// cannot be listed.
std::optional<std::vector<Entry>> listFolder(const QString& folder) {
    DIR* dir = opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return std::nullopt;
    const QString base = folder.endsWith(u'/') ? folder : folder + u'/';
    std::vector<Entry> entries;
    errno = 0;
    while (const dirent* child = readdir(dir)) {
        const QByteArray raw(child->d_name);
        if (raw != "." && raw != "..") {
            const QString name = QFile::decodeName(raw);
            entries.push_back({name, QDir::toNativeSeparators(base + name)});
        }
        errno = 0;
    }
    const bool complete = errno == 0;
    closedir(dir);
    if (!complete)
        return std::nullopt;
    return entries;
}

// What phase 3 makes of one entry: the lines it logs, in their order, and the
// invoice's fields, or none when the entry is not an invoice.
struct DecodedEntry {
    QStringList lines;
    std::optional<InvoiceSummary> summary;
    std::exception_ptr failure;  // anything else thrown, passed on as it came
};

DecodedEntry decodeEntry(std::size_t i, const Entry& entry) {
    DecodedEntry decoded;
    const LogSink collect = [&decoded](const QString& line) { decoded.lines << line; };
    try {
        collect(kPrefix + QStringLiteral("Fase 3 - Ciclo For (iterazione n.") + QString::number(i) + u')');
        collect(kPrefix + QStringLiteral("Fase 3 - convertiFatturaInStringa"));
        XmlDocument document;
        try {
            document.LoadXml(convertiFatturaInStringa(entry.path, collect));
        } catch (const XmlException&) {
            collect(kPrefix + QStringLiteral("Fase 3 - convertiFatturaInStringa - ECCEZIONE RILEVATA"));
            return decoded;
        }
        decoded.summary = InvoiceSummary::of(document);
        collect(kPrefix + QStringLiteral("Fase 3 - ricerca venditori"));
        collect(kPrefix + QStringLiteral("Fase 3 - ricerca numeri fattura"));
        collect(kPrefix + QStringLiteral("Fase 3 - ricerca date fattura"));
        collect(kPrefix + QStringLiteral("Fase 3 - ricerca clienti"));
    } catch (...) {
        decoded.summary.reset();
        decoded.failure = std::current_exception();
    }
    return decoded;
}

// Decodes the entries ahead of the one the worker is at on a few threads of
// its own, so that the decoder's and the re-parse's time is spread over the
// cores while the worker still takes the results, and logs their lines, one
// entry at a time in listing order. No entry is started more than a window
// ahead of the worker, so what is held stays small whatever the folder's
// size; the destructor waits for the entries in flight and ends the threads,
// so nothing outlives the rebuild (nor runs on after it stopped at an entry).
class Lookahead {
public:
    explicit Lookahead(const std::vector<Entry>& entries) : m_entries(entries) {
        // The worker decodes as well when its next entry is not started yet,
        // so one core needs no thread at all.
        const int helpers = std::clamp(QThread::idealThreadCount() - 1, 0, kMaxThreads);
        m_window = std::size_t(helpers + 1) * kEntriesPerThread;
        m_slots.resize(m_window);
        m_threads.reserve(std::size_t(helpers));
        try {
            for (int t = 0; t < helpers; ++t)
                m_threads.emplace_back([this] { run(); });
        } catch (const std::exception&) {
            // The system gave fewer threads: the worker makes up for them.
        }
    }

    ~Lookahead() {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_room.notify_all();
        for (std::thread& thread : m_threads)
            thread.join();
    }

    Lookahead(const Lookahead&) = delete;
    Lookahead& operator=(const Lookahead&) = delete;

    // Entry i, once decoded; the entries are taken in order, each once.
    DecodedEntry take(std::size_t i) {
        std::unique_lock lock(m_mutex);
        DecodedEntry decoded;
        if (m_next == i) {
            ++m_next;  // not started by any thread: decoded here
            lock.unlock();
            decoded = decodeEntry(i, m_entries[i]);
            lock.lock();
        } else {
            std::optional<DecodedEntry>& slot = m_slots[i % m_window];
            m_ready.wait(lock, [&] { return slot.has_value(); });
            decoded = std::move(*slot);
            slot.reset();
        }
        m_taken = i + 1;
        lock.unlock();
        m_room.notify_all();
        return decoded;
    }

private:
    // Past eight decoding at once the rebuild gains little: what is left is
    // the worker's own, the log and the table.
    static constexpr int kMaxThreads = 7;
    static constexpr std::size_t kEntriesPerThread = 4;

    void run() {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_room.wait(lock, [&] { return m_stopping || m_next >= m_entries.size() || m_next < m_taken + m_window; });
            if (m_stopping || m_next >= m_entries.size())
                return;
            const std::size_t i = m_next++;
            lock.unlock();
            DecodedEntry decoded = decodeEntry(i, m_entries[i]);
            lock.lock();
            // Entry i started only once the one a window before it was taken,
            // so its slot is free.
            m_slots[i % m_window] = std::move(decoded);
            m_ready.notify_all();
        }
    }

    const std::vector<Entry>& m_entries;
    std::size_t m_window = 0;
    std::mutex m_mutex;
    std::condition_variable m_room;                    // a thread may start another entry, or stop
    std::condition_variable m_ready;                   // an entry was decoded
    std::vector<std::optional<DecodedEntry>> m_slots;  // entry i at i % m_window
    std::size_t m_next = 0;                            // the first entry not started
    std::size_t m_taken = 0;                           // the entries the worker has taken
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};

}  // namespace

void rebuildArchive(RebuildState& state, const LogSink& log, const QString& databaseFile) {
    // Phase 1: the paths.
    state.progressValue = 0;
    log(kPrefix + QStringLiteral("Fase 1 - ottengo i percorsi dei files"));
    const QString folder = state.directoryDiLavoroThread();
    // A folder that is not there (a disk unplugged, a line end typed into the
    // text) must not empty the archive as an empty folder would. The listing
    // alone would refuse most such texts, but it reads one only up to a NUL
    // in it, and would list that other folder; Qt refuses the whole text.
    std::optional<std::vector<Entry>> listed;
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        listed = listFolder(folder);
    if (!listed) {
        log(kPrefix + QStringLiteral("Cartella di lavoro non trovata: ") + folder);
        state.setFailure(RebuildState::Failure::Folder, folder);
        return;
    }
    std::vector<Entry> entries;
    entries.reserve(listed->size());
    for (Entry& entry : *listed)
        if (!InvoiceFile::isTimeStamp(entry.name))
            entries.push_back(std::move(entry));

    // Phase 2: the names, from the same listing.
    state.progressValue = 20;
    log(kPrefix + QStringLiteral("Fase 2 - ottengo i nomi dei files"));

    // Phase 3: the invoice data.
    state.progressValue = 40;
    log(kPrefix + QStringLiteral("Fase 3 - ottengo i dati fattura"));
    std::vector<InvoiceSummary> summaries;
    summaries.reserve(entries.size());
    {
        Lookahead ahead(entries);
        for (std::size_t i = 0; i < entries.size(); ++i) {
            DecodedEntry decoded = ahead.take(i);
            for (const QString& line : std::as_const(decoded.lines))
                log(line);
            if (decoded.failure)
                std::rethrow_exception(decoded.failure);
            if (!decoded.summary) {
                state.setFileSbagliato(entries[i].name);
                state.tuttoImportatoCorrettamente = false;
                return;  // the work in flight is waited for as `ahead` goes
            }
            summaries.push_back(std::move(*decoded.summary));
        }
    }

    // Phase 4: emptying the table. The rows go in within the same transaction,
    // so whoever reads the archive (and whatever stops this process) finds
    // either the old rows or all of the new ones.
    state.progressValue = 60;
    log(kPrefix + QStringLiteral("Fase 4 - svuotamento tabella"));
    SQLiteDatabase db;
    db.DatabaseFile = databaseFile;
    db.BusyTimeoutMs = SQLiteDatabase::kWriterBusyTimeoutMs;
    const auto databaseFailed = [&](const QString& message) {
        db.Rollback();
        state.setFailure(RebuildState::Failure::Database, message);
    };
    if (!db.Connect()) {
        log(kPrefix + QStringLiteral("The database couldn't be opened. Error: ") + db.ErrorMessage());
        return databaseFailed(db.ErrorMessage());
    }
    db.UseWriteAheadLog();
    if (db.BeginImmediate())
        db.SQLExecute(Archive::svuotaTabella());
    if (db.Error()) {
        log(kPrefix + QStringLiteral("Impossibile eliminare la tabella SQL"));
        return databaseFailed(db.ErrorMessage());
    }

    // Phase 5: the rows.
    state.progressValue = 80;
    log(kPrefix + QStringLiteral("Fase 5 - inserimento valori nel database"));
    log(kPrefix + QStringLiteral("Database connesso regolarmente"));
    const auto transactionLost = [&](const QString& message) {
        log(kPrefix + QStringLiteral("Impossibile salvare i dati SQL"));
        databaseFailed(message);
    };
    static constexpr const char* kRow = "riga";
    for (std::size_t j = 0; j < entries.size(); ++j) {
        if (!db.Savepoint(kRow))
            return transactionLost(db.ErrorMessage());
        const InvoiceSummary& summary = summaries[j];
        db.SQLExecute(Archive::inserisciFattura({qint64(j), entries[j].name, entries[j].path, summary.fornitore,
                                                 summary.numeroFattura, summary.dataFattura, summary.cliente}));
        if (db.Error()) {
            const QString message = db.ErrorMessage();
            log(kPrefix + QStringLiteral("Impossibile inserire i dati SQL"));
            // Some failures (a full disk) take the whole transaction with them.
            if (!db.RollbackToSavepoint(kRow) || !db.ReleaseSavepoint(kRow))
                return transactionLost(message);
            continue;
        }
        if (!db.ReleaseSavepoint(kRow))
            return transactionLost(db.ErrorMessage());
        log(kPrefix + QStringLiteral("inserita fattura n° ") + QString::number(j));
    }
    if (!db.Commit())
        return transactionLost(db.ErrorMessage());

    state.fattureImportate = qint32(entries.size());
    state.tuttoImportatoCorrettamente = true;
    state.progressValue = 100;
}
