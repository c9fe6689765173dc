#pragma once
// Binds the main window's menu bar to the logic: each item with a command
// behind it is enabled and runs that command; the check marks mirror the
// options and the display record (Qt's own toggling is overruled by the
// model after every choice); the recent-file and recent-folder items show
// their stored captions.
#include <QObject>

#include "ui/Logic.h"

class QAction;

namespace ui
{

class MainMenus;
class SongListWindow;

class MainMenuBinding : public QObject
{
    Q_OBJECT
  public:
    MainMenuBinding(MainMenus &menus, SongListWindow &songList, const Logic &logic,
                    QObject *parent = nullptr);

    // Every check mark from its model.
    void syncChecks();
    // The recent menus' captions from their model.
    void showRecentCaptions();

  private:
    template <typename F> void bind(const char *name, F &&command);
    void bindOptions();
    void bindCommands();

    MainMenus &menus;
    SongListWindow &songList;
    Logic logic;
};

} // namespace ui
