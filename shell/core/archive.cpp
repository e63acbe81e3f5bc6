#include "shell/core/archive.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <sqlite3.h>

namespace Archive {

namespace {
const QString kFattureDelFornitore =
    QStringLiteral("SELECT ID,numeroFattura,dataFattura FROM fatture WHERE fornitore = ?");
}

SQLStatement listaFornitori() {
    return {QStringLiteral("SELECT COUNT(*),fornitore FROM fatture GROUP BY fornitore;"), {}};
}

SQLStatement ricercaFornitori(const QString& testo) {
    return {QStringLiteral("SELECT COUNT(*),fornitore FROM fatture WHERE fornitore LIKE '%' || ? || '%' "
                           "GROUP BY fornitore;"),
            {testo}};
}

SQLStatement fattureFornitore(const QString& fornitore) { return {kFattureDelFornitore + u';', {fornitore}}; }

FattureConDate fattureConDate(const QString& fornitore, const QString& inizio, const QString& fine) {
    // Today is the user's day: SQLite's plain 'now' is the UTC one, a day off
    // for an hour or two after midnight in Italy.
    if (!inizio.isEmpty() && fine.isEmpty())
        return {1,
                {kFattureDelFornitore + QStringLiteral(" AND dataFattura BETWEEN date(?) AND date('now','localtime');"),
                 {fornitore, inizio}}};
    if (!inizio.isEmpty())
        return {2,
                {kFattureDelFornitore + QStringLiteral(" AND dataFattura BETWEEN date(?) AND date(?);"),
                 {fornitore, inizio, fine}}};
    // An end date alone: everything dated up to it. An empty date is left out,
    // as the two cases with a start date leave it out.
    if (!fine.isEmpty())
        return {3,
                {kFattureDelFornitore + QStringLiteral(" AND dataFattura <> '' AND dataFattura <= date(?);"),
                 {fornitore, fine}}};
    return {4, fattureFornitore(fornitore)};
}

SQLStatement percorsoFattura(qint64 id) {
    return {QStringLiteral("SELECT percorsoFile FROM fatture WHERE ID = ?;"), {id}};
}

SQLStatement svuotaTabella() { return {QStringLiteral("DELETE FROM fatture;"), {}}; }

SQLStatement inserisciFattura(const RigaFattura& riga) {
    // By position, without a column list: the table has these seven columns.
    return {QStringLiteral("INSERT INTO fatture VALUES (?,?,?,?,?,?,?);"),
            {riga.id, riga.nomeFile, riga.percorsoFile, riga.fornitore, riga.numeroFattura, riga.dataFattura,
             riga.cliente}};
}

bool creaSeManca(const QString& file, QString* errore) {
    const QFileInfo target(file);
    if (target.exists() || target.isSymLink())
        return true;
    auto report = [errore](const QString& message) {
        if (errore)
            *errore = message;
        return false;
    };

    // Made under a temporary name and moved in whole: an interrupted first
    // start must not leave an empty database, which would pass for the archive.
    QTemporaryFile building(target.absoluteFilePath() + QStringLiteral(".XXXXXX"));
    if (!building.open())
        return report(building.errorString());
    building.close();

    sqlite3* db = nullptr;
    const QByteArray name = QFile::encodeName(building.fileName());
    int rc = sqlite3_open_v2(name.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db,
                          "CREATE TABLE fatture (ID INTEGER, nomeFile TEXT, percorsoFile TEXT, fornitore TEXT, "
                          "numeroFattura TEXT, dataFattura TEXT, cliente TEXT);",
                          nullptr, nullptr, nullptr);
    // Readers never wait for the rebuild's writer in this mode.
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, "PRAGMA journal_mode=WAL;", nullptr, nullptr, nullptr);
    const QString failure = rc == SQLITE_OK ? QString() : QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_close(db);
    if (rc != SQLITE_OK)
        return report(failure);

    // Never replaces a file that appeared meanwhile.
    if (building.rename(target.absoluteFilePath())) {
        building.setAutoRemove(false);  // the name is now the archive's
        return true;
    }
    if (QFileInfo::exists(target.absoluteFilePath()))
        return true;
    return report(building.errorString());
}

}  // namespace Archive
