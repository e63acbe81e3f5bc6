/*
 * Builds the File and Edit menus once and registers their actions by name, so that other code can
 * look them up and bind commands to them. Both menus are filled through append(), which also keeps
 * the name table. Quit and the Edit commands are connected here; the Edit commands meet in
 * runEditCommand(), which picks a target from the keyboard focus at the moment of the choice.
 * Handlers added with bindToControl() come before the standard text editing.
 */
#include "shell/menu_bar.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <type_traits>

#include "shell/app.h"
#include "shell/pictures.h"

// The word "class" is needed in the return type because the function's name hides the class of the
// same name.
class MainMenuBar& MainMenuBar() {
    return App().menuBarInstance();
}

MainMenuBar::MainMenuBar() {
    Untitled0();
    Untitled1();
}

MainMenuBar::~MainMenuBar() {
    // The menus have no parent and QMenuBar::addMenu() does not take ownership, so they are
    // deleted here, along with the actions they created.
    delete m_file;
    delete m_edit;
}

// Adds one entry and files it under its name. The text "-" makes a separator, for which shortcut
// and icon are ignored. Names must be unique across both menus, since a repeated one would replace
// the earlier entry in m_items.
QAction* MainMenuBar::append(QMenu* menu, const char* name, const char* text, const char* shortcut,
                             const QPixmap& icon) {
    QAction* action = nullptr;
    const QString caption = QString::fromUtf8(text);
    if (caption == u"-") {
        action = menu->addSeparator();
    } else {
        action = menu->addAction(caption);
        // "Cmd" is the platform's command modifier: Ctrl here.
        QString keys = QString::fromUtf8(shortcut);
        // "Cmd+O" becomes "Ctrl+O"; an empty text gives an empty key sequence, which means no
        // shortcut.
        keys.replace(QStringLiteral("Cmd"), QStringLiteral("Ctrl"));
        action->setShortcut(QKeySequence(keys));
        if (!icon.isNull())
            action->setIcon(QIcon(icon));
    }
    action->setObjectName(QString::fromUtf8(name));
    m_items.insert(action->objectName(), action);
    return action;
}

void MainMenuBar::Untitled0() {
    m_file = new QMenu(QStringLiteral("&File"));
    m_file->setObjectName(QStringLiteral("FileMenu"));
    // The menu's action carries the menu's name too, so item() and itemsOf() find a menu the same
    // way as a command.
    m_file->menuAction()->setObjectName(QStringLiteral("FileMenu"));
    m_items.insert(QStringLiteral("FileMenu"), m_file->menuAction());

    append(m_file, "FileCaricafattura", "Carica fattura...", "Cmd+O", Pictures::save_16());
    append(m_file, "FileStampafattura", "Stampa fattura...", "Cmd+P", Pictures::print_16());
    append(m_file, "FilePreferenze", "Preferenze...", "Cmd+I", Pictures::apps_16());
    append(m_file, "UntitledSeparator", "-", "", QPixmap());
    append(m_file, "FileMostrailmanuale", "Mostra il manuale", "", Pictures::prefs_16());
    append(m_file, "FileAbout", "Informazioni su...", "", Pictures::help_16());
    QAction* quit = append(m_file, "FileQuit", "Esci dal programma", "Cmd+Q", Pictures::portaaperta_16());
    quit->setMenuRole(QAction::QuitRole);
    connect(quit, &QAction::triggered, this, [] { App().quitCommand(); });
}

void MainMenuBar::Untitled1() {
    m_edit = new QMenu(QStringLiteral("&Edit"));
    m_edit->setObjectName(QStringLiteral("EditMenu"));
    m_edit->menuAction()->setObjectName(QStringLiteral("EditMenu"));
    m_items.insert(QStringLiteral("EditMenu"), m_edit->menuAction());

    const struct {
        const char* name;
        const char* text;
        const char* shortcut;
    } items[] = {
        {"EditUndo", "&Undo", "Cmd+Z"},   {"EditSeparator1", "-", ""},
        {"EditCut", "Cu&t", "Cmd+X"},     {"EditCopy", "&Copy", "Cmd+C"},
        {"EditPaste", "&Paste", "Cmd+V"}, {"EditClear", "&Delete", ""},
        {"EditSeparator2", "-", ""},      {"EditSelectAll", "Select &All", "Cmd+A"},
    };
    for (const auto& entry : items) {
        QAction* action = append(m_edit, entry.name, entry.text, entry.shortcut, QPixmap());
        if (action->isSeparator())
            continue;
        // The lambda keeps its own copy of the name, as it runs long after this loop has ended.
        const QString name = action->objectName();
        connect(action, &QAction::triggered, this, [this, name] { runEditCommand(name); });
    }
}

QAction* MainMenuBar::item(const QString& name) const { return m_items.value(name); }

QList<QAction*> MainMenuBar::menus() const { return {m_file->menuAction(), m_edit->menuAction()}; }

QList<QAction*> MainMenuBar::itemsOf(const QString& menuName) const {
    QAction* menu = item(menuName);
    // An unknown name gives no action and a plain command has no submenu; both yield an empty
    // list.
    return menu && menu->menu() ? menu->menu()->actions() : QList<QAction*>();
}

QMenuBar* MainMenuBar::createBar(QWidget* window) const {
    auto* bar = new QMenuBar(window);
    bar->addMenu(m_file);
    bar->addMenu(m_edit);
    return bar;
}

// The control is held by a QPointer, so it may be destroyed without unbinding. If it binds the
// same item twice, the first handler wins.
void MainMenuBar::bindToControl(QWidget* control, const QString& itemName, std::function<void()> action) {
    m_controlHandlers[itemName].append({QPointer<QWidget>(control), std::move(action)});
}

void MainMenuBar::runEditCommand(const QString& itemName) {
    QWidget* focus = QApplication::focusWidget();

    // A control that bound this item handles it while it, or a widget inside it, has the focus.
    auto& handlers = m_controlHandlers[itemName];
    // Entries whose control has been destroyed are dropped before the search.
    handlers.removeIf([](const auto& entry) { return entry.first.isNull(); });
    // The walk goes from the focused widget outwards, so the innermost bound control wins. Without
    // a focus neither this loop nor the casts below find a target, and the command does nothing.
    for (QWidget* widget = focus; widget; widget = widget->parentWidget())
        for (const auto& [control, action] : handlers)
            if (control == widget) {
                action();
                return;
            }

    // Otherwise the standard editing of the focused text control.
    auto edit = [&](auto* control) {
        if (itemName == u"EditUndo")
            control->undo();
        else if (itemName == u"EditCut")
            control->cut();
        else if (itemName == u"EditCopy")
            control->copy();
        else if (itemName == u"EditPaste")
            control->paste();
        else if (itemName == u"EditSelectAll")
            control->selectAll();
        else if (itemName == u"EditClear" && !control->isReadOnly()) {
            // Only the selection: with none, a one-line field keeps the character after the cursor.
            if constexpr (std::is_same_v<decltype(control), QLineEdit*>) {
                if (control->hasSelectedText())
                    control->del();
            } else
                control->textCursor().removeSelectedText();
        }
    };
    if (auto* line = qobject_cast<QLineEdit*>(focus))
        edit(line);
    else if (auto* text = qobject_cast<QTextEdit*>(focus))
        edit(text);
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(focus))
        edit(plain);
}
