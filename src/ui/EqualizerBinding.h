#pragma once
// Binds the equalizer window's controls to the equalizer: every user change
// of a slider, a band box, the name box or the preset list goes to the member
// of that event, the buttons to their commands; the equalizer's state is
// copied back into the controls (without handing it on again). The main
// window's GraphicEqualizerEdit opens the window, mEditGraphicEqualizer
// flattens the bands.
#include <QObject>

namespace equalizer
{
class GraphicEqualizer;
}

namespace ui
{

class EqualizerFace;
class MainMenus;
class SubWindow;
class SubWindowBinding;

class EqualizerBinding : public QObject
{
    Q_OBJECT
  public:
    EqualizerBinding(EqualizerFace &face, SubWindow &form4, SubWindowBinding &opener,
                     equalizer::GraphicEqualizer &equalizer, MainMenus &menus, QObject *parent = nullptr);

  private:
    void showPresets();
    void showCommands();

    EqualizerFace &face;
    equalizer::GraphicEqualizer &eq;
    int typingIn = -1; // the band box whose typed text is being taken in
};

} // namespace ui
