#pragma once
// Binds the effect area Picture4 and the View menu's effect, speed and colour
// items to the effect panel: the items run the panel's commands and show its
// check marks; a click on the area steps the effect, the right button opens
// the effect submenu over it; every new frame is shown in one repaint of the
// area alone, and none while the main window is minimized or hidden (the
// panel goes on computing its frames, so the levels fall as they would).
#include <QObject>

namespace effects
{
class EffectPanel;
}

namespace ui
{

class MainWindow;

class EffectBinding : public QObject
{
    Q_OBJECT
  public:
    EffectBinding(MainWindow &window, effects::EffectPanel &panel, QObject *parent = nullptr);

    // The three submenus' check marks from the panel.
    void syncChecks();

  private:
    void bindMenus();
    void showFrame();

    MainWindow &window;
    effects::EffectPanel &panel;
};

} // namespace ui
