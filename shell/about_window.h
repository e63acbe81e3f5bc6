#pragma once

#include <QWidget>

class QFrame;
class QLabel;
class QTextEdit;
class QToolButton;

// The about box: picture, name and version, credits, donation button, change log.
class aboutWindow : public QWidget {
public:
    aboutWindow();

    QLabel* ImageWell1;
    QLabel* Label1;
    QFrame* Separator1;
    QLabel* Label2;
    QToolButton* gui_paypal;
    QLabel* Label3;
    QTextEdit* TextArea1;

    void Event_Open();
    void gui_paypal_Action();

    static aboutWindow* existing();

    // The change log as stored: lines separated by CR, none after the last.
    static QString changeLog();
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"  // the accessor is named after its class
class aboutWindow& aboutWindow();
#pragma GCC diagnostic pop
