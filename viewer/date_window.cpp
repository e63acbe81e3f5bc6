/*
 * Shows a small calendar near the main window's date buttons and carries the picked day into one
 * of its two date labels. The constructor fixes size and place first, then creates the calendar
 * and connects its two callbacks: Open puts in the Italian names, DateSelected writes the label,
 * closes the window and starts the query. App().RivelaBottoneData is the state shared with the
 * rest of the program and must be set before a day is picked.
 */
#include "viewer/date_window.h"

#include <QLabel>
#include <QScreen>
#include <QToolButton>
#include <algorithm>

#include "shell/app.h"
#include "shell/single_window.h"
#include "viewer/calendar.h"
#include "viewer/listbox.h"
#include "viewer/main_window.h"

// The word class is required here: the accessor function has the same name and hides the type.
class datarioWindow* datarioWindow::existing() {
    return SingleWindow<class datarioWindow>::existing();
}

class datarioWindow& datarioWindow() {
    return SingleWindow<class datarioWindow>::instance();
}

// A tool window of the main window's: it floats above it and leaves it usable.
datarioWindow::datarioWindow()
    : QWidget(mainWindow::existing(),
              Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    // Closing destroys the window, so a pointer to it must not be kept across a close.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("datarioWindow"));
    Layout();
    CreateControls();
}

void datarioWindow::Layout() {
    setWindowTitle(QStringLiteral("Seleziona una data"));
    setFixedSize(kWidth, kHeight);
    placeOverTheInvoiceList();
}

// Where the eye already is: over the invoice list, just above the buttons that
// open the window, and on the screen whatever the main window's size.
void datarioWindow::placeOverTheInvoiceList() {
    const class mainWindow* w = mainWindow::existing();
    // Without a visible main window there is nothing to align with, and the position is left to
    // the window system.
    if (!w || !w->isVisible())
        return;
    constexpr int kGap = 8;
    const QWidget* list = w->listbox_fatture;
    const int centre = list->mapToGlobal(QPoint(list->width() / 2, 0)).x();
    const int buttonsTop = w->gui_dataInizioBtn->mapToGlobal(QPoint(0, 0)).y();
    // With the list's centre at x 900 and the buttons at y 800, the left edge is 900 - 132 = 768
    // and the top is 800 - 8 - 220 = 572.
    QRect place(centre - kWidth / 2, buttonsTop - kGap - kHeight, kWidth, kHeight);
    if (const QScreen* screen = w->screen()) {
        const QRect room = screen->availableGeometry();
        // QRect::right() is the last pixel inside, hence the + 1: a screen from 0 to 1919 allows a
        // left edge up to 1656. The inner max keeps the upper limit from falling below the lower
        // one on a screen smaller than the window, which std::clamp does not allow.
        place.moveLeft(std::clamp(place.left(), room.left(), std::max(room.left(), room.right() + 1 - kWidth)));
        place.moveTop(std::clamp(place.top(), room.top(), std::max(room.top(), room.bottom() + 1 - kHeight)));
    }
    setGeometry(place);
}

void datarioWindow::CreateControls() {
    gtCalendar1 = new gtCalendar(this);
    gtCalendar1->setObjectName(QStringLiteral("gtCalendar1"));
    // Leaves a margin of 20 on all sides: 20 + 224 + 20 is kWidth and 20 + 180 + 20 is kHeight.
    gtCalendar1->setGeometry(20, 20, 224, 180);
    gtCalendar1->gHighlightToday = true;
    gtCalendar1->gStartMonday = false;
    gtCalendar1->DateSelected = [this](const QDate& date) { gtCalendar1_DateSelected(date); };
    gtCalendar1->Open = [this] { gtCalendar1_Open(); };
    // Has to come after the Open assignment: raiseOpen acts only once, and without a handler the
    // English names would stay.
    gtCalendar1->raiseOpen();
}

void datarioWindow::gtCalendar1_Open() {
    gtCalendar1->gaMonthNames = {QString(),
                                 QStringLiteral("Gennaio"),
                                 QStringLiteral("Febbraio"),
                                 QStringLiteral("Marzo"),
                                 QStringLiteral("Aprile"),
                                 QStringLiteral("Maggio"),
                                 QStringLiteral("Giugno"),
                                 QStringLiteral("Luglio"),
                                 QStringLiteral("Agosto"),
                                 QStringLiteral("Settembre"),
                                 QStringLiteral("Ottobre"),
                                 QStringLiteral("Novembre"),
                                 QStringLiteral("Dicembre")};
    gtCalendar1->gaDayNamesAbr = {QString(),
                                  QStringLiteral("Dom"),
                                  QStringLiteral("Lun"),
                                  QStringLiteral("Mar"),
                                  QStringLiteral("Mer"),
                                  QStringLiteral("Gio"),
                                  QStringLiteral("Ven"),
                                  QStringLiteral("Sab")};
    gtCalendar1->ShowToday();
}

QString datarioWindow::dateText(const QDate& date) {
    // Each arg call fills the lowest marker left, so the order must stay year, month, day.
    return QStringLiteral("%1-%2-%3")
        .arg(date.year())
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

void datarioWindow::gtCalendar1_DateSelected(const QDate& date) {
    const QString text = dateText(date);
    // The label is the one of the button pressed last, whichever opened the window.
    if (App().RivelaBottoneData == 0) {
        mainWindow().gui_dataInizio->setText(text);
        // Qt leaves the deletion to the event loop, so this handler and the calendar's press
        // handler that called it still finish on live objects.
        close();
    } else if (App().RivelaBottoneData == 1) {
        mainWindow().gui_dataFine->setText(text);
        close();
    }
    // After the window has gone: the query's own boxes come up on their own.
    App().queryConDate();
}
