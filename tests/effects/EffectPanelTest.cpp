// The effect panel in the whole program's logic: the real engine (null
// output) in a temporary program folder, the settings file, start-up, and
// Timer2's ticks called by hand.
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "ProgramFixture.h"
#include "effects/EffectPanel.h"
#include "player/Transport.h"

using namespace playertest;
using effects::EffectPanel;

namespace
{

// qRgb() sets alpha to 255, so these compare equal to whole opaque pixels and to QColor::rgb()
// without masking.
const QRgb White = qRgb(255, 255, 255);
const QRgb Black = qRgb(0, 0, 0);
const QRgb Blue = qRgb(0, 0, 255);

// The items of one submenu that carry a check mark, looked for a little past
// both ends of the menu.
template <typename Checked> std::vector<int> checkedItems(Checked checked, int first, int last)
{
    std::vector<int> on;
    // With first 0 the loop also asks about -1, so a check mark given to a value off the menu
    // shows up in the list and fails the comparison.
    for (int i = first - 1; i <= last + 1; ++i)
        if (checked(i))
            on.push_back(i);
    return on;
}
std::vector<int> checkedEffects(const EffectPanel &fx)
{
    return checkedItems([&](int n) { return fx.effectChecked(n); }, 1, EffectPanel::Effects);
}
std::vector<int> checkedSpeeds(const EffectPanel &fx)
{
    // Speeds and schemes count from 0, so their last index is the count less one; effects count
    // from 1.
    return checkedItems([&](int i) { return fx.speedChecked(i); }, 0, EffectPanel::Speeds - 1);
}
std::vector<int> checkedSchemes(const EffectPanel &fx)
{
    return checkedItems([&](int i) { return fx.schemeChecked(i); }, 0, EffectPanel::Schemes - 1);
}

// The default exceptRow of -1 matches no row, so the whole image is tested. An excepted row is not
// looked at, and callers check it pixel by pixel themselves.
bool every(const QImage &img, QRgb colour, int exceptRow = -1)
{
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (y != exceptRow && img.pixel(x, y) != colour)
                return false;
    return true;
}

// p is empty until a test fills it, and fx() must not be called before that. folder is declared
// first, so it outlives the Program that works in it.
class EffectPanelTest : public ::testing::Test
{
  protected:
    ProgramFolder folder;
    std::unique_ptr<Program> p;
    EffectPanel &fx() { return p->logic.effects; }

    void start(const QByteArray &settingIni = {})
    {
        if (!settingIni.isEmpty())
            folder.write("Setting.ini", settingIni);
        // The settings file is written before the Program is built and started, so the stored
        // values are in place when start-up runs.
        p = std::make_unique<Program>(folder);
        ASSERT_EQ(p->start(), player::Startup::Result::Running);
    }
    // A 440 Hz tone playing in real time.
    void playTone()
    {
        const QString tone = folder.file(QStringLiteral("Tone.wav"));
        ASSERT_TRUE(writeToneWav(tone, 30, 44100, 2));
        p->engine.setOutput("null");
        p->options.setOn(settings::Options::OpenFileFastPlay, false);
        p->open(tone);
        // This call is what starts the tone, as the option to play on opening is off; the engine
        // state is checked right after.
        p->player.transport().playPause();
        ASSERT_EQ(p->state().EngineState, 1);
        QTest::qWait(300); // let the output reach the heard frames
    }
};

TEST_F(EffectPanelTest, FirstStartShowsEffect1OnWhiteAtTheNormalSpeed)
{
    p = std::make_unique<Program>(folder);
    ASSERT_EQ(p->startup.run(), player::Startup::Result::Running);
    EXPECT_TRUE(fx().isRunning());
    fx().stop();
    EXPECT_EQ(fx().values().EqualizerType, 1);
    EXPECT_EQ(fx().background(), QColor(Qt::white));
    EXPECT_EQ(fx().intervalMs(), 80);
    EXPECT_EQ(fx().values().ESN, 2);
    // The default ENum of 10 is not the index of the checked scheme, yet scheme 0 carries the
    // mark. A stored 5, in the next test, checks none.
    EXPECT_EQ(fx().values().ENum, 10);
    EXPECT_EQ(checkedEffects(fx()), std::vector<int>{1});
    EXPECT_EQ(checkedSpeeds(fx()), std::vector<int>{2});
    EXPECT_EQ(checkedSchemes(fx()), std::vector<int>{0});
}

TEST_F(EffectPanelTest, StartUpRestoresTheStoredEffectSpeedAndSchemeThroughTheirCommands)
{
    // ESN 0, 1 and 2 give 40, 60 and 80 ms. Values and check marks have separate columns because
    // they can differ: a stored ESN of 7 stays 7 while speed 2 is checked.
    const struct {
        const char *ini;
        int effect, interval, ESN;
        std::vector<int> speedChecks, schemeChecks;
        QRgb background;
    } cases[] = {
        {"EqualizerType=3\r\nESN=0\r\nENum=2\r\n", 3, 40, 0, {0}, {2}, Black},
        {"EqualizerType=6\r\nESN=1\r\nENum=3\r\n", 6, 60, 1, {1}, {3}, Black},
        {"EqualizerType=1\r\nESN=2\r\nENum=0\r\n", 1, 80, 2, {2}, {0}, White},
        // Values off the menus: effect 1, the speed left as it was (and kept
        // for the next save), no scheme checked.
        {"EqualizerType=9\r\nESN=7\r\nENum=5\r\n", 1, 80, 7, {2}, {}, White},
        {"EqualizerType=0\r\n", 1, 80, 2, {2}, {0}, White},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.ini);
        // Each case has its own folder and Program, so nothing one case leaves behind reaches the
        // next.
        ProgramFolder f;
        f.write("Setting.ini", QByteArray("[LRD Option]\r\n") + c.ini);
        Program prog(f);
        ASSERT_EQ(prog.startup.run(), player::Startup::Result::Running);
        EffectPanel &e = prog.logic.effects;
        EXPECT_TRUE(e.isRunning());
        e.stop();
        EXPECT_EQ(e.values().EqualizerType, c.effect);
        EXPECT_EQ(checkedEffects(e), std::vector<int>{c.effect});
        EXPECT_EQ(e.background().rgb(), c.background);
        EXPECT_EQ(e.intervalMs(), c.interval);
        EXPECT_EQ(e.values().ESN, c.ESN);
        EXPECT_EQ(checkedSpeeds(e), c.speedChecks);
        EXPECT_EQ(checkedSchemes(e), c.schemeChecks);
    }
}

TEST_F(EffectPanelTest, SilenceThroughTheEngineDrawsRow44OrTheFlatWave)
{
    start();
    fx().mViewColorNum(1); // "2 - 白からピンクへ": white dots
    fx().mViewEffect(2);
    EXPECT_TRUE(every(fx().area(), Black)); // cleared at once
    fx().tick();
    EXPECT_TRUE(every(fx().area(), Black, 44));
    for (int x = 0; x < 118; ++x)
        EXPECT_EQ(fx().area().pixel(x, 44), White) << x;

    // The same frame again is not shown again.
    QSignalSpy shown(&fx(), &EffectPanel::frameChanged);
    // The spy was made after the first tick, so it counts this one alone.
    fx().tick();
    EXPECT_EQ(shown.count(), 0);

    fx().mViewEffect(1);
    EXPECT_TRUE(every(fx().area(), White));
    fx().tick();
    EXPECT_TRUE(every(fx().area(), White, 22));
    // The wave's last point is at x = 117 and a line leaves out its last pixel, so blue ends at
    // 116 and the last column stays white.
    for (int x = 0; x < 118; ++x)
        EXPECT_EQ(fx().area().pixel(x, 22), x < 117 ? Blue : White) << x;
}

TEST_F(EffectPanelTest, APlayingToneShowsInTheWaveAndRaisesTheBars)
{
    start();
    playTone();
    fx().tick(); // effect 1
    // Row 22 is left out because a flat wave is blue there too; only pixels off it prove that a
    // signal was drawn.
    int offTheMiddle = 0;
    for (int y = 0; y < 45; ++y)
        for (int x = 0; x < 118; ++x)
            if (y != 22 && fx().area().pixel(x, y) == Blue)
                ++offTheMiddle;
    EXPECT_GT(offTheMiddle, 20);

    fx().mViewEffect(2);
    // One tick is enough, because a rising bar takes its new height at once and only falls in
    // steps.
    fx().tick();
    int tallest = 0;
    for (int k = 0; k < 256; ++k)
        tallest = std::max(tallest, fx().levels().BarLevel[size_t(k)]);
    // A height is (v - 40) x 675 / 70 twips, so v = 71 gives 299 and fails while 72 gives 309 and
    // passes.
    EXPECT_GT(tallest, 300); // a -10 dB tone stands far above half height
    int raised = 0;
    // A bar's top row is 44 - floor(bar / 15), so a bar of 210 twips or more reaches row 30;
    // silence lights row 44 only.
    for (int x = 0; x < 118; ++x)
        if (fx().area().pixel(x, 30) != Black)
            ++raised;
    EXPECT_GT(raised, 0);

    // Another effect keeps the levels: they fall from where they stand.
    const effects::Levels before = fx().levels();
    // before is a copy and no tick follows, so a difference could come only from the command
    // itself.
    fx().mViewEffect(5);
    EXPECT_EQ(fx().levels().BarLevel, before.BarLevel);
    EXPECT_EQ(fx().levels().PeakLevel, before.PeakLevel);
}

TEST_F(EffectPanelTest, ClickingTheAreaStepsThroughTheSixEffects)
{
    start();
    QSignalSpy cleared(&fx(), &EffectPanel::frameChanged);
    // Start-up leaves effect 1 chosen, so the first click gives 2; the sixth wraps from 6 to 1.
    const int expected[] = {2, 3, 4, 5, 6, 1, 2};
    for (int n : expected) {
        fx().picture4Click();
        EXPECT_EQ(fx().values().EqualizerType, n);
        EXPECT_EQ(checkedEffects(fx()), std::vector<int>{n});
        const QRgb bg = n == 1 ? White : Black;
        EXPECT_EQ(fx().background().rgb(), bg) << n;
        EXPECT_TRUE(every(fx().area(), bg)) << n;
    }
    // Each click signals once, even from 2 to 3, where the area is black before and after. A tick,
    // by contrast, stays quiet when its frame is unchanged.
    EXPECT_EQ(cleared.count(), 7);
}

TEST_F(EffectPanelTest, MenuCommandsSetTheirValuesAndTheSettingsFileKeepsThem)
{
    start();
    fx().mViewEffect(4);
    EXPECT_EQ(checkedEffects(fx()), std::vector<int>{4});
    fx().mViewEffect(4); // chosen again: still the one checked
    EXPECT_EQ(checkedEffects(fx()), std::vector<int>{4});
    // Takes away the check marks only: EqualizerType is still 4 when the settings are saved below.
    fx().EffectNumber();
    EXPECT_TRUE(checkedEffects(fx()).empty());

    fx().mViewEffectSpeed(0);
    EXPECT_EQ(fx().intervalMs(), 40);
    EXPECT_EQ(fx().values().ESN, 0);
    EXPECT_EQ(checkedSpeeds(fx()), std::vector<int>{0});

    fx().mViewColorNum(2);
    EXPECT_EQ(checkedSchemes(fx()), std::vector<int>{2});
    const settings::EffectValues &v = fx().values();
    EXPECT_EQ(std::vector<int>({v.ERed, v.EGreen, v.EBlue, v.EVar, v.ENum}),
              std::vector<int>({60, 128, 255, 16769024, 2}));

    p->settings.SaveSettings();
    const QByteArray ini = folder.read("Setting.ini");
    // The line end is part of each search, so ENum=2 would not be found in a line such as ENum=20.
    for (const char *line : {"EqualizerType=4\r\n", "ERed=60\r\n", "EGreen=128\r\n", "EBlue=255\r\n",
                             "EVar=16769024\r\n", "ENum=2\r\n", "ESN=0\r\n"})
        EXPECT_TRUE(ini.contains(line)) << line << "\n" << ini.toStdString();

    // The next start takes them all back.
    p.reset();
    // Called without settings text, so it writes no file and the new Program finds the one just
    // saved.
    start();
    EXPECT_EQ(fx().values().EqualizerType, 4);
    EXPECT_EQ(fx().intervalMs(), 40);
    EXPECT_EQ(fx().values().EVar, 16769024);
    EXPECT_EQ(checkedSchemes(fx()), std::vector<int>{2});
}

TEST_F(EffectPanelTest, Timer2TicksAtItsIntervalAndStopsAtExit)
{
    start();
    playTone(); // every frame differs from the last
    fx().mViewEffectSpeed(0);
    fx().start();
    QSignalSpy frames(&fx(), &EffectPanel::frameChanged);
    QElapsedTimer t;
    t.start();
    // qWait() runs the event loop the timer needs, and the limit of 5000 ms turns a timer that
    // never fires into a failure instead of an endless wait.
    while (frames.count() < 3 && t.elapsed() < 5000)
        QTest::qWait(10);
    EXPECT_GE(frames.count(), 3);
    p->startup.exitProgram();
    EXPECT_FALSE(fx().isRunning());
}

} // namespace
