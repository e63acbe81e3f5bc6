/*
 * Builds the about box in one pass: the outer layout fixes the window's size, the controls are
 * then placed at fixed coordinates inside a content widget, and the version is written into the
 * title label last. Callers reach the window through SingleWindow, by way of the accessor function
 * or existing(). Closing the window deletes it, so nothing typed or scrolled in it carries over to
 * the next opening. Multi-line texts are put together with CR between the lines and turned to line
 * feeds just before they are shown.
 */
#include "shell/about_window.h"

#include <QDesktopServices>
#include <QFrame>
#include <QLabel>
#include <QMenuBar>
#include <QTextEdit>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include "shell/app.h"
#include "shell/core/settings.h"
#include "shell/menu_bar.h"
#include "shell/pictures.h"
#include "shell/single_window.h"
#include "shell/widgets.h"

namespace {
// An empty entry gives a blank line: "a", "", "b" becomes a, CR, CR, b.
QString joinedByCr(const QStringList& lines) { return lines.join(u'\r'); }
}  // namespace

// The accessor function has the same name as the class and hides it, so the type has to be written
// with "class" in front.
class aboutWindow* aboutWindow::existing() {
    return SingleWindow<class aboutWindow>::existing();
}

// The reference is good only until the window is closed and deleted; call again instead of keeping
// it.
class aboutWindow& aboutWindow() {
    return SingleWindow<class aboutWindow>::instance();
}

QString aboutWindow::changeLog() {
    return joinedByCr({
        QStringLiteral("- 1.1"),
        QString(),
        QStringLiteral(
            "Modificato foglio di stile AssoSoftware per funzionare più correttamente su piattaforma Linux."),
        QStringLiteral(
            "Gestita più efficacemente la mancanza di fatture nella directory di lavoro a seguito di spostamento."),
        QStringLiteral("Sistemati bug di minore entità."),
        QString(),
        QStringLiteral("- 1.0"),
        QString(),
        QStringLiteral("Primo rilascio ufficiale al pubblico."),
    });
}

// CustomizeWindowHint drops the default decorations, leaving just the title and the close button
// that are asked for.
aboutWindow::aboutWindow()
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    // The window has no parent to free it. App's destructor also looks for this attribute to find
    // the windows it must delete before the application object goes.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("aboutWindow"));
    setWindowTitle(QStringLiteral("Informazioni sulla Bruvallina"));
    setAutoFillBackground(true);
    // "this->" is needed: the new variable already hides the method of that name in its own
    // initialiser.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);

    // Where menus belong to each window, this one carries the menu bar too:
    // with the main window closed, the File commands stay within reach.
    auto* frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->setSpacing(0);
    // Holds the window at the size its layout asks for, the content plus any menu bar, so the user
    // cannot resize it.
    frame->setSizeConstraint(QLayout::SetFixedSize);
#ifndef Q_OS_MACOS
    // The layout sets the bar above the content and adds its height to the window, so the
    // coordinates below hold with or without it.
    frame->setMenuBar(MainMenuBar().createBar(this));
#endif
    auto* content = new QWidget(this);
    content->setObjectName(QStringLiteral("content"));
    // Controls must fit inside this area. The text area sets the margins: 20 + 438 = 458 and 300 +
    // 154 = 454, which leaves 20 at the right and at the bottom.
    content->setFixedSize(478, 474);
    frame->addWidget(content);
    // Works out the layout now; otherwise the window would be centred by a size that is not yet
    // final.
    layout()->activate();
    Widgets::centreOnMainScreen(this);

    ImageWell1 = new QLabel(content);
    ImageWell1->setPixmap(Pictures::Ostrevinicon128());
    ImageWell1->setGeometry(20, 20, 128, 128);
    ImageWell1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ImageWell1->setFocusPolicy(Qt::NoFocus);

    Label1 = Widgets::plainLabel(content, {160, 13, 222, 36}, 24);
    Label1->setText(QStringLiteral("La Bruvallina"));

    Separator1 = Widgets::separator(content, {160, 52, 298, 4});

    Label2 = Widgets::plainLabel(content, {160, 68, 298, 116});
    Label2->setWordWrap(true);
    Label2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label2->setText(
        joinedByCr(
            {
                QStringLiteral("© 2019 gli sviluppatori della Bruvallina"),
                QStringLiteral("https://www.bruvallina.it"),
                QString(),
                QStringLiteral("Se pensi che questo programma ti abbia in qualche modo aiutato nel tuo lavoro, che ne "
                               "dici di supportarmi con una donazione ad offerta libera?"),
            })
            .replace(u'\r', u'\n'));

    gui_paypal = new QToolButton(content);
    gui_paypal->setIcon(QIcon(Pictures::PayPal()));
    gui_paypal->setGeometry(194, 196, 221, 60);
    // Matches the button's size; at the default icon size the picture would be shrunk.
    gui_paypal->setIconSize(QSize(221, 60));
    gui_paypal->setAutoRaise(true);
    gui_paypal->setFocusPolicy(Qt::NoFocus);
    gui_paypal->setStyleSheet(QStringLiteral("QToolButton { background: white; border: none; }"));
    connect(gui_paypal, &QToolButton::clicked, this, [this] { gui_paypal_Action(); });

    Label3 = Widgets::plainLabel(content, {20, 268, 162, 20}, 0, true);
    Label3->setText(QStringLiteral("Registro dei cambiamenti"));

    TextArea1 = new QTextEdit(content);
    TextArea1->setGeometry(20, 300, 438, 154);
    TextArea1->setAcceptRichText(false);
    // Tab moves to the next control instead of entering a tab in the text.
    TextArea1->setTabChangesFocus(true);
    TextArea1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    TextArea1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // changeLog() returns a fresh string, so the replacement leaves the CR form intact for other
    // callers.
    TextArea1->setPlainText(changeLog().replace(u'\r', u'\n'));

    ImageWell1->setObjectName(QStringLiteral("ImageWell1"));
    Label1->setObjectName(QStringLiteral("Label1"));
    Separator1->setObjectName(QStringLiteral("Separator1"));
    Label2->setObjectName(QStringLiteral("Label2"));
    gui_paypal->setObjectName(QStringLiteral("gui_paypal"));
    Label3->setObjectName(QStringLiteral("Label3"));
    TextArea1->setObjectName(QStringLiteral("TextArea1"));

    // Fitting comes after the texts are set. Label1 is left out because Event_Open fits it once
    // its final text is in.
    for (QWidget* caption : std::initializer_list<QWidget*>{Label2, Label3})
        Widgets::fitCaption(caption);

    // Has to stay after the controls are made, since it writes to Label1.
    Event_Open();
}

// Replaces the plain title set by the constructor; version numbers 1 and 1 give "La Bruvallina
// 1.1".
void aboutWindow::Event_Open() {
    Label1->setText(QStringLiteral("La Bruvallina %1.%2").arg(App::MajorVersion()).arg(App::MinorVersion()));
    Widgets::fitCaption(Label1);
}

void aboutWindow::gui_paypal_Action() {
    QDesktopServices::openUrl(QUrl(QString::fromUtf8(Settings::kIndirizzoDonazione)));
}
