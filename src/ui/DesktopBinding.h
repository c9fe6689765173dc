#pragma once
// Binds the desktop commands and the tray rules to the main window: the Help
// menu, the program folder and mixer items, the version window (mHelpVersion,
// its OK and its link) and the main window's minimize and restore.
#include <QObject>

#include "desktop/TrayRules.h"
#include "settings/WindowPlaces.h"

namespace desktop
{
class DesktopCommands;
class Tray;
} // namespace desktop
namespace settings
{
class Options;
}
namespace player
{
class MainDisplay;
}

namespace ui
{

class MainWindow;
class SubWindow;
class SubWindowBinding;
class VersionWindow;

class DesktopBinding : public QObject
{
    Q_OBJECT
  public:
    struct Parts {
        MainWindow &form1;
        SubWindow &form3, &form4, &form5;
        VersionWindow &form6;
        SubWindowBinding &bind6;
        settings::Options &options;
        settings::WindowPlaces &places;
        desktop::DesktopCommands &commands;
        player::MainDisplay &display;
        desktop::Tray &tray;
    };
    explicit DesktopBinding(const Parts &parts, QObject *parent = nullptr);

    desktop::TrayRules &trayRules() { return rules; }

  private:
    SubWindow *subWindow(settings::WindowPlaces::Window w) const;

    Parts p;
    desktop::TrayRules rules;
};

} // namespace ui
