/*
 * Drives the invoice viewer's main window through its supplier list, checking the rows shown, the
 * message box and the log file. A small archive is written first. Searches typed in the field then
 * narrow the list of suppliers, and a click on a supplier fills the invoice list and its label.
 * The early tests share one window and one archive, so their order matters: the later ones remove,
 * lock or replace the database and leave it that way. Most checks of the log count on it having
 * been deleted just before the action under test.
 */
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <sqlite3.h>

#include "shell/app.h"
#include "shell/core/archive.h"
#include "shell/core/paths.h"
#include "support/archive_file.h"
#include "support/listbox_cells.h"
#include "support/log_lines.h"
#include "support/message_box.h"
#include "support/test_main.h"
#include "viewer/listbox.h"
#include "viewer/main_window.h"

using Archive::RigaFattura;

namespace {

// The apostrophe is the point of this name: in SQL text it would end a string literal unless
// quoted, so searches and clicks on it exercise the quoting.
const QString kArte = QStringLiteral("L'Arte del Pane");

using TestSupport::clickCell;
using TestSupport::makeArchive;
using TestSupport::removeArchive;
using TestSupport::rowsOf;

// Replaces the field's text and then presses Return, because setting the text alone does not run
// the search. An empty text brings back the full list.
void typeSearch(const QString& text) {
    // The word class is needed: the function mainWindow() hides the type of the same name, so the
    // plain name would not be read as a type here.
    class mainWindow& w = mainWindow();
    w.gui_ricercaFornitori->setText(text);
    QTest::keyClick(w.gui_ricercaFornitori, Qt::Key_Return);
}

}  // namespace

// Qt Test runs the slots in the order they are declared, and init() again before each data row.
// Tests that need the five starting invoices must therefore stay above archiveProblems, which
// removes the archive.
class TestSupplierList : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        App().Event_Open();
        // Five invoices from four suppliers. Rossi has two, so its count is 2, while ACME srl and
        // Acme Srl differ only in case and must stay two suppliers. Invoice 3 has an empty number.
        // Changing a row here changes the expected values in the tests below.
        makeArchive({
            {0, "a.xml", "/f/a.xml", QStringLiteral("Rossi S.p.A."), "1", "2019-01-01", "C"},
            {1, "b.xml", "/f/b.xml", QStringLiteral("Rossi S.p.A."), "2", "2019-06-15", "C"},
            {2, "c.xml", "/f/c.xml", kArte, "A/7", "2019-06-15", "C"},
            {3, "d.xml", "/f/d.xml", QStringLiteral("ACME srl"), "", "2018-03-03", "C"},
            {4, "e.xml", "/f/e.xml", QStringLiteral("Acme Srl"), "9", "2018-03-04", "C"},
        });
        // Creates the window now that the archive exists, so its first fill finds the table.
        mainWindow();
    }

    // A box or log left by the previous test or data row would otherwise satisfy, or spoil, the
    // checks of the next one.
    void init() {
        ShownBox::close();
        QFile::remove(Paths::logFile());
    }

    void listsEverySupplierWithItsCount() {
        class mainWindow& w = mainWindow();
        w.ripopolaListBoxFornitori();
        QStringList rows = rowsOf(w.listbox_fornitori);
        rows.sort();  // no statement sorts: the database's order is not checked
        // Rows read as count|name. The sort goes by character code, so capitals come first and
        // "1|ACME srl" stands before "1|Acme Srl".
        QCOMPARE(rows, (QStringList{"1|ACME srl", "1|Acme Srl", "1|" + kArte, "2|Rossi S.p.A."}));
        QVERIFY(TestSupport::logFileLines(Qt::SkipEmptyParts).isEmpty());  // the refill writes no log line
        QVERIFY(!ShownBox::current().open);
    }

    // Each row gives a search text and the suppliers it must leave. The expectations follow LIKE
    // in SQLite, where ASCII case is ignored and the wildcards work from the field: in "R_ssi" the
    // underscore stands for the o, and in "Ro%A." the percent covers "ssi S.p.".
    void searchMatchesAnywhere_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("suppliers");
        QTest::newRow("start") << QStringLiteral("Ros") << QStringList{"Rossi S.p.A."};
        QTest::newRow("middle") << QStringLiteral("del") << QStringList{kArte};
        QTest::newRow("end") << QStringLiteral("srl") << QStringList{"ACME srl", "Acme Srl"};
        QTest::newRow("lower against capitals") << QStringLiteral("acme") << QStringList{"ACME srl", "Acme Srl"};
        QTest::newRow("apostrophe") << QStringLiteral("L'A") << QStringList{kArte};
        QTest::newRow("underscore is any letter") << QStringLiteral("R_ssi") << QStringList{"Rossi S.p.A."};
        QTest::newRow("percent is any text") << QStringLiteral("Ro%A.") << QStringList{"Rossi S.p.A."};
        QTest::newRow("nothing") << QStringLiteral("zzz") << QStringList{};
        QTest::newRow("empty lists all") << QString() << QStringList{"ACME srl", "Acme Srl", kArte, "Rossi S.p.A."};
    }
    void searchMatchesAnywhere() {
        QFETCH(QString, text);
        QFETCH(QStringList, suppliers);
        typeSearch(text);
        // Column 1 holds the name and column 0 the count. Both lists are sorted before comparing,
        // so the order of the rows is left open.
        QStringList found;
        for (int r = 0; r < mainWindow().listbox_fornitori->rowCount(); ++r)
            found << mainWindow().listbox_fornitori->Cell(r, 1);
        found.sort();
        suppliers.sort();
        QCOMPARE(found, suppliers);
        const QStringList log = TestSupport::logFileLines(Qt::SkipEmptyParts);
        QCOMPARE(log.size(), 2);
        // The comparisons are case-sensitive, and the two lines differ on purpose in this check:
        // KeyDown for the connection, keyDown for the query.
        QCOMPARE(log.at(0), QStringLiteral("mainWindow.gui_ricercaFornitori.KeyDown - Database connesso regolarmente"));
        QVERIFY(log.at(1).startsWith(QStringLiteral("mainWindow.gui_ricercaFornitori.keyDown - SELECT")));
        QVERIFY2(log.at(1).contains(TestSupport::sqlQuoted(text)), qPrintable(log.at(1)));
    }

    // Only Return and the keypad's Enter start a search. Typing "Ros" must leave all four
    // suppliers, and Enter then reduces them to one row, since Rossi's two invoices share it.
    void otherKeysNeverFilter() {
        class mainWindow& w = mainWindow();
        typeSearch(QString());
        const int all = w.listbox_fornitori->rowCount();
        w.gui_ricercaFornitori->clear();
        QTest::keyClicks(w.gui_ricercaFornitori, QStringLiteral("Ros"));
        QCOMPARE(w.gui_ricercaFornitori->text(), QStringLiteral("Ros"));  // keys reach the field
        QCOMPARE(w.listbox_fornitori->rowCount(), all);
        QTest::keyClick(w.gui_ricercaFornitori, Qt::Key_Enter);  // the keypad's Enter searches too
        QCOMPARE(w.listbox_fornitori->rowCount(), 1);
    }

    void clickingASupplierListsItsInvoices_data() {
        QTest::addColumn<int>("column");
        QTest::newRow("on the name") << 1;
        QTest::newRow("on the count") << 0;
    }
    void clickingASupplierListsItsInvoices() {
        QFETCH(int, column);
        class mainWindow& w = mainWindow();
        w.mostraManuale();
        typeSearch(QStringLiteral("Rossi"));
        // The search has just logged two lines of its own. Deleting them here makes the count of
        // two below belong to the click alone.
        QFile::remove(Paths::logFile());
        // "Rossi" matches a single supplier, so row 0 is the right one whatever the order. Either
        // column must give the same result.
        clickCell(w.listbox_fornitori, 0, column);

        QStringList invoices = rowsOf(w.listbox_fatture);
        invoices.sort();
        // Rows read as id|number|date, so "1|2|2019-06-15" is the invoice with id 1 and number 2.
        QCOMPARE(invoices, (QStringList{"0|1|2019-01-01", "1|2|2019-06-15"}));
        QCOMPARE(w.label_listaFatture->text(), QStringLiteral("Rossi S.p.A."));
        for (QWidget* on :
             std::initializer_list<QWidget*>{w.gui_dataInizioBtn, w.gui_dataFineBtn, w.gui_dataInizio, w.gui_dataFine,
                                             w.gui_cestinaDataInizio, w.gui_cestinaDataFine})
            QVERIFY2(on->isEnabled(), qPrintable(on->objectName()));
        const QStringList log = TestSupport::logFileLines(Qt::SkipEmptyParts);
        QCOMPARE(log.size(), 2);
        QCOMPARE(log.at(0), QStringLiteral("mainWindow.listbox_fornitori.CellClick - Database connesso regolarmente"));
        QVERIFY(log.at(1).startsWith(QStringLiteral("mainWindow.listbox_fornitori.CellClick - SELECT")));
        QVERIFY(log.at(1).contains(QStringLiteral("'Rossi S.p.A.'")));
    }

    void aSupplierWithAnApostropheIsMatched() {
        class mainWindow& w = mainWindow();
        typeSearch(QStringLiteral("Arte"));
        clickCell(w.listbox_fornitori, 0, 1);
        // Only the third invoice of the archive belongs to this supplier: id 2, number A/7.
        QCOMPARE(rowsOf(w.listbox_fatture), QStringList{"2|A/7|2019-06-15"});
        QCOMPARE(w.label_listaFatture->text(), kArte);
    }

    void aClickBelowTheRowsDoesNothing() {
        class mainWindow& w = mainWindow();
        typeSearch(QStringLiteral("Arte"));
        w.listbox_fatture->DeleteAllRows();
        // A marker text that no supplier has. If it is still there afterwards, the click did not
        // select anything.
        w.label_listaFatture->setText(QStringLiteral("prima"));
        QFile::remove(Paths::logFile());
        // The search leaves one row, so a point ten row heights down lies well below it. The
        // cursor is moved there too, so that its position agrees with that of the click event.
        const QPoint below(40, 10 * Listbox::kRowHeight);
        QCursor::setPos(w.listbox_fornitori->viewport()->mapToGlobal(below));
        QTest::mouseClick(w.listbox_fornitori->viewport(), Qt::LeftButton, {}, below);
        QCOMPARE(w.label_listaFatture->text(), QStringLiteral("prima"));
        QVERIFY(TestSupport::logFileLines(Qt::SkipEmptyParts).isEmpty());
    }

    void archiveProblems_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("missing file") << QStringLiteral("missing");
        QTest::newRow("a folder") << QStringLiteral("folder");
        QTest::newRow("a text file") << QStringLiteral("text");
    }
    // Puts nothing, a folder or a text file where the database should be. In all three cases the
    // connection fails, and the rows already in the list must survive.
    void archiveProblems() {
        QFETCH(QString, kind);
        class mainWindow& w = mainWindow();
        // Fills the list on the first data row. On the later ones the archive is already gone, so
        // this search fails and the rows from before remain, which is why the box and the log are
        // cleared again further down.
        typeSearch(QString());
        const QStringList before = rowsOf(w.listbox_fornitori);
        removeArchive();
        if (kind == u"folder")
            QDir().mkpath(Paths::databaseFile());
        if (kind == u"text") {
            // The file object ends with this block, which flushes and closes it before the window
            // tries to open the same path.
            QFile text(Paths::databaseFile());
            QVERIFY(text.open(QIODevice::WriteOnly));
            text.write("questo non è un database\n");
        }
        ShownBox::close();
        QFile::remove(Paths::logFile());

        // The refill stays silent and keeps its rows.
        w.ripopolaListBoxFornitori();
        QVERIFY(!ShownBox::current().open);
        QCOMPARE(rowsOf(w.listbox_fornitori), before);

        // Return in the search field reports it.
        typeSearch(QStringLiteral("x"));
        TestSupport::verifyNotConnected(QStringLiteral("Impossibile connettersi al database"),
                                        QStringLiteral("Locazione:mainWindow.gui_ricercaFornitori.KeyDown"),
                                        QStringLiteral("mainWindow.gui_ricercaFornitori.KeyDown"));
        QCOMPARE(rowsOf(w.listbox_fornitori), before);

        // So does a click on a supplier, which changes nothing else.
        ShownBox::close();
        w.label_listaFatture->setText(QStringLiteral("prima"));
        clickCell(w.listbox_fornitori, 0, 1);
        const ShownBox box = ShownBox::current();
        QCOMPARE(box.cosa, QStringLiteral("Impossibile connettersi al database"));
        QCOMPARE(box.dove, QStringLiteral("Locazione: mainWindow.listbox_fornitori.CellClick"));
        QCOMPARE(w.label_listaFatture->text(), QStringLiteral("prima"));
        // Takes the last line because the log still holds what the search above wrote. The reason
        // in the log must be the one shown in the box.
        QCOMPARE(TestSupport::logFileLines(Qt::SkipEmptyParts).last(),
                 QStringLiteral("mainWindow.listbox_fornitori.CellClick - The database couldn't be opened. Error: ") +
                     box.spiega);
        // Clears the folder or text file away so that the next data row starts from an empty
        // place.
        removeArchive();
    }

    void anArchiveLockedElsewhereIsAFailedQuery() {
        makeArchive({{0, "a.xml", "/f/a.xml", QStringLiteral("Rossi S.p.A."), "1", "2019-01-01", "C"}});
        // Another program keeps the whole file to itself.
        sqlite3* other = nullptr;
        QCOMPARE(sqlite3_open(Paths::databaseFile().toUtf8().constData(), &other), SQLITE_OK);
        // In exclusive locking mode SQLite keeps the file lock after COMMIT, until the connection
        // closes. The DELETE makes the transaction a real write.
        QCOMPARE(sqlite3_exec(other, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; DELETE FROM fatture; COMMIT;",
                              nullptr, nullptr, nullptr),
                 SQLITE_OK);
        class mainWindow& w = mainWindow();
        ShownBox::close();
        QFile::remove(Paths::logFile());

        w.ripopolaListBoxFornitori();
        ShownBox box = ShownBox::current();
        QVERIFY(box.open);
        QCOMPARE(box.cosa, QStringLiteral("Impossibile eseguire la query SQL"));
        QCOMPARE(box.dove, QStringLiteral("Locazione:mainWindow.ripopolaListBoxFornitori"));
        QCOMPARE(box.spiega, QStringLiteral("database is locked"));
        // Unlike a failed connection, which keeps the old rows, a failed query leaves the list
        // empty.
        QCOMPARE(w.listbox_fornitori->rowCount(), 0);

        // Connected all the same: the search reports the query, not the file.
        ShownBox::close();
        typeSearch(QStringLiteral("Rossi"));
        box = ShownBox::current();
        QCOMPARE(box.cosa, QStringLiteral("Impossibile effettuare la query SQL"));
        QCOMPARE(box.spiega, QStringLiteral("database is locked"));
        // The log was deleted before the refill and not since, so finding the search's line first
        // also shows that the failed refill logged nothing.
        QCOMPARE(TestSupport::logFileLines(Qt::SkipEmptyParts).first(),
                 QStringLiteral("mainWindow.gui_ricercaFornitori.KeyDown - Database connesso regolarmente"));
        // Gives up the lock, which would otherwise still hold the file when the next test replaces
        // the archive.
        sqlite3_close(other);
        ShownBox::close();
    }

    // The file is a valid database here, so connecting works and the failure comes from the query,
    // whose error text names the table fatture.
    void aDatabaseWithoutTheTable() {
        TestSupport::makeArchiveWithoutTable();

        // A fresh window fills its list twice at start, each time with the box.
        mainWindow().close();
        // Runs the event loop until the old window is gone. Otherwise mainWindow() could return
        // that one and no start-up fill would take place.
        QTRY_VERIFY(mainWindow::existing() == nullptr);
        ShownBox::close();
        mainWindow();
        const ShownBox box = ShownBox::current();
        QVERIFY(box.open);
        QCOMPARE(box.cosa, QStringLiteral("Impossibile eseguire la query SQL"));
        QCOMPARE(box.dove, QStringLiteral("Locazione:mainWindow.ripopolaListBoxFornitori"));
        QVERIFY(box.spiega.contains(QStringLiteral("fatture")));
        QCOMPARE(mainWindow().listbox_fornitori->rowCount(), 0);

        ShownBox::close();
        typeSearch(QStringLiteral("x"));
        TestSupport::verifyQueryFailed(QStringLiteral("Locazione:mainWindow.gui_ricercaFornitori.KeyDown"),
                                       QStringLiteral("fatture"));
        QCOMPARE(mainWindow().listbox_fornitori->rowCount(), 0);
    }
};

// The class uses Q_OBJECT inside a .cpp, so the moc output has to be included here, after the
// class definition it refers to.
BRUVALLINA_TEST_MAIN(TestSupplierList)
#include "test_supplier_list.moc"
