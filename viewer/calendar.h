#pragma once

#include <QDate>
#include <QStringList>
#include <QWidget>
#include <functional>

class QToolButton;

// A month grid to pick a day from: a heading with the month and the year
// between two paging buttons, the weekday names, and the days in six rows of
// seven. A click on a day raises DateSelected with that day.
class gtCalendar : public QWidget {
public:
    explicit gtCalendar(QWidget* parent);

    // Entry 1 January ... entry 12 December; entry 0 is not shown.
    QStringList gaMonthNames;
    // Entry 1 Sunday ... entry 7 Saturday; entry 0 is not shown.
    QStringList gaDayNamesAbr;
    // Today's date marked in the grid.
    bool gHighlightToday = true;
    // The first column is Monday, else Sunday.
    bool gStartMonday = false;

    // Shows the month that holds today's date; raises no event.
    void ShowToday();

    // Raised once by the window that makes the control, after the control set
    // its own names, so that names set there replace them.
    std::function<void()> Open;
    std::function<void(const QDate&)> DateSelected;
    void raiseOpen();

    // The month shown, by its first day; the heading's buttons page it by a
    // month or by a year.
    QDate shownMonth() const { return m_month; }
    void showMonth(const QDate& anyDayOfIt);
    void previousMonth();
    void nextMonth();
    void previousYear();
    void nextYear();

    static constexpr int kRows = 6;
    static constexpr int kColumns = 7;
    // The day in that cell of the grid, or an invalid date for a cell outside
    // the month shown.
    QDate dayAt(int row, int column) const;
    QRect cellRect(int row, int column) const;
    // "Ottobre 2019", with the month's name as set.
    QString heading() const;
    // The weekday name over that column.
    QString weekdayHeading(int column) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    static constexpr int kHeadingHeight = 24;
    static constexpr int kWeekdaysHeight = 18;
    QRect weekdayRect(int column) const;

    QDate m_month;
    bool m_opened = false;
    QToolButton* m_previousYear;
    QToolButton* m_previous;
    QToolButton* m_next;
    QToolButton* m_nextYear;
};
