#pragma once

#include <QMutex>
#include <QString>
#include <atomic>

#include "shell/core/log_sink.h"

// The values that the start button, the rebuild's worker and the progress
// timer share. Each is read and written whole: the numbers as atomics, the
// texts under a lock. The worker writes fileSbagliato before it clears
// tuttoImportatoCorrettamente, fattureImportate before progressValue reaches
// 100, and a failure's detail before its kind.
class RebuildState {
public:
    // The folder to read; the start button writes it before the worker starts.
    QString directoryDiLavoroThread() const;
    void setDirectoryDiLavoroThread(const QString& folder);

    std::atomic<double> progressValue{0};
    std::atomic<qint32> fattureImportate{0};
    std::atomic<bool> tuttoImportatoCorrettamente{true};

    // The name of the entry that is not an invoice.
    QString fileSbagliato() const;
    void setFileSbagliato(const QString& name);

    // The ends that are not about an entry: the archive could not be opened
    // or written (the detail is SQLite's message), or the folder text names
    // no existing folder (the detail is that text).
    enum class Failure { None, Database, Folder };
    Failure failure() const { return m_failure.load(); }
    QString failureDetail() const;
    void setFailure(Failure kind, const QString& detail);

    // The start button's reset: the opening values, no failure, a new folder.
    void reset(const QString& folder);

private:
    mutable QMutex m_mutex;
    QString m_folder;
    QString m_fileSbagliato;
    QString m_failureDetail;
    std::atomic<Failure> m_failure{Failure::None};
};

// The worker: lists the folder, decodes every entry and rebuilds the table
// `fatture` of the database file in one transaction. Runs on the calling
// thread, touches no window, and reports through `state` and `log` alone.
void rebuildArchive(RebuildState& state, const LogSink& log, const QString& databaseFile);
