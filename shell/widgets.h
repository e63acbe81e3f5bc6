#pragma once

#include <QRect>
#include <initializer_list>

class QFrame;
class QLabel;
class QPixmap;
class QString;
class QToolButton;
class QWidget;

// Small helpers for windows laid out at fixed design positions.
namespace Widgets {

// Windows are designed in points of a 72-dpi layout, text sizes included:
// positions and font sizes both become logical pixels here, so text fits the
// places designed for it. A size of 0 keeps the system font's size.
void setFontSize(QWidget* widget, int size, bool bold = false);

// Lowers a fixed caption's font size, down to 10, until the caption fits the
// place designed for it (its width; its height too for a label that wraps):
// the system font here may run wider than the one the window was designed with.
void fitCaption(QWidget* widget);
// Fits every caption and every button; the buttons then all take the smallest
// of their sizes, so that they read alike.
void fitCaptions(std::initializer_list<QWidget*> captions, std::initializer_list<QWidget*> buttons);
// A word-wrapped label whose text changes: the text at the design size when it
// fits the label's height, else in the largest smaller size that fits, down to 8.
void fitTextToHeight(QLabel* label, int designSize);

// Places a window at the centre of the main screen.
void centreOnMainScreen(QWidget* window);

// Asks the window manager for a frame that can only be moved: a title, no
// close, minimise or maximise button. On X11 only; elsewhere nothing happens.
// Call it before the window is first shown (from its show event).
void askForMoveOnlyFrame(QWidget* window);
// A modal window that went out of sight would leave the program unusable with
// nothing on screen: when a window manager minimises it anyway, it comes back.
void keepInSight(QWidget* window);

// A one-line label that never reads its text as rich text.
QLabel* plainLabel(QWidget* parent, const QRect& geometry, int fontSize = 0, bool bold = false);
QFrame* separator(QWidget* parent, const QRect& geometry);

// A push button with a 24-point icon and, when given, a caption beside it in
// 14 points; it takes the keyboard focus and shows its help text as a tool tip.
QToolButton* bevelButton(QWidget* parent, const char* name, const QPixmap& icon, const QString& caption,
                         const char* help);

}  // namespace Widgets
