#pragma once

#include <QString>
#include <QtGlobal>

#include "shell/core/paths.h"
#include "shell/core/sqlite_database.h"

// The invoice archive: the table `fatture` of "dbFatture.sqlite". Every use
// makes its own SQLiteDatabase, connects, runs its statement, commits or rolls
// back and drops the object; a connection is never shared between threads.

// Every statement the program issues on the archive.
namespace Archive {

// The supplier list: number of invoices and supplier, one row per supplier.
SQLStatement listaFornitori();
// The suppliers whose name contains the text; "%" and "_" keep their meaning.
SQLStatement ricercaFornitori(const QString& testo);
// ID, number and date of every invoice of one supplier.
SQLStatement fattureFornitore(const QString& fornitore);

// The invoices of one supplier between the start and end dates (each a date
// text or empty), and which of the four cases applied (1 start only, 2 both,
// 3 end only, 4 none).
struct FattureConDate {
    int caso;
    SQLStatement statement;
};
FattureConDate fattureConDate(const QString& fornitore, const QString& inizio, const QString& fine);

// The file of one invoice.
SQLStatement percorsoFattura(qint64 id);

// The rebuild: empty the table, then one row per entry.
SQLStatement svuotaTabella();
struct RigaFattura {
    qint64 id = 0;
    QString nomeFile;
    QString percorsoFile;
    QString fornitore;
    QString numeroFattura;
    QString dataFattura;
    QString cliente;
};
SQLStatement inserisciFattura(const RigaFattura& riga);

// First start: creates the database with an empty table when the file does not
// exist, and leaves anything that does exist alone. False, with the reason in
// *errore, when the file could not be made; no half-made file is left behind.
bool creaSeManca(const QString& file = Paths::databaseFile(), QString* errore = nullptr);

}  // namespace Archive
