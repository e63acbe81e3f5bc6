#include <QCursor>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QToolButton>
#include <sqlite3.h>

#include "shell/app.h"
#include "shell/core/archive.h"
#include "shell/core/paths.h"
#include "support/archive_file.h"
#include "support/invoice_fixtures.h"
#include "support/listbox_cells.h"
#include "support/log_lines.h"
#include "support/message_box.h"
#include "support/test_main.h"
#include "viewer/listbox.h"
#include "viewer/main_window.h"

using Archive::RigaFattura;
using TestSupport::makeArchive;
using TestSupport::removeArchive;

namespace {

using TestSupport::clickCell;
using TestSupport::rowsOf;

// The invoice list as a supplier click leaves it, written directly.
void showInvoices(const QStringList& ids) {
    Listbox* list = mainWindow().listbox_fatture;
    list->DeleteAllRows();
    for (const QString& id : ids) {
        list->AddRow();
        list->setCell(list->LastIndex(), 0, id);
        list->setCell(list->LastIndex(), 1, QStringLiteral("n") + id);
        list->setCell(list->LastIndex(), 2, QStringLiteral("2019-01-01"));
    }
}

}  // namespace

// The middle column: the invoices of one supplier, opened by a click.
class TestInvoiceList : public QObject {
    Q_OBJECT

    QTemporaryDir m_folder;
    QString m_invoice;  // a real invoice file, listed as ID 1
    const QString m_missing = QStringLiteral("/nessuna/cartella/sparita.xml");

    void makeTheArchive() {
        makeArchive({
            {0, "sparita.xml", m_missing, QStringLiteral("Rossi S.p.A."), "1", "2019-01-01", "C"},
            {1, "vera.xml", m_invoice, QStringLiteral("Rossi S.p.A."), "2", "2019-06-15", "C"},
        });
    }

private slots:
    void initTestCase() {
        App().Event_Open();
        m_invoice = m_folder.filePath(QStringLiteral("vera.xml"));
        QFile file(m_invoice);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(Fixtures::invoice());
        file.close();
        makeTheArchive();
        mainWindow();
    }

    void init() {
        makeTheArchive();
        mainWindow().mostraManuale();
        ShownBox::close();
        QFile::remove(Paths::logFile());
    }

    void clickingAnInvoiceOpensIt_data() {
        QTest::addColumn<int>("column");
        QTest::newRow("on the ID") << 0;
        QTest::newRow("on the number") << 1;
        QTest::newRow("on the date") << 2;
    }
    void clickingAnInvoiceOpensIt() {
        QFETCH(int, column);
        class mainWindow& w = mainWindow();
        App().fileXML.reset();
        showInvoices({"0", "1"});
        clickCell(w.listbox_fatture, 1, column);

        QVERIFY(App().fileXML);
        QCOMPARE(w.gui_filename->text(), QStringLiteral("vera.xml"));
        QVERIFY(w.gui_stampaFatturaSingola->isEnabled());
        QVERIFY(!ShownBox::current().open);
        // The click itself leaves the list as it was.
        QCOMPARE(rowsOf(w.listbox_fatture).size(), 2);
        const QStringList log = TestSupport::logFileLines(Qt::SkipEmptyParts);
        QVERIFY(log.size() >= 2);
        QCOMPARE(log.at(0), QStringLiteral("mainWindow.listboxFatture:CellClick - Database connesso regolarmente"));
        QCOMPARE(
            log.at(1),
            QStringLiteral("mainWindow.listbox_fatture.CellClick - SELECT percorsoFile FROM fatture WHERE ID = 1;"));
    }

    void aFileNoLongerThereIsReportedByTheLoad() {
        class mainWindow& w = mainWindow();
        showInvoices({"0", "1"});
        clickCell(w.listbox_fatture, 0, 0);
        const ShownBox box = ShownBox::current();
        QVERIFY(box.open);
        QCOMPARE(box.cosa, QStringLiteral("Eccezione sollevata!"));
        QVERIFY2(box.spiega.contains(QStringLiteral("sparita.xml")), qPrintable(box.spiega));
        // Back to the manual: the list emptied, the date controls off.
        QCOMPARE(w.listbox_fatture->rowCount(), 0);
        QVERIFY(!w.gui_dataInizioBtn->isEnabled());
    }

    void rowsThatNameNoInvoiceLoadNothing_data() {
        QTest::addColumn<QString>("id");
        QTest::newRow("an ID no longer in the archive") << QStringLiteral("7");
        QTest::newRow("not a number") << QStringLiteral("x");
    }
    void rowsThatNameNoInvoiceLoadNothing() {
        QFETCH(QString, id);
        class mainWindow& w = mainWindow();
        App().fileXML.reset();
        showInvoices({id});
        clickCell(w.listbox_fatture, 0, 0);
        QVERIFY(!App().fileXML);
        QVERIFY(!ShownBox::current().open);
        QCOMPARE(w.gui_filename->text(), QString());
        QCOMPARE(rowsOf(w.listbox_fatture).size(), 1);
    }

    void aClickBelowTheRowsDoesNothing() {
        class mainWindow& w = mainWindow();
        showInvoices({"1"});
        const QPoint below(40, 10 * Listbox::kRowHeight);
        QCursor::setPos(w.listbox_fatture->viewport()->mapToGlobal(below));
        // The pointer decides, not the cell the event names.
        QVERIFY(!w.listbox_fatture_CellClick(0, 0, 1, 1));
        QTest::mouseClick(w.listbox_fatture->viewport(), Qt::LeftButton, {}, below);
        QCOMPARE(w.gui_filename->text(), QString());
        QVERIFY(TestSupport::logFileLines(Qt::SkipEmptyParts).isEmpty());
    }

    void withoutAnArchive() {
        class mainWindow& w = mainWindow();
        showInvoices({"1"});
        removeArchive();
        clickCell(w.listbox_fatture, 0, 0);
        const ShownBox box = ShownBox::current();
        QVERIFY(box.open);
        QCOMPARE(box.cosa, QStringLiteral("Impossibile connettersi database!"));
        QCOMPARE(box.dove, QStringLiteral("Locazione:mainWindow.listbox_fatture.CellClick"));
        QVERIFY(!box.spiega.isEmpty());
        QCOMPARE(TestSupport::logFileLines(Qt::SkipEmptyParts),
                 QStringList{QStringLiteral("mainWindow.listboxFatture:CellClick - The database couldn't be opened. "
                                            "Error: ") +
                             box.spiega});
        QCOMPARE(w.gui_filename->text(), QString());
        QVERIFY(!QFile::exists(Paths::databaseFile()));
    }

    void aFailedQueryIsReportedAndLoadsNothing() {
        class mainWindow& w = mainWindow();
        showInvoices({"1"});
        removeArchive();
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open(Paths::databaseFile().toUtf8().constData(), &db), SQLITE_OK);
        QCOMPARE(sqlite3_exec(db, "CREATE TABLE altro (x TEXT);", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);

        clickCell(w.listbox_fatture, 0, 0);
        const ShownBox box = ShownBox::current();
        QVERIFY(box.open);
        QCOMPARE(box.cosa, QStringLiteral("Impossibile effettuare la query SQL"));
        QCOMPARE(box.dove, QStringLiteral("Locazione:mainWindow.listbox_fatture.CellClick"));
        QVERIFY2(box.spiega.contains(QStringLiteral("fatture")), qPrintable(box.spiega));
        QCOMPARE(w.gui_filename->text(), QString());
        QCOMPARE(rowsOf(w.listbox_fatture).size(), 1);
    }
};

BRUVALLINA_TEST_MAIN(TestInvoiceList)
#include "test_invoice_list.moc"
