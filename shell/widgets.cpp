#include "shell/widgets.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QToolButton>

namespace Widgets {

void setFontSize(QWidget* widget, int size, bool bold) {
    QFont font = widget->font();
    if (size > 0)
        font.setPixelSize(size);
    font.setBold(bold);
    widget->setFont(font);
}

void fitCaption(QWidget* widget) {
    QFont font = widget->font();
    while (widget->sizeHint().width() > widget->width() && font.pixelSize() > 10) {
        font.setPixelSize(font.pixelSize() - 1);
        widget->setFont(font);
    }
}

void fitTextToHeight(QLabel* label, int designSize) {
    QFont font = label->font();
    font.setPixelSize(designSize);
    label->setFont(font);
    while (label->heightForWidth(label->width()) > label->height() && font.pixelSize() > 8) {
        font.setPixelSize(font.pixelSize() - 1);
        label->setFont(font);
    }
}

void centreOnMainScreen(QWidget* window) {
    if (QScreen* screen = QGuiApplication::primaryScreen())
        window->move(screen->availableGeometry().center() - window->rect().center());
}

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
