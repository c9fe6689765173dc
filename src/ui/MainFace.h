#pragma once
// The player's face, the main window's client area: the time panel with the
// seek bar, the button row, the information panel with the title strip, the
// effect panel and the volume column, every control at its twips place and
// named as the layout names it (Picture1.., Label1..Label21, Command1..13,
// Image1..6, Line3/Line4). It holds no state of the player; MainWindowBinding
// copies the display record into it.
#include <QWidget>
#include <array>

class QLabel;
class QFrame;

namespace ui
{

class ClickLabel;
class EffectArea;
class PictureButton;
class SeekBar;
class TitleStrip;

class MainFace : public QWidget
{
    Q_OBJECT
  public:
    // The face is 6390 x 2700 twips.
    static constexpr int WidthTwips = 6390;
    static constexpr int HeightTwips = 2700;

    explicit MainFace(QWidget *parent = nullptr);

    // Label1..Label21 (all clickable; only some report clicks to the logic).
    ClickLabel *label(int n) const { return labels.at(size_t(n)); }
    PictureButton *command(int n) const { return commands.at(size_t(n)); }
    // Image1..Image6; Image4 is the volume column's picture.
    ClickLabel *image(int n) const { return images.at(size_t(n)); }
    QWidget *picture(int n) const { return pictures.at(size_t(n)); }
    SeekBar *seekBar() const { return seek; }
    // The title strip Picture7, which shows Label16 and Label14.
    TitleStrip *titleStrip() const { return strip; }
    // The effect area Picture4, which shows the effect frames.
    EffectArea *effectArea() const { return effect; }

  protected:
    void paintEvent(QPaintEvent *event) override;

  private:
    QWidget *panel(int n, QWidget *parent, int l, int t, int w, int h, const QColor &background);
    // made: a label already created for the place (the strip's own kind).
    ClickLabel *makeLabel(int n, QWidget *parent, int left, int top, const QString &text,
                          const QColor &colour, int pixelSize, ClickLabel *made = nullptr);
    ClickLabel *makeImage(int n, QWidget *parent, int l, int t, int w, int h, const QString &picture);
    PictureButton *makeButton(int n, int left, int top, int width, int height, const QString &picture,
                              const QString &tip);
    QFrame *makeLine(const char *name, int y, const QColor &colour);

    std::array<ClickLabel *, 22> labels{};
    std::array<PictureButton *, 14> commands{};
    std::array<ClickLabel *, 7> images{};
    std::array<QWidget *, 8> pictures{};
    SeekBar *seek = nullptr;
    TitleStrip *strip = nullptr;
    EffectArea *effect = nullptr;
};

} // namespace ui
