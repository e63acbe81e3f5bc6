#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;
class QScrollArea;

// The message box: headline, location line, explanation and the picture of
// the kind of message. One instance at a time, shown without blocking. Only
// its OK button (or Return) closes it.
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
    // Sizes the window to the explanation it holds: the design size for a
    // short one, taller for a longer one (wider for a word longer than the
    // line) as far as the screen allows, and scrolling beyond.
    void fitExplanation();

    void PushButton1_Action();

    // The open window, or none; unlike the accessor, never creates one.
    static messageWindow* existing();
    // Runs the events until the open window, if any, has been closed.
    static void waitUntilClosed();

    static constexpr int kDesignWidth = 600;
    static constexpr int kDesignHeight = 239;
    static constexpr int kExplanationWidth = 484;
    static constexpr int kExplanationHeight = 79;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QScrollArea* m_explanation = nullptr;
    bool m_closingByOk = false;
};

// The accessor: the open window, or a new one.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"  // the accessor is named after its class
class messageWindow& messageWindow();
#pragma GCC diagnostic pop
