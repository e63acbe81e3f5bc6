#include "importer/core/rebuild.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <cerrno>
#include <dirent.h>
#include <optional>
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

}  // namespace

void rebuildArchive(RebuildState& state, const LogSink& log, const QString& databaseFile) {
    // Phase 1: the paths.
    state.progressValue = 0;
    log(kPrefix + QStringLiteral("Fase 1 - ottengo i percorsi dei files"));
    const QString folder = state.directoryDiLavoroThread();
    // A folder that is not there (a disk unplugged, a line end typed into the
    // text) must not empty the archive as an empty folder would.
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
    for (std::size_t i = 0; i < entries.size(); ++i) {
        log(kPrefix + QStringLiteral("Fase 3 - Ciclo For (iterazione n.") + QString::number(i) + u')');
        log(kPrefix + QStringLiteral("Fase 3 - convertiFatturaInStringa"));
        XmlDocument document;
        try {
            document.LoadXml(convertiFatturaInStringa(entries[i].path, log));
        } catch (const XmlException&) {
            log(kPrefix + QStringLiteral("Fase 3 - convertiFatturaInStringa - ECCEZIONE RILEVATA"));
            state.setFileSbagliato(entries[i].name);
            state.tuttoImportatoCorrettamente = false;
            return;
        }
        const InvoiceSummary summary = InvoiceSummary::of(document);
        log(kPrefix + QStringLiteral("Fase 3 - ricerca venditori"));
        log(kPrefix + QStringLiteral("Fase 3 - ricerca numeri fattura"));
        log(kPrefix + QStringLiteral("Fase 3 - ricerca date fattura"));
        log(kPrefix + QStringLiteral("Fase 3 - ricerca clienti"));
        summaries.push_back(summary);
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
