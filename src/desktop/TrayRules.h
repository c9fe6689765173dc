#pragma once
// Minimizing and restoring the main window: with TaskTray on it hides in the
// notification area, but only when the icon is really shown there, so the
// player can never become unreachable; a minimize hides the four sub-windows
// and a restore shows again those that were shown before it and whose open
// flag is still 1. The left click on the icon, the notification area going
// away, or a second start brings the main window back.
#include <QObject>
#include <array>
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
        std::function<bool(settings::WindowPlaces::Window)> subWindowShown;
        std::function<bool()> mainShown; // mapped, in any state (false while in the tray)
    };

    TrayRules(settings::Options &options, settings::WindowPlaces &places, Tray &tray, Windows windows,
              QObject *parent = nullptr);

    // The main window's size state changed (also when it is first shown).
    void mainWindowStateChanged(bool minimized);
    bool inTray() const { return hidden; }
    // Brings the main window back in its normal state from wherever it is
    // (the tray, minimized, under other windows), with its sub-windows.
    void bringBack();

    // "Lirandel", a line break, "曲名：" and the title, cut so that its bytes in
    // the system code page (UTF-8) fit the tip's 63, at a character boundary.
    static QString tip(const QString &title);
    static constexpr int TipBytes = 63;

  private:
    void restore();
    void showSubWindowsAgain();

    settings::Options &options;
    settings::WindowPlaces &places;
    Tray &tray;
    Windows windows;
    bool hidden = false;    // the main window is hidden, the icon shown
    bool minimized = false; // a minimize has hidden the sub-windows in `away`
    std::array<bool, settings::WindowPlaces::WindowCount> away{};
};

} // namespace desktop
