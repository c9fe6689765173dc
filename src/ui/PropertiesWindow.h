#pragma once
// Form3, the Properties dialog: the twelve option check boxes, the initial
// folder with its two "..." buttons, OK and Cancel, each at its twips place.
// Modeless; created hidden and only shown and hidden (SubWindow). The boxes
// and Text1 show the options model and send every click to it, so a box and
// its menu mirror are one value, also while the dialog is hidden.
//
// The lower left frame (genre list management) is built by the genre lists'
// own window code inside genreFrameHost(), an empty widget at the frame's
// place (120, 4080, 2775 x 975 twips); its controls are placed relative to it.
//
// Below them, the even-loudness section (Frame4): the mode, the pre-amp, the
// gain of songs without a gain tag and the clipping guard, which show and
// change the settings' Loudness at once, as the 設定 submenu does.
#include <array>

#include "settings/Options.h"
#include "ui/SubWindow.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace settings
{
class Properties;
}

namespace ui
{

class OptionCheckBox;

class PropertiesWindow : public SubWindow
{
    Q_OBJECT
  public:
    static constexpr int CheckBoxes = 12;

    PropertiesWindow(settings::Options &options, settings::Properties &commands, QWidget *parent = nullptr);

    // Where the genre frame (Frame3) goes.
    QWidget *genreFrameHost() const { return genreHost; }
    // Check1..Check12 (number 1..12).
    OptionCheckBox *checkBox(int number) const { return checks[number - 1]; }

  private:
    QPushButton *button(const char *name, const QString &caption, int l, int t, int w, int h);
    void showOption(settings::Options::Key key);
    void buildLoudness();
    void showLoudness();

    settings::Options &options;
    settings::Properties &commands;
    QGroupBox *frame1 = nullptr;
    QGroupBox *frame2 = nullptr;
    std::array<OptionCheckBox *, CheckBoxes> checks{};
    QLineEdit *text1 = nullptr;
    QWidget *genreHost = nullptr;
    QComboBox *gainMode = nullptr;
    QDoubleSpinBox *gainPreamp = nullptr;
    QDoubleSpinBox *gainUntagged = nullptr;
    QCheckBox *gainNoClip = nullptr;
};

} // namespace ui
