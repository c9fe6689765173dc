#pragma once
// Binds the effect area Picture4 and the View menu's effect, speed and colour
// items to the effect panel: the items run the panel's commands and show its
// check marks; a click on the area steps the effect, the right button opens
// the effect submenu over it; every new frame is shown in one repaint of the
// area alone, and none while the main window is minimized or hidden (the
// panel goes on computing its frames, so the levels fall as they would).
// While the title strip scrolls, a new frame is shown together with the
// strip's next step (at most 18 ms later), in the same repaint of the window;
// otherwise at most 20 ms later.
#include <QObject>
#include <QTimer>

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
    void repaintArea();

    MainWindow &window;
    effects::EffectPanel &panel;
    bool framePending = false; // a frame waits for the next repaint
    QTimer shortly;            // shows a waiting frame when the strip stays still
};

} // namespace ui
