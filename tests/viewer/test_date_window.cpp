/*
 * Tests the month grid alone and the date window as opened from the main window, up to the
 * filtered invoice list and the invoice shown. The application is opened once; before every test
 * function and every data row, init() writes the archive anew, gets rid of a leftover date window,
 * chooses the supplier and deletes the log. Grid tests build a gtCalendar of their own, the others
 * press the main window's buttons and reach the window through datarioWindow::existing(). The
 * window may outlive the click that closes it, so tests wait until existing() returns null before
 * going on.
 */
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>
#include <utility>

#include "shell/app.h"
#include "shell/core/archive.h"
#include "shell/core/paths.h"
#include "support/archive_file.h"
#include "support/invoice_fixtures.h"
#include "support/listbox_cells.h"
#include "support/log_lines.h"
#include "support/message_box.h"
#include "support/test_main.h"
#include "support/view_text.h"
#include "viewer/calendar.h"
#include "viewer/date_window.h"
#include "viewer/listbox.h"
#include "viewer/main_window.h"

namespace {

using TestSupport::idsOf;

// Stands in each archive row and is what the label above the invoice list must show once init()
// has chosen the supplier.
const QString kRossi = QStringLiteral("Rossi S.p.A.");

// The cell of the grid that shows that day, as QPoint(column, row); (-1, -1)
// when the month shown does not hold it.
QPoint cellOf(const gtCalendar* calendar, const QDate& day) {
    // Expects a valid day: blank cells hold an invalid date, and two invalid dates compare equal.
    for (int row = 0; row < gtCalendar::kRows; ++row)
        for (int column = 0; column < gtCalendar::kColumns; ++column)
            if (calendar->dayAt(row, column) == day)
                return {column, row};
    return {-1, -1};
}

// A click on a day of the grid, where the user sees it.
void pickDay(gtCalendar* calendar, const QDate& day) {
    // The point holds the column as x and the row as y, so the call to cellRect below, which takes
    // the row first, passes y before x.
    const QPoint cell = cellOf(calendar, day);
    // Stops a click at a made-up place when the month shown lacks the day. It returns from this
    // helper only; the test itself goes on with the failure recorded.
    QVERIFY2(cell.x() >= 0, qPrintable(day.toString(Qt::ISODate)));
    QTest::mouseClick(calendar, Qt::LeftButton, {}, calendar->cellRect(cell.y(), cell.x()).center());
}

}  // namespace

// The date window and its month grid.
class TestDateWindow : public QObject {
    Q_OBJECT

    QTemporaryDir m_folder;

    // Three invoices of one supplier, each a real file.
    void makeTheArchive() {
        const std::pair<const char*, const char*> invoices[] = {
            {"a.xml", "Alfa"}, {"b.xml", "Beta"}, {"c.xml", "Gamma"}};
        for (const auto& [name, description] : invoices) {
            // Each invoice differs from the default one in its description alone, which lets a
            // test tell from the page text which file is shown.
            Fixtures::Invoice invoice;
            invoice.description = description;
            QFile file(m_folder.filePath(QString::fromLatin1(name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(Fixtures::invoice(invoice));
        }
        // The dates lie far enough apart for a start on 2019-10-02 to drop the first invoice and
        // an end on that day to drop the last. The ids 0, 1 and 2 are what idsOf() gives back.
        TestSupport::makeArchive({
            {0, "a.xml", m_folder.filePath("a.xml"), kRossi, "1", "2019-01-01", "C"},
            {1, "b.xml", m_folder.filePath("b.xml"), kRossi, "2", "2019-10-02", "C"},
            {2, "c.xml", m_folder.filePath("c.xml"), kRossi, "3", "2021-01-09", "C"},
        });
    }

private slots:
    void initTestCase() {
        // Runs once, ahead of all the tests; the main window is then shared by them, which is why
        // init() has to bring it back to a known state.
        App().Event_Open();
        // The manual loaded, so that no load of it ends while an invoice loads.
        QSignalSpy loaded(mainWindow().HTMLVisore, &QWebEngineView::loadFinished);
        QVERIFY(loaded.wait(15000));
    }

    // A supplier chosen, no date, no date window.
    void init() {
        // Written again for each test, so no test depends on what an earlier one did to the
        // archive.
        makeTheArchive();
        if (class datarioWindow* window = datarioWindow::existing())
            window->close();
        // Without this wait existing() could still return the old window, and a test would work on
        // one that is about to vanish.
        QTRY_VERIFY(datarioWindow::existing() == nullptr);
        class mainWindow& w = mainWindow();
        // The order matters: the lists are emptied and filled from the new archive before the
        // click, which needs the supplier's row to be there. There is one supplier, so it is row
        // 0.
        w.clearInvoiceList();
        w.ripopolaListBoxFornitori();
        TestSupport::clickCell(w.listbox_fornitori, 0, 1);
        QCOMPARE(w.label_listaFatture->text(), kRossi);
        ShownBox::close();
        // Comes last, so that lines logged by the set-up do not reach the tests that read the log
        // or expect it to be empty.
        QFile::remove(Paths::logFile());
    }

    void theDateIsWrittenYearMonthDay_data() {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("text");
        QTest::newRow("month and day padded") << QDate(2021, 1, 9) << "2021-01-09";
        QTest::newRow("two-digit month and day") << QDate(2019, 12, 31) << "2019-12-31";
        QTest::newRow("day padded") << QDate(2019, 10, 2) << "2019-10-02";
        // A year of three digits shows that only month and day are filled up with zeros.
        QTest::newRow("the year as it is") << QDate(987, 3, 4) << "987-03-04";
    }
    void theDateIsWrittenYearMonthDay() {
        QFETCH(QDate, date);
        QFETCH(QString, text);
        QCOMPARE(datarioWindow::dateText(date), text);
    }

    void theGridPlacesEveryDay_data() {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<bool>("startMonday");
        // Counted from 0. A Tuesday is column 2 when the week starts on Sunday and column 1 when
        // it starts on Monday.
        QTest::addColumn<int>("firstColumn");  // of day 1
        QTest::addColumn<int>("days");
        // 1 October 2019 was a Tuesday.
        QTest::newRow("Sunday first") << 2019 << 10 << false << 2 << 31;
        QTest::newRow("Monday first") << 2019 << 10 << true << 1 << 31;
        // 1 August 2021 was a Sunday: the first column, or the last.
        QTest::newRow("a Sunday, Sunday first") << 2021 << 8 << false << 0 << 31;
        // Day 31 lands on cell 6 + 30 = 36, which is row 5, column 1: the sixth row is needed.
        QTest::newRow("a Sunday, Monday first: six rows") << 2021 << 8 << true << 6 << 31;
        // 1 June 2019 was a Saturday: thirty days reach the sixth row.
        QTest::newRow("a Saturday, six rows") << 2019 << 6 << false << 6 << 30;
        QTest::newRow("February, leap year") << 2024 << 2 << false << 4 << 29;
        QTest::newRow("February, common year") << 2023 << 2 << false << 3 << 28;
        // A century year is a leap year only when 400 divides it, so February has 29 days in 2000
        // and 28 in 1900, the row after this.
        QTest::newRow("February 2000, leap century") << 2000 << 2 << false << 2 << 29;
        QTest::newRow("February 1900, no leap") << 1900 << 2 << false << 4 << 28;
        QTest::newRow("April") << 2019 << 4 << false << 1 << 30;
        QTest::newRow("December") << 2019 << 12 << false << 0 << 31;
    }
    void theGridPlacesEveryDay() {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(bool, startMonday);
        QFETCH(int, firstColumn);
        QFETCH(int, days);
        gtCalendar calendar(nullptr);
        calendar.gStartMonday = startMonday;
        // The 17th goes in and the 1st is expected back: the grid keeps the month, not the day it
        // was given.
        calendar.showMonth(QDate(year, month, 17));
        QCOMPARE(calendar.shownMonth(), QDate(year, month, 1));

        // The first day always belongs in the top row, even when it falls in the last column.
        QCOMPARE(cellOf(&calendar, QDate(year, month, 1)), QPoint(firstColumn, 0));
        // Day after day, left to right and row after row.
        int shown = 0;
        for (int row = 0; row < gtCalendar::kRows; ++row)
            for (int column = 0; column < gtCalendar::kColumns; ++column) {
                const QDate day = calendar.dayAt(row, column);
                // The place of the cell within the month, counted from 0. In October 2019 with
                // Sunday first, row 1, column 0 gives 7 + 0 - 2 = 5, so the cell must show the
                // 6th.
                const int index = row * gtCalendar::kColumns + column - firstColumn;
                // Cells before the first day and after the last must be blank, not filled from the
                // neighbouring months.
                if (index < 0 || index >= days) {
                    QVERIFY2(!day.isValid(), qPrintable(day.toString(Qt::ISODate)));
                    continue;
                }
                QCOMPARE(day, QDate(year, month, index + 1));
                ++shown;
            }
        // The loop checks only cells that exist; the count would fall short if the grid had too
        // few rows for the month.
        QCOMPARE(shown, days);
        // Places outside the grid must give an invalid date too, so callers need not check the
        // range first.
        QVERIFY(!calendar.dayAt(-1, 0).isValid());
        QVERIFY(!calendar.dayAt(0, gtCalendar::kColumns).isValid());
    }

    void pagingCrossesTheYear() {
        gtCalendar calendar(nullptr);
        // The same size the grid has inside the date window, so the buttons lie where the user
        // finds them.
        calendar.resize(224, 180);
        calendar.showMonth(QDate(2019, 12, 31));
        // Finds the buttons by object name, which makes those names part of what the calendar must
        // keep.
        auto press = [&calendar](const char* button) {
            QTest::mouseClick(calendar.findChild<QToolButton*>(QString::fromLatin1(button)), Qt::LeftButton);
        };
        press("nextMonth");
        QCOMPARE(calendar.shownMonth(), QDate(2020, 1, 1));
        // Two steps back from January 2020 pass December and end in November 2019, so the year is
        // crossed in this direction as well.
        press("previousMonth");
        press("previousMonth");
        QCOMPARE(calendar.shownMonth(), QDate(2019, 11, 1));
        press("previousYear");
        QCOMPARE(calendar.shownMonth(), QDate(2018, 11, 1));
        // From 29 February a year on: the month, not an invalid day.
        calendar.showMonth(QDate(2024, 2, 29));
        press("nextYear");
        QCOMPARE(calendar.shownMonth(), QDate(2025, 2, 1));
        calendar.ShowToday();
        QCOMPARE(calendar.shownMonth(), QDate(QDate::currentDate().year(), QDate::currentDate().month(), 1));
    }

    void theWindowSpeaksItalianSundayFirst() {
        mainWindow().gui_dataInizioBtn->click();
        class datarioWindow* window = datarioWindow::existing();
        QVERIFY(window);
        QVERIFY(window->isVisible());
        QCOMPARE(window->windowTitle(), QStringLiteral("Seleziona una data"));
        QCOMPARE(window->size(), QSize(datarioWindow::kWidth, datarioWindow::kHeight));
        QCOMPARE(window->gtCalendar1->geometry(), QRect(20, 20, 224, 180));
        // A floating window over the main window: it does not block it.
        QVERIFY(window->windowFlags().testFlag(Qt::Tool));
        QVERIFY(!window->isModal());
        QVERIFY(window->windowFlags().testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!window->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
        // Over the invoice list, above the buttons that open it.
        class mainWindow& w = mainWindow();
        // The list is a child widget, so its place is turned into screen coordinates before it is
        // compared with the geometry of a top-level window.
        const QRect list(w.listbox_fatture->mapToGlobal(QPoint(0, 0)), w.listbox_fatture->size());
        const QRect placed = window->geometry();
        QVERIFY(placed.center().x() > list.left() && placed.center().x() < list.right());
        QVERIFY(placed.top() > list.top());
        QVERIFY(placed.bottom() < w.gui_dataInizioBtn->mapToGlobal(QPoint(0, 0)).y());

        // The names stay these whatever the system's language (CTest runs this
        // under LANG=C and LANG=it_IT.UTF-8 too).
        const QString language = qEnvironmentVariable("LC_ALL");
        // Makes sure that the language asked for is really in force, as otherwise the Italian
        // names below would prove little. With another LC_ALL, or none, this check is passed over.
        if (language.startsWith(QStringLiteral("it_IT")))
            QCOMPARE(QLocale::system().language(), QLocale::Italian);
        else if (language == QStringLiteral("C"))
            QCOMPARE(QLocale::system().language(), QLocale::C);

        gtCalendar* calendar = window->gtCalendar1;
        QStringList headings;
        for (int column = 0; column < gtCalendar::kColumns; ++column)
            headings << calendar->weekdayHeading(column);
        QCOMPARE(headings, (QStringList{"Dom", "Lun", "Mar", "Mer", "Gio", "Ven", "Sab"}));
        const QDate today = QDate::currentDate();
        QCOMPARE(calendar->shownMonth(), QDate(today.year(), today.month(), 1));
        // October and January pin down the month names and their capital letter; the day passed in
        // does not show in the heading.
        calendar->showMonth(QDate(2019, 10, 2));
        QCOMPARE(calendar->heading(), QStringLiteral("Ottobre 2019"));
        calendar->showMonth(QDate(2020, 1, 2));
        QCOMPARE(calendar->heading(), QStringLiteral("Gennaio 2020"));
        QVERIFY(calendar->gHighlightToday);
        // The grid takes no keyboard focus, so it is worked with the mouse alone.
        QCOMPARE(calendar->focusPolicy(), Qt::NoFocus);
    }

    void theLastButtonPressedNamesTheLabel_data() {
        QTest::addColumn<QString>("buttons");  // pressed in this order, s start, e end
        QTest::addColumn<bool>("intoStart");
        QTest::newRow("start") << "s" << true;
        QTest::newRow("end") << "e" << false;
        // With the window already open, the second press does not open another one but changes
        // which label the pick will fill.
        QTest::newRow("start, then end with the window open") << "se" << false;
        QTest::newRow("end, then start with the window open") << "es" << true;
    }
    void theLastButtonPressedNamesTheLabel() {
        QFETCH(QString, buttons);
        QFETCH(bool, intoStart);
        class mainWindow& w = mainWindow();
        class datarioWindow* first = nullptr;
        for (QChar button : buttons) {
            (button == u's' ? w.gui_dataInizioBtn : w.gui_dataFineBtn)->click();
            // One window: the second press brings the same one up.
            if (!first)
                first = datarioWindow::existing();
            // Compares pointers: the window must be the same object, not a new one that looks
            // alike.
            QCOMPARE(datarioWindow::existing(), first);
        }
        // Ends the test before the pointer is used, in case no button was pressed or no window
        // came up.
        if (!first)
            QFAIL("no date window");
        first->gtCalendar1->showMonth(QDate(2019, 10, 1));
        pickDay(first->gtCalendar1, QDate(2019, 10, 2));

        QCOMPARE((intoStart ? w.gui_dataInizio : w.gui_dataFine)->text(), QStringLiteral("2019-10-02"));
        // The other label must stay empty, also when its button was pressed first.
        QCOMPARE((intoStart ? w.gui_dataFine : w.gui_dataInizio)->text(), QString());
        // Closed, and refilled through the date query.
        QTRY_VERIFY(datarioWindow::existing() == nullptr);
        // The log was deleted in init(), so the line looked for comes from this pick: case 1 for a
        // start date alone, case 3 for an end date alone.
        const QStringList log = TestSupport::logFileLines(Qt::SkipEmptyParts);
        QVERIFY2(log.contains(
                     QStringLiteral("datarioWindow.gtCalendar1.DateSelected - Caso date %1").arg(intoStart ? 1 : 3)),
                 qPrintable(log.join(u'\n')));
        // Both bounds include the day itself: invoice 1 is dated 2019-10-02 and stays in the list
        // either way.
        QCOMPARE(idsOf(w.listbox_fatture), (intoStart ? QStringList{"1", "2"} : QStringList{"0", "1"}));
    }

    void aNewWindowOpensOnTheCurrentMonth() {
        class mainWindow& w = mainWindow();
        w.gui_dataFineBtn->click();
        class datarioWindow* window = datarioWindow::existing();
        QVERIFY(window);
        // Leaves the first window on a month in the past, so that a month carried over to the next
        // window would be noticed.
        window->gtCalendar1->showMonth(QDate(2021, 1, 1));
        pickDay(window->gtCalendar1, QDate(2021, 1, 9));
        QCOMPARE(w.gui_dataFine->text(), QStringLiteral("2021-01-09"));
        // Once the first window is gone, the next press has to create a new one, and existing()
        // cannot hand back the old.
        QTRY_VERIFY(datarioWindow::existing() == nullptr);
        // Not on the date the label shows.
        w.gui_dataFineBtn->click();
        window = datarioWindow::existing();
        QVERIFY(window);
        const QDate today = QDate::currentDate();
        QCOMPARE(window->gtCalendar1->shownMonth(), QDate(today.year(), today.month(), 1));
    }

    void closingWithoutPickingChangesNothing() {
        class mainWindow& w = mainWindow();
        // The full rows are kept for comparison, not just the ids, so a changed cell would show as
        // well.
        const QStringList before = TestSupport::rowsOf(w.listbox_fatture);
        w.gui_dataInizioBtn->click();
        class datarioWindow* window = datarioWindow::existing();
        QVERIFY(window);
        window->close();
        QTRY_VERIFY(datarioWindow::existing() == nullptr);
        QCOMPARE(w.gui_dataInizio->text(), QString());
        QCOMPARE(w.gui_dataFine->text(), QString());
        QCOMPARE(TestSupport::rowsOf(w.listbox_fatture), before);
        // An empty log shows that no date query ran when the window was closed.
        QVERIFY(TestSupport::logFileLines(Qt::SkipEmptyParts).isEmpty());
    }

    void aClickOutsideTheMonthPicksNothing() {
        class mainWindow& w = mainWindow();
        w.gui_dataInizioBtn->click();
        class datarioWindow* window = datarioWindow::existing();
        QVERIFY(window);
        gtCalendar* calendar = window->gtCalendar1;
        // The 31 days fill cells 0 to 30, which is five rows, so the click below meets a blank
        // cell. The check after this makes sure of it.
        calendar->showMonth(QDate(2021, 8, 1));  // a Sunday: the last row is empty
        QVERIFY(!calendar->dayAt(gtCalendar::kRows - 1, 0).isValid());
        QTest::mouseClick(calendar, Qt::LeftButton, {}, calendar->cellRect(gtCalendar::kRows - 1, 0).center());
        QTest::mouseClick(calendar, Qt::LeftButton, {}, QPoint(calendar->width() / 2, 5));  // the heading
        // A window closed by a pick may linger, so this alone would not be proof. The label is
        // filled before the click returns, as the other tests rely on, which makes the next check
        // the decisive one.
        QVERIFY(datarioWindow::existing());
        QCOMPARE(w.gui_dataInizio->text(), QString());
    }

    // The whole round: narrow by a start, then an end, widen again, open one.
    void aUserNarrowsTheListAndOpensAnInvoice() {
        class mainWindow& w = mainWindow();
        // One full pick: press the button, page the grid to the day's month, click the day and
        // wait for the window to go. The wait lets the next call start with a fresh window. A
        // failed check leaves the lambda, not the test.
        auto choose = [&](QToolButton* button, const QDate& day) {
            QTest::mouseClick(button, Qt::LeftButton);
            class datarioWindow* window = datarioWindow::existing();
            QVERIFY(window && window->isVisible());
            window->gtCalendar1->showMonth(day);
            pickDay(window->gtCalendar1, day);
            QTRY_VERIFY(datarioWindow::existing() == nullptr);
        };
        // The starting point: without dates the list holds all three invoices, so each later
        // result can be put down to a date.
        QCOMPARE(idsOf(w.listbox_fatture), (QStringList{"0", "1", "2"}));

        choose(w.gui_dataInizioBtn, QDate(2019, 10, 2));
        QCOMPARE(w.gui_dataInizio->text(), QStringLiteral("2019-10-02"));
        QCOMPARE(idsOf(w.listbox_fatture), (QStringList{"1", "2"}));

        // The end falls between 2020 and the third invoice of 2021-01-09, so invoice 2 drops out
        // while the start still holds back invoice 0.
        choose(w.gui_dataFineBtn, QDate(2020, 12, 31));
        QCOMPARE(w.gui_dataFine->text(), QStringLiteral("2020-12-31"));
        QCOMPARE(idsOf(w.listbox_fatture), QStringList{"1"});

        // Clears the start only. The end date must go on filtering: invoice 0 returns, invoice 2
        // does not.
        QTest::mouseClick(w.gui_cestinaDataInizio, Qt::LeftButton);
        QCOMPARE(w.gui_dataInizio->text(), QString());
        QCOMPARE(idsOf(w.listbox_fatture), (QStringList{"0", "1"}));
        QVERIFY(!ShownBox::current().open);

        // Looks the row up by id instead of trusting the order of the list. The comparison above
        // has shown that id 0 is present, so the search comes to an end.
        int row = 0;
        while (w.listbox_fatture->Cell(row, 0) != QStringLiteral("0"))
            ++row;
        // Set up before the click, so that a load that ends quickly is not missed.
        QSignalSpy loaded(w.HTMLVisore, &QWebEngineView::loadFinished);
        TestSupport::clickCell(w.listbox_fatture, row, 2);
        QVERIFY(!ShownBox::current().open);
        QCOMPARE(w.gui_filename->text(), QStringLiteral("a.xml"));
        // Checks what the spy has already collected before it waits; wait() would need a further
        // signal if the load had ended by then.
        QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty(), 15000);
        // The signal's argument tells whether the load succeeded; it is emitted for a failed one
        // too.
        QVERIFY(loaded.first().first().toBool());
        // Alfa is the description of a.xml alone, so the page really shows the invoice that was
        // clicked.
        QVERIFY(viewText(w.HTMLVisore).contains(QStringLiteral("Alfa")));
        // Opening an invoice leaves the filter as it was.
        QCOMPARE(w.gui_dataFine->text(), QStringLiteral("2020-12-31"));
        QCOMPARE(idsOf(w.listbox_fatture), (QStringList{"0", "1"}));
    }

    void aDatePickedAtRestStillRunsTheQuery() {
        class mainWindow& w = mainWindow();
        // The window has to be open before the manual is shown, since the button that opens it is
        // one of the controls the test expects to be off afterwards.
        w.gui_dataInizioBtn->click();
        class datarioWindow* window = datarioWindow::existing();
        QVERIFY(window);
        w.mostraManuale();  // the date controls go off meanwhile
        QVERIFY(!w.gui_dataInizio->isEnabled());
        window->gtCalendar1->showMonth(QDate(2019, 1, 1));
        pickDay(window->gtCalendar1, QDate(2019, 1, 1));
        QCOMPARE(w.gui_dataInizio->text(), QStringLiteral("2019-01-01"));
        // The supplier label still names Rossi: its invoices from that day.
        QCOMPARE(w.listbox_fatture->rowCount(), 3);
    }
};

// The main made here sets up the isolated folders before the application object exists, so the
// archive, the log and the preferences land in them. The .moc include has to follow because the
// class with Q_OBJECT stands in a source file.
BRUVALLINA_TEST_MAIN(TestDateWindow)
#include "test_date_window.moc"
