#pragma once
// The main window's menu bar as data: every menu, item and separator in order,
// with its objectName, caption, shortcut and first check mark. MainMenus builds
// the bar from it; an element of a menu array is named "name_index".
#include <QList>

namespace ui
{

struct MenuEntry {
    enum Kind { Menu, EndMenu, Item, Separator };
    Kind kind;
    const char *name = "";     // objectName
    const char *caption = "";  // UTF-8, with its "&" mnemonic
    const char *shortcut = ""; // QKeySequence portable text; empty for none
    bool checkable = false;
    bool checked = false; // the check mark before the settings load
};

class MenuTable
{
  public:
    // The whole bar: a Menu opens a (sub)menu up to its EndMenu.
    static const QList<MenuEntry> &mainWindow();
};

} // namespace ui
