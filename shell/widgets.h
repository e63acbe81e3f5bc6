#pragma once

#include <QRect>

class QFrame;
class QLabel;
class QWidget;

// Small helpers for windows laid out at fixed design positions.
namespace Widgets {

// A one-line label that never reads its text as rich text.
QLabel* plainLabel(QWidget* parent, const QRect& geometry, int pointSize = 0, bool bold = false);
QFrame* separator(QWidget* parent, const QRect& geometry);
void setPointSize(QWidget* widget, int pointSize, bool bold = false);

}  // namespace Widgets
