#pragma once
// The equalizer window's controls (Form4), each at its twips place and named
// as the layout names it: the sliders VScroll1_0..9 over the centre line
// Line1, the band boxes Text2_0..9 in two columns, the preset name box Text1,
// the preset list Combo1 and the buttons Command1..5. They are built into the
// sub-window that is Form4; the face holds no state, EqualizerBinding copies
// the equalizer's state into it.
#include <array>
#include <cstddef>

class QComboBox;
class QFrame;
class QLineEdit;
class QPushButton;
class QScrollBar;
class QWidget;

namespace ui
{

class EqualizerFace
{
  public:
    static constexpr int Bands = 10;
    // A slider moves 20 for an arrow and 1 for a page.
    static constexpr int ArrowStep = 20;
    static constexpr int PageStep = 1;

    explicit EqualizerFace(QWidget &form4);

    QScrollBar *slider(int i) const { return sliders.at(size_t(i)); }
    QLineEdit *box(int i) const { return boxes.at(size_t(i)); }
    QLineEdit *nameBox() const { return name; }
    QComboBox *presetList() const { return list; }
    // Command1 "追加" .. Command5 "音質反転".
    QPushButton *command(int n) const { return commands.at(size_t(n)); }

  private:
    QPushButton *makeButton(QWidget &form, int n, const char *caption, int l, int t, int w, int h);

    std::array<QScrollBar *, Bands> sliders{};
    std::array<QLineEdit *, Bands> boxes{};
    std::array<QPushButton *, 6> commands{};
    QLineEdit *name = nullptr;
    QComboBox *list = nullptr;
    QFrame *line = nullptr;
};

} // namespace ui
