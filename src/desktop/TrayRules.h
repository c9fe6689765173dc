#pragma once
// Minimizing and restoring the main window: with TaskTray on it hides in the
// notification area, but only when the icon is really shown there, so the
// player can never become unreachable; a minimize hides the four sub-windows
// and a restore shows those whose open flag is 1. The left click on the icon,
// or the notification area going away, brings the main window back.
#include <QObject>
#include <functional>

#include "settings/WindowPlaces.h"

namespace settings
{
class Options;
}

namespace desktop
{

class Tray;

class TrayRules : public QObject
{
    Q_OBJECT
  public:
    // What the rules do to the windows; each may stay empty.
    struct Windows {
        std::function<void()> hideMain;       // hidden: out of the taskbar too
        std::function<void()> showMainNormal; // shown in its normal state
        std::function<void(settings::WindowPlaces::Window, bool visible)> showSubWindow;
        std::function<QString()> currentTitle; // Label16 as the title strip shows it
    };

    TrayRules(settings::Options &options, settings::WindowPlaces &places, Tray &tray, Windows windows,
              QObject *parent = nullptr);

    // The main window's size state changed (also when it is first shown).
    void mainWindowStateChanged(bool minimized);
    bool inTray() const { return hidden; }

    // "Lirandel", a line break, "曲名：" and the title, cut so that its bytes in
    // the system code page (UTF-8) fit the tip's 63, at a character boundary.
    static QString tip(const QString &title);
    static constexpr int TipBytes = 63;

  private:
    void restore();

    settings::Options &options;
    settings::WindowPlaces &places;
    Tray &tray;
    Windows windows;
    bool hidden = false; // the main window is hidden, the icon shown
};

} // namespace desktop
