#pragma once
// The six windows and their bindings over the program's logic, built exactly
// as the program builds them: main(), the start-up benchmark and the window
// tests all take this one graph, so none of them can drift from the others.
#include <functional>
#include <vector>

#include "program/ProgramLogic.h"
#include "settings/WindowPlaces.h"
#include "ui/ConvertWindow.h"
#include "ui/DesktopBinding.h"
#include "ui/EffectBinding.h"
#include "ui/EqualizerBinding.h"
#include "ui/EqualizerFace.h"
#include "ui/GenreFrame.h"
#include "ui/ListMenuBinding.h"
#include "ui/Logic.h"
#include "ui/LoudnessScanWindow.h"
#include "ui/MainMenuBinding.h"
#include "ui/MainWindow.h"
#include "ui/MainWindowBinding.h"
#include "ui/PropertiesWindow.h"
#include "ui/QtTray.h"
#include "ui/SongListWindow.h"
#include "ui/SubWindow.h"
#include "ui/SubWindowBinding.h"
#include "ui/TagEditorWindow.h"
#include "ui/VersionWindow.h"

namespace ui
{

struct ProgramWindows {
    explicit ProgramWindows(program::ProgramLogic &program);
    ProgramWindows(const ProgramWindows &) = delete;
    ProgramWindows &operator=(const ProgramWindows &) = delete;

    // Opens a sub-window as the user would (shown, open flag 1).
    void open(settings::WindowPlaces::Window w);
    // Shows the main window after start-up; the sub-windows start-up opened
    // come after it is on the screen, so that they stand over it (they belong
    // to it) and find it to open beside.
    void showMain();
    // Brings the main window back from the tray, a minimize or under other
    // windows (a second start, the media controls' Raise).
    void bringBack() { desktop.trayRules().bringBack(); }
    // Enables a main-menu item that opens or drives a sub-window.
    void onMenu(const char *item, const std::function<void()> &command);

    ui::MainWindow form1;
    ui::SongListWindow form2;
    // The modeless sub-windows: created hidden, then only shown and hidden.
    ui::PropertiesWindow form3;
    ui::SubWindow form4;
    ui::TagEditorWindow form5;
    ui::VersionWindow form6;
    ui::SubWindowBinding bind3, bind4, bind5, bind6;
    ui::Logic logic;
    ui::MainWindowBinding face;
    ui::MainMenuBinding menus;
    // Form4's controls and their binding to the equalizer.
    ui::EqualizerFace face4;
    ui::EqualizerBinding equalizer4;
    ui::ListMenuBinding listMenus;
    // The Properties dialog's genre frame, in its host.
    ui::GenreFrame genreFrame;
    ui::QtTray tray;
    ui::DesktopBinding desktop;
    ui::EffectBinding effects;
    // The conversions' progress window, over the main window.
    ui::ConvertWindow convertProgress;
    // The Song List's loudness scan: its List1 menu item and progress window.
    ui::LoudnessScanWindow loudnessProgress;

  private:
    // The user's input (a click, a key, a wheel turn, a drop, in any of the
    // windows) may run a command: the monitor's next tick then comes soon,
    // even when it was waiting for the clock's next second.
    struct InputWatch : QObject {
        explicit InputWatch(player::Monitor &m) : monitor(m) {}
        bool eventFilter(QObject *watched, QEvent *event) override;
        player::Monitor &monitor;
    } inputWatch;
    // Opens the sub-windows start-up asked for once the main window is shown.
    struct MainShownWatch : QObject {
        explicit MainShownWatch(ProgramWindows &w) : windows(w) {}
        bool eventFilter(QObject *watched, QEvent *event) override;
        ProgramWindows &windows;
    } mainShownWatch;
    std::vector<settings::WindowPlaces::Window> opensAfterMain;
    void openWaiting();
};

} // namespace ui
