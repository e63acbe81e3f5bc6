/*
 * Paints a month grid by hand and finds the clicked day by arithmetic, with no child widget per
 * day. The whole display derives from m_month, the first day of the month shown, plus the public
 * names and flags. The constructor and the paging methods end in showMonth, which sets that day
 * and schedules a repaint. Painting and mouse presses walk the same cells through cellRect and
 * dayAt, so a press selects the day drawn under it.
 */
#include "viewer/calendar.h"

#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>

namespace {

// A list set by the owner may be too short: the missing name then shows as blank instead of
// reading past the end. Only the upper bound is tested, so the index must not be negative.
QString entry(const QStringList& names, int index) { return index < names.size() ? names.at(index) : QString(); }

QToolButton* pagingButton(QWidget* parent, const char* name, const QString& text) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(text);
    button->setAutoRaise(true);
    // Paging with the mouse leaves the keyboard focus where it was.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

}  // namespace

gtCalendar::gtCalendar(QWidget* parent)
    : QWidget(parent),
      gaMonthNames{QString(),
                   QStringLiteral("January"),
                   QStringLiteral("February"),
                   QStringLiteral("March"),
                   QStringLiteral("April"),
                   QStringLiteral("May"),
                   QStringLiteral("June"),
                   QStringLiteral("July"),
                   QStringLiteral("August"),
                   QStringLiteral("September"),
                   QStringLiteral("October"),
                   QStringLiteral("November"),
                   QStringLiteral("December")},
      gaDayNamesAbr{QString(),
                    QStringLiteral("Sun"),
                    QStringLiteral("Mon"),
                    QStringLiteral("Tue"),
                    QStringLiteral("Wed"),
                    QStringLiteral("Thu"),
                    QStringLiteral("Fri"),
                    QStringLiteral("Sat")},
      m_previousYear(pagingButton(this, "previousYear", QStringLiteral("\u00ab"))),
      m_previous(pagingButton(this, "previousMonth", QStringLiteral("\u2039"))),
      m_next(pagingButton(this, "nextMonth", QStringLiteral("\u203a"))),
      m_nextYear(pagingButton(this, "nextYear", QStringLiteral("\u00bb"))) {
    setFocusPolicy(Qt::NoFocus);
    connect(m_previousYear, &QToolButton::clicked, this, [this] { previousYear(); });
    connect(m_previous, &QToolButton::clicked, this, [this] { previousMonth(); });
    connect(m_next, &QToolButton::clicked, this, [this] { nextMonth(); });
    connect(m_nextYear, &QToolButton::clicked, this, [this] { nextYear(); });
    // Gives m_month a valid day before anything paints or pages from it.
    ShowToday();
}

void gtCalendar::raiseOpen() {
    if (m_opened)
        return;
    // Set before the call, so a handler that calls raiseOpen again returns at once.
    m_opened = true;
    if (Open)
        Open();
    // The handler may have assigned the public names or flags directly, which schedules no
    // repaint.
    update();
}

void gtCalendar::ShowToday() { showMonth(QDate::currentDate()); }

void gtCalendar::showMonth(const QDate& anyDayOfIt) {
    // Paging relies on day 1, which exists in each month: from a 31 January, addMonths would give
    // the end of February and then stay on that shorter day in March.
    m_month = QDate(anyDayOfIt.year(), anyDayOfIt.month(), 1);
    update();
}

void gtCalendar::previousMonth() { showMonth(m_month.addMonths(-1)); }

void gtCalendar::nextMonth() { showMonth(m_month.addMonths(1)); }

void gtCalendar::previousYear() { showMonth(m_month.addYears(-1)); }

void gtCalendar::nextYear() { showMonth(m_month.addYears(1)); }

QDate gtCalendar::dayAt(int row, int column) const {
    if (row < 0 || row >= kRows || column < 0 || column >= kColumns)
        return {};
    // Qt counts Monday 1 ... Sunday 7: the columns the grid leaves empty before day 1.
    const int weekday = m_month.dayOfWeek();
    const int before = gStartMonday ? weekday - 1 : weekday % 7;
    // For a 31-day month starting on Tuesday with Sunday first, before is 2: row 0, column 2 gives
    // 0 + 2 - 2 + 1 = 1, and row 4, column 4 gives 31. At most 6 empty cells and 31 days make 37,
    // so the 42 cells hold any month.
    const int day = row * kColumns + column - before + 1;
    if (day < 1 || day > m_month.daysInMonth())
        return {};
    return m_month.addDays(day - 1);
}

QString gtCalendar::heading() const {
    return entry(gaMonthNames, m_month.month()) + u' ' + QString::number(m_month.year());
}

QString gtCalendar::weekdayHeading(int column) const {
    // Entry 1 is Sunday: a Monday start moves every column one day on.
    const int sundayFirst = gStartMonday ? (column + 1) % 7 : column;
    // With a Monday start, column 0 becomes 1 and reads entry 2, Monday; column 6 wraps to 0 and
    // reads entry 1, Sunday.
    return entry(gaDayNamesAbr, sundayFirst + 1);
}

QRect gtCalendar::weekdayRect(int column) const {
    const int left = column * width() / kColumns;
    // The width runs to the next column's left edge, so rounding leaves no gaps: at width 100,
    // column 2 spans 28 to 42 and column 3 spans 42 to 57. cellRect does the same for rows.
    return {left, kHeadingHeight, (column + 1) * width() / kColumns - left, kWeekdaysHeight};
}

QRect gtCalendar::cellRect(int row, int column) const {
    const int gridTop = kHeadingHeight + kWeekdaysHeight;
    const int gridHeight = height() - gridTop;
    const int top = gridTop + row * gridHeight / kRows;
    const QRect columnRect = weekdayRect(column);
    return {columnRect.left(), top, columnRect.width(), gridTop + (row + 1) * gridHeight / kRows - top};
}

void gtCalendar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int side = kHeadingHeight - 2;
    m_previousYear->setGeometry(0, 1, side, side);
    m_previous->setGeometry(side, 1, side, side);
    // The right-hand pair hangs on the current width, so it has to be placed again at each resize.
    m_next->setGeometry(width() - 2 * side, 1, side, side);
    m_nextYear->setGeometry(width() - side, 1, side, side);
}

void gtCalendar::paintEvent(QPaintEvent*) {
    QPainter g(this);
    QFont font = g.font();
    font.setBold(true);
    g.setFont(font);
    g.setPen(palette().color(QPalette::WindowText));
    g.drawText(QRect(0, 0, width(), kHeadingHeight), Qt::AlignCenter, heading());

    font.setBold(false);
    g.setFont(font);
    g.setPen(palette().color(QPalette::PlaceholderText));
    for (int column = 0; column < kColumns; ++column)
        g.drawText(weekdayRect(column), Qt::AlignCenter, weekdayHeading(column));

    // Read once, so that a paint running over midnight cannot mark two days.
    const QDate today = QDate::currentDate();
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            const QDate day = dayAt(row, column);
            if (!day.isValid())
                continue;
            const QRect cell = cellRect(row, column);
            if (gHighlightToday && day == today) {
                g.fillRect(cell.adjusted(1, 1, -1, -1), palette().color(QPalette::Highlight));
                g.setPen(palette().color(QPalette::HighlightedText));
            } else {
                // Set again for each plain day, or the highlight's text colour would carry over to
                // the days after today.
                g.setPen(palette().color(QPalette::WindowText));
            }
            g.drawText(cell, Qt::AlignCenter, QString::number(day.day()));
        }
    }
}

void gtCalendar::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    const QPoint at = event->position().toPoint();
    for (int row = 0; row < kRows; ++row)
        for (int column = 0; column < kColumns; ++column)
            if (cellRect(row, column).contains(at)) {
                const QDate day = dayAt(row, column);
                // Cells outside the month are ignored, and calling an empty std::function would
                // throw.
                if (day.isValid() && DateSelected)
                    DateSelected(day);
                // Cells do not overlap, so the first hit ends the search even when it holds no
                // day.
                return;
            }
}
