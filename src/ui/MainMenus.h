#pragma once
// Builds the main window's menu bar from MenuTable and finds its items by
// name. Every item starts disabled: it is enabled when a command is connected
// to it, so an item whose behaviour is not there yet stays visibly inactive.
#include <QHash>
#include <QString>
#include <functional>

class QAction;
class QMenu;
class QMenuBar;
class QObject;

namespace ui
{

class MainMenus
{
  public:
    explicit MainMenus(QMenuBar *bar);

    // The item or submenu heading of that objectName; null when none.
    QAction *action(const QString &name) const { return actions.value(name); }
    QMenu *menu(const QString &name) const { return menus.value(name); }
    QStringList names() const { return actions.keys(); }
    // Enables the item and runs `command` each time it is chosen, while
    // `context` lives; nothing when there is no such item.
    void bind(const QString &name, const QObject *context, std::function<void()> command) const;

  private:
    QHash<QString, QAction *> actions;
    QHash<QString, QMenu *> menus;
};

} // namespace ui
