#include "shell/message_window.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include "shell/pictures.h"
#include "shell/single_window.h"
#include "shell/widgets.h"

class messageWindow* messageWindow::existing() {
    return SingleWindow<class messageWindow>::existing();
}

class messageWindow& messageWindow() {
    return SingleWindow<class messageWindow>::instance();
}

messageWindow::messageWindow() : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::ApplicationModal);
    setWindowTitle(QString());
    setFixedSize(600, 239);
    Widgets::centreOnMainScreen(this);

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
    PushButton1->setDefault(true);
    connect(PushButton1, &QPushButton::clicked, this, [this] { PushButton1_Action(); });

    gui_spiegaErrore = Widgets::plainLabel(this, {96, 96, 484, 79}, 14);
    gui_spiegaErrore->setWordWrap(true);
    gui_spiegaErrore->setAlignment(Qt::AlignLeft | Qt::AlignTop);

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

void messageWindow::PushButton1_Action() { close(); }

void messageWindow::keyPressEvent(QKeyEvent* event) {
    // Only OK (or Return, its key) closes the box; Escape does not.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
