#include "shell/widgets.h"

#include <QFrame>
#include <QLabel>

namespace Widgets {

void setPointSize(QWidget* widget, int pointSize, bool bold) {
    QFont font = widget->font();
    if (pointSize > 0)
        font.setPointSize(pointSize);
    font.setBold(bold);
    widget->setFont(font);
}

QLabel* plainLabel(QWidget* parent, const QRect& geometry, int pointSize, bool bold) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(geometry);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setPointSize(label, pointSize, bold);
    return label;
}

QFrame* separator(QWidget* parent, const QRect& geometry) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(geometry);
    return line;
}

}  // namespace Widgets
