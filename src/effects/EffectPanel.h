#pragma once
// The effect area Picture4 and its timer Timer2: the chosen effect
// (EqualizerType), colour scheme (ERed, EGreen, EBlue, EVar, ENum) and speed
// (ESN), the falling levels, the check marks of the three View submenus, and
// the area's persistent image, into which every tick draws one whole frame.
//
// The values are the settings file's: they are taken when the settings load
// and handed back before they are saved. The window shows the image when
// frameChanged() says so; nothing here paints on screen.
#include <QColor>
#include <QImage>
#include <QObject>
#include <QTimer>
#include <array>

#include "effects/EffectFrame.h"
#include "settings/Settings.h"

namespace common
{
class Engine;
}

namespace effects
{

class EffectPanel : public QObject
{
    Q_OBJECT
  public:
    static constexpr int Effects = 6; // mViewEffect01..mViewEffect06
    static constexpr int Speeds = 3;  // mViewEffectSpeed(0..2)
    static constexpr int Schemes = 4; // mViewColorNum(0..3)
    // Timer2's interval for each ESN; the last is also its first interval.
    static constexpr std::array<int, Speeds> IntervalMs{40, 60, 80};

    EffectPanel(common::Engine &engine, settings::Settings &settings, QObject *parent = nullptr);

    const settings::EffectValues &values() const { return v; }
    const QImage &area() const { return image; }
    QColor background() const { return bg; }
    const Levels &levels() const { return lv; }

    // The check marks of the View menu's effect, speed and colour items.
    bool effectChecked(int n) const { return n >= 1 && n <= Effects && effectChecks[size_t(n - 1)]; }
    bool speedChecked(int i) const { return i >= 0 && i < Speeds && speedChecks[size_t(i)]; }
    bool schemeChecked(int i) const { return i >= 0 && i < Schemes && schemeChecks[size_t(i)]; }

    int intervalMs() const { return timer.interval(); }
    bool isRunning() const { return timer.isActive(); }
    // Timer2 runs from the end of start-up until the program ends.
    void start();
    void stop();

    // Click of mViewEffect0n (n = 1..6): EqualizerType n, the area cleared to
    // its background (white for 1, black otherwise), only item n checked.
    void mViewEffect(int n);
    // Removes the check marks of the six effect items.
    void EffectNumber();
    // Click of mViewEffectSpeed(i): the check mark, Timer2's interval and ESN.
    void mViewEffectSpeed(int i);
    // Click of mViewColorNum(i): the check mark and the scheme's values.
    void mViewColorNum(int i);
    // Start-up: the stored scheme number ENum gets the check mark (the values
    // are already loaded); a number off the menu leaves no item checked.
    void checkColourScheme(int ENum);
    // Click of Picture4: steps 1 -> 2 -> ... -> 6 -> 1; black from 1 to 2,
    // white from 6 to 1.
    void picture4Click();

    // One Timer2 tick: the engine's wave (effect 1) or spectrum (2 to 6),
    // drawn as one whole frame; it becomes the area's image, and
    // frameChanged() is emitted, when it differs from the frame shown. Runs
    // whether or not a track is open; without a loaded engine nothing happens.
    void tick();

  signals:
    // The image holds a new frame that differs from the last, or was cleared.
    void frameChanged();
    // A check mark of the effect, speed or colour items changed.
    void checksChanged();

  private:
    void clearArea(const QColor &background);

    common::Engine &eng;
    settings::EffectValues v;
    Levels lv;
    QColor bg = Qt::white;
    QImage image; // the frame shown
    QImage drawn; // the next frame, drawn beside it
    QTimer timer;
    // The items' check marks at first start: effect 1, speed "3 - 通常",
    // scheme "1 - 黄色から橙へ".
    std::array<bool, Effects> effectChecks{true, false, false, false, false, false};
    std::array<bool, Speeds> speedChecks{false, false, true};
    std::array<bool, Schemes> schemeChecks{true, false, false, false};
};

} // namespace effects
