#include "EffectPanel.h"

#include <cstring>

#include "common/Engine.h"

namespace effects
{

namespace
{
// The colour schemes of mViewColorNum(0..3), by ENum.
struct SchemeValues {
    int ERed, EGreen, EBlue, EVar;
};
constexpr SchemeValues SchemeTable[EffectPanel::Schemes] = {
    {255, 255, 0, 65535},     // "1 - 黄色から橙へ", dots RGB 255, 255, 0
    {255, 0, 255, 16777215},  // "2 - 白からピンクへ", dots RGB 255, 255, 255
    {60, 128, 255, 16769024}, // "3 - 水色から青へ", dots RGB 0, 224, 255
    {0, 255, 0, 65280},       // "4 - 緑から黒へ", dots RGB 0, 255, 0
};
const QColor White(255, 255, 255);
const QColor Black(0, 0, 0);
} // namespace

EffectPanel::EffectPanel(common::Engine &engine, settings::Settings &settings, QObject *parent)
    : QObject(parent), eng(engine), image(EffectFrame::makeArea(White)), drawn(EffectFrame::makeArea(White))
{
    timer.setInterval(IntervalMs[Speeds - 1]);
    connect(&timer, &QTimer::timeout, this, &EffectPanel::tick);
    connect(&settings, &settings::Settings::loaded, this, [this, &settings] { v = settings.effects; });
    connect(&settings, &settings::Settings::aboutToSave, this, [this, &settings] { settings.effects = v; });
}

void EffectPanel::start()
{
    timer.start();
}

void EffectPanel::stop()
{
    timer.stop();
}

void EffectPanel::clearArea(const QColor &background)
{
    bg = background;
    image.fill(bg);
    emit frameChanged();
}

void EffectPanel::EffectNumber()
{
    effectChecks.fill(false);
    emit checksChanged();
}

void EffectPanel::mViewEffect(int n)
{
    if (n < 1 || n > Effects)
        return;
    v.EqualizerType = n;
    clearArea(n == 1 ? White : Black);
    EffectNumber();
    effectChecks[size_t(n - 1)] = true;
    emit checksChanged();
}

void EffectPanel::picture4Click()
{
    EffectNumber();
    const int from = v.EqualizerType;
    const int to = (from >= 1 && from < Effects) ? from + 1 : 1;
    v.EqualizerType = to;
    // Only the steps into and out of the waveform change the background.
    QColor next = bg;
    if (from == 1)
        next = Black;
    else if (to == 1)
        next = White;
    clearArea(next);
    effectChecks[size_t(to - 1)] = true;
    emit checksChanged();
}

void EffectPanel::mViewEffectSpeed(int i)
{
    if (i < 0 || i >= Speeds)
        return;
    speedChecks.fill(false);
    speedChecks[size_t(i)] = true;
    timer.setInterval(IntervalMs[size_t(i)]);
    v.ESN = i;
    emit checksChanged();
}

void EffectPanel::mViewColorNum(int i)
{
    if (i < 0 || i >= Schemes)
        return;
    schemeChecks.fill(false);
    schemeChecks[size_t(i)] = true;
    const SchemeValues &s = SchemeTable[i];
    v.ERed = s.ERed;
    v.EGreen = s.EGreen;
    v.EBlue = s.EBlue;
    v.EVar = s.EVar;
    v.ENum = i;
    emit checksChanged();
}

void EffectPanel::checkColourScheme(int ENum)
{
    schemeChecks.fill(false);
    if (ENum >= 0 && ENum < Schemes)
        schemeChecks[size_t(ENum)] = true;
    emit checksChanged();
}

void EffectPanel::tick()
{
    if (!eng.isLoaded())
        return;
    int first[EffectFrame::Points] = {}, second[EffectFrame::Points] = {};
    if (v.EqualizerType == 1) {
        eng.getWave(first, second);
        EffectFrame::wave(drawn, bg, first, second);
    } else {
        eng.getSpectrum(first, second);
        EffectFrame::spectrum(drawn, bg, v.EqualizerType, first, second, lv, {v.ERed, v.EBlue, v.EVar});
    }
    // A frame the same as the one shown (silence, a paused track) is not
    // shown again: the window does not repaint for nothing.
    // Every pixel of both images is written opaque, so their bytes compare.
    if (std::memcmp(drawn.constBits(), image.constBits(), size_t(image.sizeInBytes())) == 0)
        return;
    image.swap(drawn);
    emit frameChanged();
}

} // namespace effects
