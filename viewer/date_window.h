#pragma once

#include <QDate>
#include <QString>
#include <QWidget>

class gtCalendar;

// The small floating window in which a start or an end date is picked for the
// main window's invoice list. It keeps no state: the day picked goes straight
// into the date label that App().RivelaBottoneData names.
class datarioWindow : public QWidget {
public:
    datarioWindow();

    gtCalendar* gtCalendar1;

    void gtCalendar1_Open();
    void gtCalendar1_DateSelected(const QDate& date);

    // 2019-10-02: the year as it is, month and day in two digits.
    static QString dateText(const QDate& date);

    static constexpr int kWidth = 264;
    static constexpr int kHeight = 220;

    // The open window, or none; unlike the accessor, never creates one.
    static datarioWindow* existing();

private:
    void Layout();
    void placeOverTheInvoiceList();
    void CreateControls();
};

// The accessor: the open date window, or a new one, shown, its calendar on
// the current month.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"  // the accessor is named after its class
class datarioWindow& datarioWindow();
#pragma GCC diagnostic pop
