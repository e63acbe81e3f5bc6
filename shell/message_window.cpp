/*
 * Shows a modal message box that leaves the screen only through its OK button. The constructor
 * lays the widgets out at the design size with placeholder texts; the caller then sets the labels,
 * picks the picture with setKind() and calls fitExplanation(), which must come after the
 * explanation is set because it measures that text. PushButton1_Action() raises m_closingByOk
 * around close(), and closeEvent() refuses any close without it. A closed box deletes itself, and
 * waitUntilClosed() lets a caller wait for that moment.
 */
#include "shell/message_window.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QFontMetrics>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include "shell/pictures.h"
#include "shell/single_window.h"
#include "shell/widgets.h"

class messageWindow* messageWindow::existing() {
    return SingleWindow<class messageWindow>::existing();
}

class messageWindow& messageWindow() {
    return SingleWindow<class messageWindow>::instance();
}

// Returns at once when no box is visible. Otherwise a nested event loop keeps the program
// responding while the caller waits; watching destroyed as well ends the loop if the box goes away
// without finishing.
void messageWindow::waitUntilClosed() {
    QPointer<class messageWindow> window = existing();
    if (!window || !window->isVisible())
        return;
    QEventLoop loop;
    connect(window, &QDialog::finished, &loop, &QEventLoop::quit);
    connect(window, &QObject::destroyed, &loop, &QEventLoop::quit);
    loop.exec();
}

// With CustomizeWindowHint and only the title requested, the frame is asked for without a close
// button.
messageWindow::messageWindow() : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    // The object is gone some time after closing, so pointers to it must not be kept without a
    // guard such as QPointer.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::ApplicationModal);
    setWindowTitle(QString());
    setFixedSize(kDesignWidth, kDesignHeight);
    Widgets::centreOnMainScreen(this);
    Widgets::keepInSight(this);

    Canvas1 = new QLabel(this);
    Canvas1->setGeometry(20, 20, 64, 64);
    Canvas1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Canvas1->setFocusPolicy(Qt::NoFocus);

    gui_cosaErrore = Widgets::plainLabel(this, {96, 20, 484, 20}, 18, true);
    Separator1 = Widgets::separator(this, {96, 83, 484, 1});
    gui_doveErrore = Widgets::plainLabel(this, {96, 45, 484, 26}, 11);

    PushButton1 = new QPushButton(QStringLiteral("OK"), this);
    PushButton1->setGeometry(500, 187, 80, 32);
    Widgets::setFontSize(PushButton1, 14);
    Widgets::fitCaption(PushButton1);
    PushButton1->setDefault(true);
    connect(PushButton1, &QPushButton::clicked, this, [this] { PushButton1_Action(); });

    // The explanation sits in its design place, which grows with a longer
    // text and scrolls once the screen is full.
    m_explanation = new QScrollArea(this);
    m_explanation->setGeometry(96, 96, kExplanationWidth, kExplanationHeight);
    m_explanation->setFrameShape(QFrame::NoFrame);
    m_explanation->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_explanation->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The label follows the width of the viewport and wraps to it, but never gets narrower than
    // the minimum width set in fitExplanation().
    m_explanation->setWidgetResizable(true);
    m_explanation->setFocusPolicy(Qt::NoFocus);
    // Created without a parent because setWidget() below takes ownership of it.
    gui_spiegaErrore = Widgets::plainLabel(nullptr, {0, 0, kExplanationWidth, kExplanationHeight}, 14);
    gui_spiegaErrore->setWordWrap(true);
    gui_spiegaErrore->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_explanation->setWidget(gui_spiegaErrore);
    // Must follow setWidget(), which turns the label's background filling on; with both off, the
    // dialog's own background shows through.
    m_explanation->viewport()->setAutoFillBackground(false);
    gui_spiegaErrore->setAutoFillBackground(false);

    const QString untitled = QStringLiteral("Untitled");
    gui_cosaErrore->setText(untitled);
    gui_doveErrore->setText(untitled);
    gui_spiegaErrore->setText(untitled);

    setObjectName(QStringLiteral("messageWindow"));
    Canvas1->setObjectName(QStringLiteral("Canvas1"));
    gui_cosaErrore->setObjectName(QStringLiteral("gui_cosaErrore"));
    Separator1->setObjectName(QStringLiteral("Separator1"));
    gui_doveErrore->setObjectName(QStringLiteral("gui_doveErrore"));
    PushButton1->setObjectName(QStringLiteral("PushButton1"));
    gui_spiegaErrore->setObjectName(QStringLiteral("gui_spiegaErrore"));
}

// A new box has no picture until one of the three known kinds is set.
void messageWindow::setKind(qint32 tipo) {
    switch (tipo) {
    case 1:
        Canvas1->setPixmap(Pictures::message_OK());
        break;
    case 2:
        Canvas1->setPixmap(Pictures::message_Warning());
        break;
    case 3:
        Canvas1->setPixmap(Pictures::message_KO());
        break;
    default:
        break;
    }
}

void messageWindow::fitExplanation() {
    // The room the screen leaves, the window manager's frame included.
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    // Without any screen, a side of 32768 pixels stands for practically unlimited room.
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1 << 15, 1 << 15);
    // Before the window is shown its frame is not known, so 10 by 40 pixels are assumed.
    const QSize frame =
        isVisible() && frameGeometry().height() > height() ? frameGeometry().size() - size() : QSize(10, 40);

    // A word longer than the line, such as a long file name, cannot wrap: the
    // window widens for it, and the text scrolls across once the screen is full.
    const QFontMetrics metrics(gui_spiegaErrore->font());
    int longest = 0;
    for (const QString& word :
         gui_spiegaErrore->text().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
        longest = std::max(longest, metrics.horizontalAdvance(word) + 1);
    // Set on every call, so a shorter text releases the width an earlier long word needed.
    gui_spiegaErrore->setMinimumWidth(longest);
    const int roomAcross = available.width() - frame.width() - kDesignWidth;
    const int roomDown = available.height() - frame.height() - kDesignHeight;
    QScrollBar* down = m_explanation->verticalScrollBar();
    QScrollBar* across = m_explanation->horizontalScrollBar();

    const int lineWidth = std::max(longest, kExplanationWidth);
    bool scrolls = gui_spiegaErrore->heightForWidth(lineWidth) - kExplanationHeight > roomDown;
    // A vertical bar takes its width from the text, so it is added here. With a longest word of
    // 600 pixels and no bar, wider is 600 - 484 = 116 and the window becomes 716 wide.
    int wider = std::max(0, longest + (scrolls ? down->sizeHint().width() : 0) - kExplanationWidth);
    const bool scrollsAcross = wider > roomAcross;
    if (scrollsAcross)
        wider = std::max(0, roomAcross);
    // A horizontal bar takes height in turn, which can be what makes the text too tall, so
    // vertical scrolling is decided again below.
    int taller = gui_spiegaErrore->heightForWidth(lineWidth) - kExplanationHeight +
                 (scrollsAcross ? across->sizeHint().height() : 0);
    scrolls = scrolls || taller > roomDown;
    // A short text gives a negative value, raised to 0 to keep the design height. A text 200
    // pixels high gives 200 - 79 = 121, and a window 360 high if the screen has room.
    taller = std::clamp(taller, 0, std::max(0, roomDown));
    m_explanation->setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    m_explanation->setHorizontalScrollBarPolicy(scrollsAcross ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    // A box still open may get a new text, which should be read from its start.
    down->setValue(0);
    across->setValue(0);

    const QSize size(kDesignWidth + wider, kDesignHeight + taller);
    // At an unchanged size the parts already fit, and the window is not centred again.
    if (size != this->size()) {
        setFixedSize(size);
        m_explanation->resize(kExplanationWidth + wider, kExplanationHeight + taller);
        for (QWidget* line : std::initializer_list<QWidget*>{gui_cosaErrore, Separator1, gui_doveErrore})
            line->resize(kExplanationWidth + wider, line->height());
        PushButton1->move(500 + wider, 187 + taller);
        Widgets::centreOnMainScreen(this);
    }
}

void messageWindow::PushButton1_Action() {
    // The flag is up only during close(), which calls closeEvent() before it returns. Deletion on
    // close is deferred to the event loop, so the member can still be written afterwards.
    m_closingByOk = true;
    close();
    m_closingByOk = false;
}

void messageWindow::keyPressEvent(QKeyEvent* event) {
    // Only OK (or Return, its key) closes the box; Escape does not.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void messageWindow::closeEvent(QCloseEvent* event) {
    // Neither the window manager nor a quitting program takes the box away.
    if (!m_closingByOk) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void messageWindow::showEvent(QShowEvent* event) {
    Widgets::askForMoveOnlyFrame(this);
    QDialog::showEvent(event);
}
