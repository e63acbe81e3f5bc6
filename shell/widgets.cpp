/*
 * Sets fonts, positions, window manager hints and common controls for windows laid out at fixed
 * places. The caption functions share one loop that lowers a pixel size until the widget's own
 * size hint fits, so a widget needs its text and geometry before they are called. The frame
 * request talks to the X server directly, and the guard against minimising is an event filter
 * owned by the window it watches.
 */
#include "shell/widgets.h"

#include <QEvent>
#include <QFontInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <cstring>
#include <limits>
#if BRUVALLINA_HAVE_XCB
#include <cstdlib>
#include <xcb/xcb.h>
#endif

namespace Widgets {

void setFontSize(QWidget* widget, int size, bool bold) {
    QFont font = widget->font();
    if (size > 0)
        font.setPixelSize(size);
    font.setBold(bold);
    widget->setFont(font);
}

namespace {

// Whether a caption shows whole in its place.
bool captionFits(const QWidget* widget) {
    // A wrapping label grows downwards at a given width, so its height decides; other widgets are
    // judged by the width they ask for.
    if (const auto* label = qobject_cast<const QLabel*>(widget); label && label->wordWrap())
        return label->heightForWidth(label->width()) <= label->height();
    return widget->sizeHint().width() <= widget->width();
}

// Lowers `font` a pixel at a time, down to `smallest`, until the widget's text
// fits its place.
void shrinkUntilFits(QWidget* widget, QFont font, int smallest) {
    // The fit is tested first, so text that fits is left alone and text that cannot fit stops at
    // the floor: from 14 down to 10 takes at most four steps.
    while (!captionFits(widget) && font.pixelSize() > smallest) {
        font.setPixelSize(font.pixelSize() - 1);
        widget->setFont(font);
    }
}

}  // namespace

void fitCaption(QWidget* widget) {
    QFont font = widget->font();
    // The system font comes in points: count down in pixels all the same.
    if (font.pixelSize() <= 0)
        font.setPixelSize(QFontInfo(font).pixelSize());
    shrinkUntilFits(widget, font, 10);
}

void fitCaptions(std::initializer_list<QWidget*> captions, std::initializer_list<QWidget*> buttons) {
    for (QWidget* caption : captions)
        fitCaption(caption);
    // With no buttons this stays at the maximum, but then the loop that applies it has nothing to
    // visit.
    int smallest = std::numeric_limits<int>::max();
    for (QWidget* button : buttons) {
        fitCaption(button);
        smallest = std::min(smallest, button->font().pixelSize());
    }
    for (QWidget* button : buttons)
        setFontSize(button, smallest);
}

void fitTextToHeight(QLabel* label, int designSize) {
    QFont font = label->font();
    font.setPixelSize(designSize);
    // Going back to the design size first lets a short text grow again after a longer one had
    // shrunk the font.
    label->setFont(font);
    shrinkUntilFits(label, font, 8);
}

void centreOnMainScreen(QWidget* window) {
    if (QScreen* screen = QGuiApplication::primaryScreen())
        window->move(screen->availableGeometry().center() - window->rect().center());
}

void askForMoveOnlyFrame([[maybe_unused]] QWidget* window) {
#if BRUVALLINA_HAVE_XCB
    // Qt's own hints leave every function to the window manager when no
    // button is asked for, so minimising and closing stay offered.
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    // The interface is null when Qt runs on a platform other than X11.
    if (!x11 || !x11->connection())
        return;
    xcb_connection_t* connection = x11->connection();
    const char* const name = "_MOTIF_WM_HINTS";
    // The 0 asks for the atom to be created if it does not exist yet. The reply is allocated by
    // xcb and belongs to this function, which frees it at the end.
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
    if (!atom)
        return;
    enum : uint32_t { Functions = 1, Decorations = 2, FunctionMove = 4, DecorationBorder = 2, DecorationTitle = 8 };
    // The first word says which of the next two count, here 1 | 2 = 3; the functions are then 4
    // and the decorations 2 | 8 = 10.
    const uint32_t hints[5] = {Functions | Decorations, FunctionMove, DecorationBorder | DecorationTitle, 0, 0};
    // winId() creates the native window if there is none, so the property can be set before the
    // window is mapped. The atom serves both as the property's name and as its type.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, xcb_window_t(window->winId()), atom->atom, atom->atom, 32, 5,
                        hints);
    // xcb queues requests on the client's side; this sends them now.
    xcb_flush(connection);
    std::free(atom);
#endif
}

namespace {

// Restores the window it is installed on when that window is minimised. The window is also its
// parent, so the filter is deleted with it.
class InSight : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* window = static_cast<QWidget*>(watched);
        // The restoring waits for the event loop so that the state change being delivered is
        // finished first. The window is the timer's context, so the call is dropped if the window
        // is destroyed meanwhile.
        if (event->type() == QEvent::WindowStateChange && window->isMinimized())
            QTimer::singleShot(0, window, [window] {
                window->showNormal();
                window->raise();
                window->activateWindow();
            });
        // The filter only watches: the window still receives the event.
        return false;
    }
};

}  // namespace

void keepInSight(QWidget* window) { window->installEventFilter(new InSight(window)); }

QLabel* plainLabel(QWidget* parent, const QRect& geometry, int fontSize, bool bold) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(geometry);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setFontSize(label, fontSize, bold);
    return label;
}

QFrame* separator(QWidget* parent, const QRect& geometry) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(geometry);
    return line;
}

QToolButton* bevelButton(QWidget* parent, const char* name, const QPixmap& icon, const QString& caption,
                         const char* help) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromUtf8(name));
    button->setIcon(QIcon(icon));
    button->setIconSize(QSize(24, 24));
    button->setToolTip(QString::fromUtf8(help));
    button->setFocusPolicy(Qt::StrongFocus);
    if (caption.isEmpty()) {
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    } else {
        button->setText(caption);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        setFontSize(button, 14);
    }
    return button;
}

}  // namespace Widgets
