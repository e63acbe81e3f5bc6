// Stands in for the rebuild worker until it lands, so the window builds and
// its tests can drive the shared values by hand. Removed with the worker's merge.
#include <QMutexLocker>

#include "importer/core/rebuild.h"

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
    m_failure.store(kind);
}

void RebuildState::reset(const QString& folder) {
    setDirectoryDiLavoroThread(folder);
    progressValue = 0;
    tuttoImportatoCorrettamente = true;
    setFileSbagliato(QString());
    setFailure(Failure::None, QString());
}

void rebuildArchive(RebuildState& state, const LogSink&, const QString&) {
    state.setFailure(RebuildState::Failure::Database, QStringLiteral("worker not built yet"));
}
