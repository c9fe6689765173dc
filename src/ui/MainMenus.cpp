/*
 * Fills a menu bar from a flat table and indexes the actions by name for later binding. A Menu
 * entry opens a menu inside the one being filled and EndMenu closes it, so the table must be
 * balanced, with items and separators inside a menu.
 */
#include "ui/MainMenus.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

#include "ui/MenuTable.h"

namespace ui
{

void MainMenus::bind(const QString &name, const QObject *context, std::function<void()> command) const
{
    QAction *a = action(name);
    if (!a)
        return;
    a->setEnabled(true);
    QObject::connect(a, &QAction::triggered, context, std::move(command));
}

MainMenus::MainMenus(QMenuBar *bar)
{
    QList<QMenu *> open; // the chain of menus being filled
    for (const MenuEntry &e : MenuTable::mainWindow()) {
        const QString name = QString::fromUtf8(e.name);
        const QString caption = QString::fromUtf8(e.caption);
        switch (e.kind) {
        case MenuEntry::Menu: {
            QMenu *m = open.isEmpty() ? bar->addMenu(caption) : open.last()->addMenu(caption);
            m->setObjectName(name);
            m->menuAction()->setObjectName(name);
            menus.insert(name, m);
            // A heading is entered as an action too, so action() also finds submenus. A repeated
            // name would replace the earlier entry.
            actions.insert(name, m->menuAction());
            open.append(m);
            break;
        }
        case MenuEntry::EndMenu:
            open.removeLast();
            break;
        case MenuEntry::Separator:
            open.last()->addSeparator();
            break;
        case MenuEntry::Item: {
            QAction *a = open.last()->addAction(caption);
            a->setObjectName(name);
            // An empty string means no shortcut; the pointer is read without a test, so a table
            // entry must not leave it null.
            if (*e.shortcut)
                a->setShortcut(QKeySequence(QString::fromLatin1(e.shortcut)));
            a->setCheckable(e.checkable);
            a->setChecked(e.checked);
            a->setEnabled(false);
            actions.insert(name, a);
            break;
        }
        }
    }
}

} // namespace ui
