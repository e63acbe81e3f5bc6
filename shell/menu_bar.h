#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <map>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

// The one menu bar, File and Edit. Its items are actions owned here and found
// by their names (objectName); commands are bound to them by name elsewhere.
// Each window that shows the bar gets its own QMenuBar over the same menus.
class MainMenuBar : public QObject {
public:
    MainMenuBar();
    ~MainMenuBar() override;

    // An item (command, separator or menu) anywhere in the bar, by name.
    QAction* item(const QString& name) const;
    // The menus in order, and each menu's items in order.
    QList<QAction*> menus() const;
    QList<QAction*> itemsOf(const QString& menuName) const;

    // A menu bar widget for a window, showing the same menus.
    QMenuBar* createBar(QWidget* window) const;

    // A control's own handler for an Edit item: it runs when that item is
    // chosen while the control (or a widget inside it) has the focus.
    void bindToControl(QWidget* control, const QString& itemName, std::function<void()> action);

private:
    void Untitled0();
    void Untitled1();
    QAction* append(QMenu* menu, const char* name, const char* text, const char* shortcut, const QPixmap& icon);
    void runEditCommand(const QString& itemName);

    QMenu* m_file = nullptr;
    QMenu* m_edit = nullptr;
    QHash<QString, QAction*> m_items;
    std::map<QString, QList<std::pair<QPointer<QWidget>, std::function<void()>>>> m_controlHandlers;
};

// The accessor: the instance built at start-up and owned by the application.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"  // the accessor is named after its class
class MainMenuBar& MainMenuBar();
#pragma GCC diagnostic pop
