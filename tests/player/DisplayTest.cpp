#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "ProgramFixture.h"
#include "common/Format.h"
#include "player/Monitor.h"
#include "player/TitleScroll.h"
#include "player/Transport.h"

using namespace playertest;
using player::MainDisplay;
using settings::Options;

namespace
{

struct DisplayTest : ::testing::Test {
    ProgramFolder folder;
    std::unique_ptr<Program> p;
    MainDisplay &d() { return p->player.display(); }
    void SetUp() override
    {
        p = std::make_unique<Program>(folder);
        // Ten pixels a character, whatever fonts the machine has.
        p->player.display().setTextWidth([](int, const QString &text) { return int(text.size()) * 10; });
        ASSERT_EQ(p->start(), player::Startup::Result::Running);
    }
};

} // namespace

TEST_F(DisplayTest, AWideTitleScrollsOutLeftAndReentersFromTheRight)
{
    const QString path = folder.file(QStringLiteral("A title much wider than the information panel is.wav"));
    ASSERT_TRUE(writeToneWav(path, 1));
    p->open(path);
    const int width = d().record().stripWidth;
    ASSERT_GT(width, MainDisplay::PanelWidth);
    EXPECT_EQ(d().record().stripLeft, 4);
    int steps = 0;
    while (d().record().stripLeft >= -width && steps < 10000) {
        p->player.titleScroll().ScrollTitleProc();
        ++steps;
    }
    EXPECT_EQ(d().record().stripLeft, -width - 1);
    EXPECT_EQ(steps, width + 5);
    p->player.titleScroll().ScrollTitleProc();
    EXPECT_EQ(d().record().stripLeft, MainDisplay::PanelWidth);
    p->player.titleScroll().ScrollTitleProc();
    EXPECT_EQ(d().record().stripLeft, MainDisplay::PanelWidth - 1);
}

TEST_F(DisplayTest, StripLayoutFollowsTitleAndArtistWidths)
{
    const QString path = folder.file(QStringLiteral("abc.wav"));
    ASSERT_TRUE(writeToneWav(path, 1));
    p->open(path);
    // No artist in the file: the strip is the title alone.
    EXPECT_EQ(p->label(14), QString());
    EXPECT_EQ(d().record().artistLeft, 30 + 16);
    EXPECT_EQ(d().record().stripWidth, 30);
    p->player.CloseTrack();
    EXPECT_EQ(d().record().stripWidth, 80 + 60 + 16); // "Lirandel" and "Artist"
}

TEST_F(DisplayTest, NoTitleHidesTheTitleAndComesBackWithTheFileName)
{
    p->player.mViewNoTitle(); // no track: caption from the title label
    p->player.mViewNoTitle();
    EXPECT_EQ(d().record().caption, QStringLiteral("Lirandel 【Lirandel】"));

    const QString path = folder.file(QStringLiteral("song.wav"));
    ASSERT_TRUE(writeToneWav(path, 1));
    p->player.mViewNoTitle();
    EXPECT_TRUE(p->options.isOn(Options::NoTitle));
    p->open(path);
    EXPECT_EQ(d().record().caption, QStringLiteral("Lirandel"));
    EXPECT_EQ(p->label(16), QStringLiteral("Lirandel"));
    EXPECT_FALSE(d().isVisible(14));
    EXPECT_EQ(d().record().stripWidth, 80);
    p->player.mViewNoTitle();
    EXPECT_FALSE(p->options.isOn(Options::NoTitle));
    EXPECT_EQ(p->label(16), QStringLiteral("song"));
    EXPECT_EQ(d().record().caption, QStringLiteral("Lirandel 【song】"));
    EXPECT_TRUE(d().isVisible(14));
    EXPECT_EQ(d().record().stripWidth, 40);
}

TEST_F(DisplayTest, TitleStopParksTheStripAndRestartsTheScrollWhenTurnedOff)
{
    const QString path = folder.file(QStringLiteral("song.wav"));
    ASSERT_TRUE(writeToneWav(path, 1));
    p->player.mViewTitleStop();
    p->open(path); // plays and starts the scroll
    d().setStripLeft(-20);
    p->player.monitor().tick();
    EXPECT_FALSE(p->player.titleScroll().isRunning());
    EXPECT_EQ(d().record().stripLeft, 4);
    p->player.mViewTitleStop();
    EXPECT_FALSE(p->player.titleScroll().isRunning());
    p->player.monitor().tick();
    EXPECT_TRUE(p->player.titleScroll().isRunning());
    EXPECT_FALSE(p->player.titleScroll().TitleRestartPending);
}

TEST_F(DisplayTest, TimeSwitchesShowOneLabelOfEachPair)
{
    struct Step {
        void (player::Player::*command)();
        bool elapsed, total; // Label1 and Label3 visible
    } steps[] = {
        {&player::Player::label1Click, false, true},       {&player::Player::label4Click, true, true},
        {&player::Player::mViewSecTime, true, false},      {&player::Player::label5Click, true, true},
        {&player::Player::mViewUnNormalTime, false, true}, {&player::Player::label3Click, false, false},
        {&player::Player::mViewMinSecTime, false, true},   {&player::Player::mViewNormalTime, true, true}};
    for (const Step &s : steps) {
        (p->player.*s.command)();
        EXPECT_EQ(d().isVisible(1), s.elapsed);
        EXPECT_EQ(d().isVisible(4), !s.elapsed);
        EXPECT_EQ(d().isVisible(3), s.total);
        EXPECT_EQ(d().isVisible(5), !s.total);
        EXPECT_EQ(d().isChecked(MainDisplay::NormalTime), s.elapsed);
        EXPECT_EQ(d().isChecked(MainDisplay::UnNormalTime), !s.elapsed);
        EXPECT_EQ(d().isChecked(MainDisplay::MinSecTime), s.total);
        EXPECT_EQ(d().isChecked(MainDisplay::SecTime), !s.total);
    }
}

TEST_F(DisplayTest, AnIdleTickChangesNothingOnceTheClockIsShown)
{
    p->player.monitor().tick();
    QSignalSpy spy(&d(), &MainDisplay::changed);
    p->player.monitor().tick();
    p->player.monitor().tick();
    // At most the clock's second can have turned.
    for (const QList<QVariant> &args : spy)
        EXPECT_EQ(args.at(0).value<MainDisplay::Part>(), MainDisplay::Part::Label);
    EXPECT_LE(spy.count(), 2);
    EXPECT_EQ(p->label(7).size(), 8);
    EXPECT_EQ(d().record().seekLine, -1);
}

// While the title scrolls, the monitor ticks once with each of its steps and
// has no timer of its own (the program wakes once for both); stopped, the
// monitor ticks by itself again.
TEST_F(DisplayTest, WhileTheTitleScrollsTheMonitorTicksWithEachStepAndByItselfOtherwise)
{
    const QString path = folder.file(QStringLiteral("A title much wider than the information panel is.wav"));
    ASSERT_TRUE(writeToneWav(path, 30));
    p->engine.setOutput("null"); // paced: the track plays on meanwhile
    p->open(path);
    p->player.transport().playPause(); // played as the play button does: EngineState 1
    player::Monitor &monitor = p->player.monitor();
    player::TitleScroll &scroll = p->player.titleScroll();
    ASSERT_TRUE(scroll.isRunning());
    monitor.start(); // as start-up leaves it (the fixture stops it)
    QSignalSpy ticks(&monitor, &player::Monitor::ticked);
    QSignalSpy steps(&scroll, &player::TitleScroll::aboutToStep);
    const int left = d().record().stripLeft;
    // Each step ticks the monitor within it: the counts agree whenever they
    // are read between two steps, however slow the machine.
    ASSERT_TRUE(QTest::qWaitFor([&] { return steps.count() >= 3; }, 30000));
    EXPECT_EQ(ticks.count(), steps.count());
    EXPECT_EQ(d().record().stripLeft, left - steps.count()); // every step moved the strip
    EXPECT_TRUE(monitor.isRunning());
    EXPECT_EQ(monitor.nextTickIn(), -1) << "the monitor's own timer runs beside the scroll";

    scroll.stop();              // as a pause or a stop does
    p->player.mViewTitleStop(); // and it stays stopped
    ASSERT_FALSE(scroll.isRunning());
    ticks.clear();
    steps.clear();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ticks.count() >= 3; }, 30000));
    EXPECT_EQ(steps.count(), 0);
    EXPECT_TRUE(monitor.isRunning());
    EXPECT_EQ(monitor.nextTickIn(), player::Monitor::IntervalMs);

    monitor.stop();
    p->player.mViewTitleStop();
    scroll.start(); // the scroll alone
    ASSERT_TRUE(scroll.isRunning());
    ticks.clear();
    steps.clear();
    ASSERT_TRUE(QTest::qWaitFor([&] { return steps.count() >= 3; }, 30000));
    EXPECT_EQ(ticks.count(), 0);
    EXPECT_FALSE(monitor.isRunning());
    EXPECT_EQ(monitor.nextTickIn(), -1);
}

// With nothing to act on (no track, or a paused one) the monitor ticks when
// the clock's second turns, not every 15 ms; hurry() or a playing track bring
// the 15 ms ticks back. The wait is read from the monitor after each tick,
// reckoned from a clock the test holds 400 ms into a second.
TEST_F(DisplayTest, AQuietMonitorTicksWithTheClocksSecondAndHurriesWhenAsked)
{
    player::Monitor &monitor = p->player.monitor();
    monitor.setWallClock([] { return qint64(1767225600400); });
    constexpr int ToNextSecond = 1000 - 400 + 1;
    QSignalSpy ticks(&monitor, &player::Monitor::ticked);
    monitor.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ticks.count() >= 1; }, 30000));
    ASSERT_TRUE(monitor.quiet());
    EXPECT_EQ(monitor.nextTickIn(), ToNextSecond);
    // The clock label follows the real clock all the same.
    const QString clock = d().label(7);
    EXPECT_TRUE(QTest::qWaitFor([&] { return d().label(7) != clock; }, 30000));

    // A command changes what a tick shows: asked, the next tick comes soon.
    p->player.transport().pitchUp();
    monitor.hurry();
    EXPECT_EQ(monitor.nextTickIn(), player::Monitor::IntervalMs);
    ticks.clear();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ticks.count() >= 1; }, 30000));
    EXPECT_EQ(d().label(18), QStringLiteral("120%"));
    EXPECT_EQ(monitor.nextTickIn(), ToNextSecond) << "quiet again after the hurried tick";

    // Playing (the scroll parked by TitleStop), the monitor ticks by itself.
    const QString path = folder.file(QStringLiteral("song.wav"));
    ASSERT_TRUE(writeToneWav(path, 30));
    p->engine.setOutput("null");
    p->player.mViewTitleStop();
    p->open(path);
    p->player.transport().playPause();
    ASSERT_EQ(p->player.state().EngineState, 1);
    ASSERT_FALSE(monitor.quiet());
    ticks.clear();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ticks.count() >= 2; }, 30000));
    EXPECT_EQ(monitor.nextTickIn(), player::Monitor::IntervalMs);

    p->player.transport().playPause(); // paused: quiet again
    EXPECT_TRUE(monitor.quiet());
    ticks.clear();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ticks.count() >= 1; }, 30000));
    EXPECT_EQ(monitor.nextTickIn(), ToNextSecond);
    // The engine keeps its pitch for the tests after this one in the process.
    p->player.transport().mEditUndoPitch();
}
