/*
 * Drives the real main window's invoice list against a small archive and checks what ends up in
 * the list, the labels, the message box and the log file. Rows reach the list in two ways:
 * showInvoices writes them directly, so a click can be tested without the supplier query, while
 * clickSupplier and App().queryConDate() fill them from the archive. The window and App() outlive
 * a single test, so init writes the archive again, returns to the manual, closes the box and
 * deletes the log. Tests that need other rows replace the archive after that. queryConDate takes
 * no arguments: supplier and dates come from three labels, which must be set before it runs.
 */
#include <QCursor>
#include <QDateTime>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QToolButton>
#include <ctime>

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
using TestSupport::idsOf;
using TestSupport::rowsOf;

// The invoice list as a supplier click leaves it, written directly.
void showInvoices(const QStringList& ids) {
    Listbox* list = mainWindow().listbox_fatture;
    list->DeleteAllRows();
    for (const QString& id : ids) {
        list->AddRow();
        // LastIndex is asked for after AddRow, so it names the row just added. The ID in column 0
        // is what a click looks up in the archive.
        list->setCell(list->LastIndex(), 0, id);
        // Number and date are fillers that need not agree with the archive: ID 1 is listed as "n1"
        // here but stored with number 2.
        list->setCell(list->LastIndex(), 1, QStringLiteral("n") + id);
        list->setCell(list->LastIndex(), 2, QStringLiteral("2019-01-01"));
    }
}

const QString kRossi = QStringLiteral("Rossi S.p.A.");
// The apostrophe matters: it would end a quoted SQL string early if the name were pasted into the
// statement.
const QString kArte = QStringLiteral("L'Arte del Pane");

// Well after today, in any time zone.
QString afterToday() { return QDateTime::currentDateTimeUtc().date().addDays(30).toString(Qt::ISODate); }

// A time zone in which the local day is not the UTC day right now (14 hours
// east once it is past 10:00 UTC, else 12 hours west), set for the process
// until the end of its scope.
class AnotherDayZone {
public:
    AnotherDayZone() {
        const QTime utc = QDateTime::currentDateTimeUtc().time();
        // Either side of the limit gives another day. From 10:05 UTC, 14 hours more is at least
        // 00:05 tomorrow; before it, 12 hours less is still yesterday, even at 10:04, which
        // becomes 22:04. The five minutes past 10:00 keep the eastern day from having only just
        // begun.
        m_eastward = utc >= QTime(10, 5);
        m_previous = qgetenv("TZ");
        // Kept apart from the value, because qgetenv returns an empty array both for an unset
        // variable and for an empty one, and the destructor has to tell them apart.
        m_hadZone = qEnvironmentVariableIsSet("TZ");
        // The sign in a POSIX TZ string counts hours west of Greenwich, so "EST-14" is UTC+14 and
        // "WST+12" is UTC-12.
        qputenv("TZ", m_eastward ? "EST-14" : "WST+12");
        // Makes the C library read TZ again; changing the variable alone need not change the local
        // time in use.
        tzset();
    }
    ~AnotherDayZone() {
        if (m_hadZone)
            qputenv("TZ", m_previous);
        else
            qunsetenv("TZ");
        // Needed here as well, or the tests that follow could go on in the changed zone.
        tzset();
    }
    // A copy would restore the old zone at its own end, while the first object still counts on the
    // changed one.
    AnotherDayZone(const AnotherDayZone&) = delete;
    AnotherDayZone& operator=(const AnotherDayZone&) = delete;

    // Worked out from UTC by hand, so the expected day does not depend on the zone conversion
    // under test. At 15:00 UTC on 3 March the eastern zone gives 05:00 on 4 March; at 08:00 the
    // western one gives 20:00 on 2 March.
    QDate localToday() const {
        return QDateTime::currentDateTimeUtc().addSecs(m_eastward ? 14 * 3600 : -12 * 3600).date();
    }

private:
    // Decided once in the constructor, so that localToday agrees with the zone that was set even
    // if 10:05 passes in between.
    bool m_eastward = false;
    bool m_hadZone = false;
    QByteArray m_previous;
};

// Reads the supplier list again first, since the test may have replaced the archive after the
// window last filled it. A match returns before QFAIL. QFAIL itself leaves only this helper, so a
// caller carries on after the failure is recorded.
void clickSupplier(const QString& name) {
    // The word "class" is required: the function mainWindow() hides the type of the same name.
    class mainWindow& w = mainWindow();
    w.ripopolaListBoxFornitori();
    for (int r = 0; r < w.listbox_fornitori->rowCount(); ++r)
        if (w.listbox_fornitori->Cell(r, 1) == name)
            return clickCell(w.listbox_fornitori, r, 1);
    QFAIL(qPrintable(QStringLiteral("no supplier ") + name));
}

}  // namespace

// The middle column: the invoices of one supplier, opened by a click.
class TestInvoiceList : public QObject {
    Q_OBJECT

    QTemporaryDir m_folder;
    QString m_invoice;  // a real invoice file, listed as ID 1
    const QString m_missing = QStringLiteral("/nessuna/cartella/sparita.xml");

    // Row 0 points to a file that is not there and row 1 to the one initTestCase writes, so a
    // click can either fail in the load or open an invoice. m_invoice has to be set before this
    // runs.
    void makeTheArchive() {
        makeArchive({
            {0, "sparita.xml", m_missing, QStringLiteral("Rossi S.p.A."), "1", "2019-01-01", "C"},
            {1, "vera.xml", m_invoice, QStringLiteral("Rossi S.p.A."), "2", "2019-06-15", "C"},
        });
    }

    // The tests that use these rows never open the files; supplier and date are what count. Row 2
    // has no date and row 3 lies 30 days ahead, which separates "no date condition" from "up to
    // today". Rows 4 and 5 show whether the supplier is respected.
    void makeTheDatedArchive() {
        makeArchive({
            {0, "a.xml", "/f/a.xml", kRossi, "1", "2019-01-01", "C"},
            {1, "b.xml", "/f/b.xml", kRossi, "2", "2019-06-15", "C"},
            {2, "c.xml", "/f/c.xml", kRossi, "3", "", "C"},
            {3, "d.xml", "/f/d.xml", kRossi, "4", afterToday(), "C"},
            {4, "e.xml", "/f/e.xml", kArte, "A/7", "2019-03-03", "C"},
            {5, "f.xml", "/f/f.xml", kArte, "A/8", "2018-12-31", "C"},
        });
    }

private slots:
    void initTestCase() {
        App().Event_Open();
        m_invoice = m_folder.filePath(QStringLiteral("vera.xml"));
        QFile file(m_invoice);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(Fixtures::invoice());
        // Closed before any click, so that the bytes have left QFile's buffer when the window
        // opens the same path.
        file.close();
        makeTheArchive();
        mainWindow();
    }

    void init() {
        makeTheArchive();
        // Returning to the manual also empties the list and the file name label, which several
        // tests expect to find empty after a click that loads nothing.
        mainWindow().mostraManuale();
        ShownBox::close();
        // Removed last, so that lines written by the steps above are not counted by tests that
        // read the log from its first line.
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
        // Cleared so that a document left by an earlier test cannot pass for one loaded by this
        // click.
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
        // The load that follows the query may log lines of its own, so only the first two are
        // fixed: connection, then statement.
        QVERIFY(log.size() >= 2);
        QCOMPARE(log.at(0), QStringLiteral("mainWindow.listboxFatture:CellClick - Database connesso regolarmente"));
        QCOMPARE(
            log.at(1),
            QStringLiteral("mainWindow.listbox_fatture.CellClick - SELECT percorsoFile FROM fatture WHERE ID = 1;"));
    }

    // The archive does hold ID 0, so the query succeeds and yields a path. The failure comes from
    // the load after it.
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
    // The archive has only IDs 0 and 1, so neither value finds a path. Nothing is reported and the
    // row stays, whereas a path whose file is missing brings up a box and empties the list.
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
        // Ten row heights down in a list of one row, so the point lies on the empty part of the
        // viewport.
        const QPoint below(40, 10 * Listbox::kRowHeight);
        // The handler called directly below receives no mouse event, so the cursor must already be
        // over the empty part. setPos wants screen coordinates, hence the mapping.
        QCursor::setPos(w.listbox_fatture->viewport()->mapToGlobal(below));
        // The pointer decides, not the cell the event names.
        QVERIFY(!w.listbox_fatture_CellClick(0, 0, 1, 1));
        QTest::mouseClick(w.listbox_fatture->viewport(), Qt::LeftButton, {}, below);
        QCOMPARE(w.gui_filename->text(), QString());
        // A click on a row logs the connection first, so an empty log shows that the handler
        // stopped before connecting.
        QVERIFY(TestSupport::logFileLines(Qt::SkipEmptyParts).isEmpty());
    }

    void withoutAnArchive() {
        class mainWindow& w = mainWindow();
        showInvoices({"1"});
        removeArchive();
        clickCell(w.listbox_fatture, 0, 0);
        TestSupport::verifyNotConnected(QStringLiteral("Impossibile connettersi database!"),
                                        QStringLiteral("Locazione:mainWindow.listbox_fatture.CellClick"),
                                        QStringLiteral("mainWindow.listboxFatture:CellClick"));
        QCOMPARE(w.gui_filename->text(), QString());
        // The failed connection must not leave a new database file behind.
        QVERIFY(!QFile::exists(Paths::databaseFile()));
    }

    // Here the archive opens but lacks the table, so the connection succeeds and the statement
    // fails. The row stays listed, unlike after a failed date query.
    void aFailedQueryIsReportedAndLoadsNothing() {
        class mainWindow& w = mainWindow();
        showInvoices({"1"});
        TestSupport::makeArchiveWithoutTable();

        clickCell(w.listbox_fatture, 0, 0);
        TestSupport::verifyQueryFailed(QStringLiteral("Locazione:mainWindow.listbox_fatture.CellClick"),
                                       QStringLiteral("fatture"));
        QCOMPARE(w.gui_filename->text(), QString());
        QCOMPARE(rowsOf(w.listbox_fatture).size(), 1);
    }

    // Which date labels are filled picks the case: 1 for the start alone, 2 for both, 3 for the
    // end alone, 4 for neither. The limits are inclusive.
    void theDateLabelsPickTheCase_data() {
        QTest::addColumn<QString>("supplier");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<int>("caseNumber");
        QTest::addColumn<QStringList>("ids");
        // Row 0 is one day too early, row 2 has no date and row 3 lies after today, which leaves
        // row 1.
        QTest::newRow("start only: up to today") << kRossi << "2019-01-02"
                                                 << "" << 1 << QStringList{"1"};
        QTest::newRow("start only, first day included") << kRossi << "2019-01-01"
                                                        << "" << 1 << QStringList{"0", "1"};
        QTest::newRow("both: both days included") << kRossi << "2019-01-01"
                                                  << "2019-06-15" << 2 << QStringList{"0", "1"};
        // A reversed range is not swapped: no date is both from 15 June on and up to 1 January.
        QTest::newRow("both, the start after the end") << kRossi << "2019-06-15"
                                                       << "2019-01-01" << 2 << QStringList{};
        // Row 1 is one day too late. Row 2 is left out too, so a missing date does not count as an
        // early one.
        QTest::newRow("end only: everything dated up to it") << kRossi << ""
                                                             << "2019-06-14" << 3 << QStringList{"0"};
        // An end that is given is not cut back to today, so row 3 appears here although the
        // start-only case hides it.
        QTest::newRow("end only, later than today")
            << kRossi << "" << QStringLiteral("2999-01-01") << 3 << QStringList{"0", "1", "3"};
        QTest::newRow("none: every invoice, undated too") << kRossi << ""
                                                          << "" << 4 << QStringList{"0", "1", "2", "3"};
        QTest::newRow("a supplier with an apostrophe") << kArte << "2019-01-01"
                                                       << "" << 1 << QStringList{"4"};
        QTest::newRow("no supplier chosen") << QString() << ""
                                            << "" << 4 << QStringList{};
        // Bound values are values: SQL text in them matches nothing.
        QTest::newRow("a supplier holding SQL") << QStringLiteral("x' OR '1'='1") << ""
                                                << "" << 4 << QStringList{};
        // The result is empty, not the rows from 2019-01-01 on: the text is not shortened to the
        // date it begins with.
        QTest::newRow("a start holding SQL")
            << kRossi << QStringLiteral("2019-01-01') OR 1=1 --") << "" << 1 << QStringList{};
        QTest::newRow("an end holding SQL")
            << kRossi << "2019-01-01" << QStringLiteral("2999-01-01') OR ('1'='1") << 2 << QStringList{};
    }
    void theDateLabelsPickTheCase() {
        QFETCH(QString, supplier);
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(int, caseNumber);
        QFETCH(QStringList, ids);
        makeTheDatedArchive();
        class mainWindow& w = mainWindow();
        // ID 9 is not in the dated archive, so finding it afterwards would mean that the old rows
        // were not replaced.
        showInvoices({"9"});
        w.label_listaFatture->setText(supplier);
        w.gui_dataInizio->setText(start);
        w.gui_dataFine->setText(end);

        App().queryConDate();
        QCOMPARE(idsOf(w.listbox_fatture), ids);
        QVERIFY(!ShownBox::current().open);
        // The method changes no label.
        QCOMPARE(w.label_listaFatture->text(), supplier);
        QCOMPARE(w.gui_dataInizio->text(), start);
        QCOMPARE(w.gui_dataFine->text(), end);

        const QStringList log = TestSupport::logFileLines(Qt::SkipEmptyParts);
        QCOMPARE(log.size(), 3);
        QCOMPARE(log.at(0), QStringLiteral("datarioWindow.gtCalendar1.DateSelected - Database connesso regolarmente"));
        // The IDs alone could not tell which case ran, since cases 1, 2 and 4 each have rows above
        // that expect an empty list.
        QCOMPARE(log.at(1), QStringLiteral("datarioWindow.gtCalendar1.DateSelected - Caso date %1").arg(caseNumber));
        QVERIFY2(log.at(2).startsWith(QStringLiteral("App.queryConDate - SELECT")), qPrintable(log.at(2)));
        // The bound values can be read in the line.
        for (const QString& value : {supplier, start, end})
            if (!value.isEmpty())
                QVERIFY2(log.at(2).contains(TestSupport::sqlQuoted(value)), qPrintable(log.at(2)));
    }

    // "Today" is the user's date, not the UTC one: the two differ here now.
    void aStartAloneRunsToTheLocalToday() {
        // Must come before the first date is taken. Its destructor restores the zone even when a
        // failed check returns early.
        const AnotherDayZone zone;
        const QDate local = zone.localToday();
        const QDate utc = QDateTime::currentDateTimeUtc().date();
        QVERIFY(local != utc);
        // Both directions expose a limit taken from UTC. In the east the UTC day is the day
        // before, so such a limit would lose row 0; in the west it is the day after, and would let
        // row 1 in.
        makeArchive({
            {0, "oggi.xml", "/f/oggi.xml", kRossi, "1", local.toString(Qt::ISODate), "C"},
            {1, "utc.xml", "/f/utc.xml", kRossi, "2", utc.toString(Qt::ISODate), "C"},
        });
        class mainWindow& w = mainWindow();
        w.label_listaFatture->setText(kRossi);
        w.gui_dataInizio->setText(local.toString(Qt::ISODate));
        w.gui_dataFine->setText(QString());
        App().queryConDate();
        QCOMPARE(idsOf(w.listbox_fatture), QStringList{"0"});
        QVERIFY(!ShownBox::current().open);
    }

    void theClearButtonsRefillTheList_data() {
        QTest::addColumn<bool>("clearStart");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<int>("caseNumber");
        QTest::addColumn<QStringList>("ids");
        QTest::newRow("start cleared, an end left") << true << "2019-01-02"
                                                    << "2019-06-14" << 3 << QStringList{"0"};
        QTest::newRow("end cleared, a start left") << false << "2019-01-02"
                                                   << "2019-06-14" << 1 << QStringList{"1"};
        // Clearing a label that is already empty changes no text, yet the query must still run and
        // log its case.
        QTest::newRow("an empty start cleared again") << true << ""
                                                      << "2019-06-14" << 3 << QStringList{"0"};
        QTest::newRow("both empty") << false << ""
                                    << "" << 4 << QStringList{"0", "1", "2", "3"};
    }
    void theClearButtonsRefillTheList() {
        QFETCH(bool, clearStart);
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(int, caseNumber);
        QFETCH(QStringList, ids);
        makeTheDatedArchive();
        class mainWindow& w = mainWindow();
        clickSupplier(kRossi);
        w.gui_dataInizio->setText(start);
        w.gui_dataFine->setText(end);
        // Deleted after the supplier click, so the case line checked below can come only from the
        // clear button.
        QFile::remove(Paths::logFile());

        QTest::mouseClick(clearStart ? w.gui_cestinaDataInizio : w.gui_cestinaDataFine, Qt::LeftButton);
        QCOMPARE(clearStart ? w.gui_dataInizio->text() : w.gui_dataFine->text(), QString());
        // The date that was not cleared must keep its value, since the refill goes by it.
        QCOMPARE(clearStart ? w.gui_dataFine->text() : w.gui_dataInizio->text(), clearStart ? end : start);
        QCOMPARE(idsOf(w.listbox_fatture), ids);
        QVERIFY(TestSupport::logFileLines(Qt::SkipEmptyParts)
                    .contains(QStringLiteral("datarioWindow.gtCalendar1.DateSelected - Caso date %1").arg(caseNumber)));
    }

    void aDateChosenForOneSupplierFiltersTheNext() {
        makeTheDatedArchive();
        class mainWindow& w = mainWindow();
        clickSupplier(kRossi);
        w.gui_dataInizio->setText(QStringLiteral("2019-01-01"));
        w.gui_dataFine->setText(QStringLiteral("2019-06-15"));
        // The supplier click lists everything and leaves the dates shown ...
        clickSupplier(kArte);
        // Row 5 is dated 2018-12-31, before the start still shown, so its presence proves that the
        // supplier click ignores the dates.
        QCOMPARE(idsOf(w.listbox_fatture), (QStringList{"4", "5"}));
        QCOMPARE(w.gui_dataInizio->text(), QStringLiteral("2019-01-01"));
        // ... which apply from the next change.
        QTest::mouseClick(w.gui_cestinaDataFine, Qt::LeftButton);
        // Only the start 2019-01-01 is left, so case 1 runs for the second supplier and drops row
        // 5.
        QCOMPARE(idsOf(w.listbox_fatture), QStringList{"4"});
    }

    void theQueryWithoutAnArchiveKeepsTheList() {
        class mainWindow& w = mainWindow();
        showInvoices({"0", "1"});
        w.label_listaFatture->setText(kRossi);
        removeArchive();
        App().queryConDate();
        TestSupport::verifyNotConnected(QStringLiteral("Impossibile connettersi al database"),
                                        QStringLiteral("Locazione: mainWindow.listbox_fornitori.CellClick"),
                                        QStringLiteral("mainWindow.listbox_fornitori.CellClick"));
        // The old rows stay when no connection can be made; they go only once the query is
        // attempted, as the next test shows.
        QCOMPARE(idsOf(w.listbox_fatture), (QStringList{"0", "1"}));
    }

    void aFailedDateQueryEmptiesTheList() {
        class mainWindow& w = mainWindow();
        showInvoices({"0", "1"});
        w.label_listaFatture->setText(kRossi);
        TestSupport::makeArchiveWithoutTable();
        App().queryConDate();
        TestSupport::verifyQueryFailed(QStringLiteral("Locazione: datarioWindow.gtCalendar1.DateSelected"),
                                       QStringLiteral("fatture"));
        QCOMPARE(w.listbox_fatture->rowCount(), 0);
    }
};

BRUVALLINA_TEST_MAIN(TestInvoiceList)
#include "test_invoice_list.moc"
