#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

// The message box: headline, location line, explanation and the picture of
// the kind of message. One instance at a time, shown without blocking.
class messageWindow : public QDialog {
public:
    messageWindow();

    QLabel* Canvas1;
    QLabel* gui_cosaErrore;
    QFrame* Separator1;
    QLabel* gui_doveErrore;
    QPushButton* PushButton1;
    QLabel* gui_spiegaErrore;

    // 1 success, 2 warning, 3 error; any other kind keeps the picture shown.
    void setKind(qint32 tipo);

    void PushButton1_Action();

    // The open window, or none; unlike the accessor, never creates one.
    static messageWindow* existing();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// The accessor: the open window, or a new one.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"  // the accessor is named after its class
class messageWindow& messageWindow();
#pragma GCC diagnostic pop
