/*
 * Drives the playing controls of a running Program (pitch, volume, mute, play, pause, stop,
 * seeking, speed and fades) and checks both the shared state and what the display shows for it.
 * Controls change the engine and the state, while the monitor's tick copies running values such as
 * the position and the pitch into the labels. That is why some tests call tick before they read a
 * label. Tests that need a playing track call openLong first and then playPause, because the track
 * is loaded but left stopped.
 */
#include <QThread>
#include <gtest/gtest.h>

#include "EngineCalls.h"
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

// Gives each test its own started Program. The folder is declared first so that it outlives the
// Program built on it.
struct TransportTest : ::testing::Test {
    ProgramFolder folder;
    std::unique_ptr<Program> p;
    // Goes through p, so it can be used only once SetUp has created the Program.
    player::Transport &t() { return p->player.transport(); }
    void SetUp() override
    {
        p = std::make_unique<Program>(folder);
        ASSERT_EQ(p->start(), player::Startup::Result::Running);
    }
    // A long track, played in real time so it stays playing through a test.
    QString openLong()
    {
        const QString path = folder.file(QStringLiteral("long.wav"));
        writeSilentWav(path, 600);
        p->engine.setOutput("null");
        // Without the automatic start the tests begin from a stopped track, and the first
        // playPause is the one that plays it.
        p->options.setOn(Options::OpenFileFastPlay, false);
        p->open(path);
        return path;
    }
    // The qualified name is needed: inside the fixture the plain name would find this one-argument
    // member and hide the function of the same name.
    int positionNear(int seconds) { return playertest::positionNear(p->engine, seconds); }
};

} // namespace

TEST_F(TransportTest, PitchStopsAtItsLimits)
{
    struct Case {
        bool up;
        int presses;
        QList<int> values;
    } cases[] = {{false, 4, {80, 60, 60, 60}}, {true, 6, {120, 140, 160, 180, 200, 200}}};
    for (const Case &c : cases) {
        // Puts the pitch back to 100 so that each case counts from there: 80 and 60 going down,
        // 120 up to 200 going up. The repeated values at the end are presses beyond the limit,
        // which change nothing.
        t().mEditUndoPitch();
        QList<int> seen;
        for (int i = 0; i < c.presses; ++i) {
            c.up ? t().pitchUp() : t().pitchDown();
            seen << p->state().PitchValue;
        }
        EXPECT_EQ(seen, c.values);
    }
    // The label takes the pitch from the state when the monitor ticks. The last case ended at 200.
    p->player.monitor().tick();
    EXPECT_EQ(p->label(18), QStringLiteral("200%"));
    t().mEditUndoPitch();
    p->player.monitor().tick();
    EXPECT_EQ(p->label(18), QStringLiteral("100%"));
}

TEST_F(TransportTest, VolumeStepsByFiveAndStopsAtTheImageLimits)
{
    // A reference to the live record, so r shows every later change without being fetched again.
    const MainDisplay::Record &r = p->player.display().record();
    t().volumeDown();
    EXPECT_EQ(p->state().LRDVolumeValue, 95);
    // The image moves 6 for a volume step of 5, measured down from the top: 95 gives 6 and 0 gives
    // 120.
    EXPECT_EQ(r.volumeOffset, 6);
    EXPECT_EQ(r.image4ToolTip, QStringLiteral("95"));
    EXPECT_EQ(r.picture6ToolTip, QStringLiteral("95"));
    // 19 more steps of 5 take 95 down to exactly 0. The single press after them checks that the
    // value and the image both stop there.
    for (int i = 0; i < 19; ++i)
        t().volumeDown();
    EXPECT_EQ(p->state().LRDVolumeValue, 0);
    EXPECT_EQ(r.volumeOffset, 120);
    t().volumeDown();
    EXPECT_EQ(p->state().LRDVolumeValue, 0);
    EXPECT_EQ(r.volumeOffset, 120);
    // 20 steps are enough to get from 0 to 100. The 21st must change nothing.
    for (int i = 0; i < 21; ++i)
        t().volumeUp();
    EXPECT_EQ(p->state().LRDVolumeValue, 100);
    EXPECT_EQ(r.volumeOffset, 0);
}

TEST_F(TransportTest, MuteShowsInBothPlacesAndKeepsTheVolume)
{
    const MainDisplay::Record &r = p->player.display().record();
    t().muteButton();
    EXPECT_TRUE(p->state().VolumeMuted);
    EXPECT_EQ(r.muteColor, MainDisplay::Muted);
    EXPECT_EQ(r.muteToolTip, QStringLiteral("ミュートON"));
    EXPECT_TRUE(r.checks[MainDisplay::VolumeMute]);
    // Volume changes while muted move the value and the image only.
    t().volumeDown();
    EXPECT_EQ(p->state().LRDVolumeValue, 95);
    EXPECT_TRUE(p->state().VolumeMuted);
    t().mSetVolumeMute(); // the menu unmutes because it is ticked
    EXPECT_FALSE(p->state().VolumeMuted);
    EXPECT_EQ(r.muteColor, MainDisplay::Unmuted);
    EXPECT_EQ(r.muteToolTip, QStringLiteral("ミュートOFF"));
    EXPECT_FALSE(r.checks[MainDisplay::VolumeMute]);
    // The change made during the mute is kept: unmuting returns to 95, not to the 100 from before.
    EXPECT_EQ(p->state().LRDVolumeValue, 95);
}

TEST_F(TransportTest, RaisingAVolumeToItsMaximumAsksFirst)
{
    // Four steps lower the volume to 80, which leaves something to raise and makes a refused
    // question visible.
    for (int i = 0; i < 4; ++i)
        t().volumeDown();
    p->prompts.answers.enqueue(common::Answer::No);
    t().mEditLRDVolumeMAXValue();
    // After a No the value stays at 80, yet the box is recorded and counts as the first of the
    // three below.
    EXPECT_EQ(p->state().LRDVolumeValue, 80);
    p->prompts.answers.enqueue(common::Answer::Yes);
    t().mEditLRDVolumeMAXValue();
    EXPECT_EQ(p->state().LRDVolumeValue, 100);
    EXPECT_EQ(p->player.display().record().volumeOffset, 0);
    EXPECT_EQ(p->player.display().record().image4ToolTip, QStringLiteral("100"));
    p->prompts.answers.enqueue(common::Answer::Yes);
    t().mEditWaveVolumeMAXValue();
    ASSERT_EQ(p->prompts.boxes.size(), 3);
    const common::MessageBox &lrd = p->prompts.boxes[0];
    EXPECT_EQ(lrd.title, QStringLiteral("注意"));
    EXPECT_EQ(lrd.icon, common::MessageBox::Icon::Warning);
    EXPECT_EQ(lrd.buttons, common::MessageBox::Buttons::YesNo);
    EXPECT_EQ(
        lrd.lines,
        QStringList({"LRDボリュームを最大値まで上げます。宜しいですか？", "",
                     "急に音が大きくなりますので注意してください。",
                     "不安な方は「いいえ」を選択し右側にあるボリュームを手動で最大値まで上げてください。"}));
    EXPECT_EQ(p->prompts.boxes[2].lines,
              QStringList({"WAVEボリュームを最大値まで上げます。宜しいですか？", "",
                           "急に音が大きくなりますので注意してください。",
                           "不安な方は「いいえ」を選択しボリュームコントロールから手動で行ってください。"}));
}

TEST_F(TransportTest, RaisingTheVolumeToItsMaximumWhileMutedEndsTheMuteEverywhere)
{
    const MainDisplay::Record &r = p->player.display().record();
    t().muteButton();
    t().volumeDown();
    t().volumeDown();
    // The tooltip follows the volume even during a mute: 100 less two steps of 5.
    ASSERT_EQ(r.image4ToolTip, QStringLiteral("90"));
    p->prompts.answers.enqueue(common::Answer::Yes);
    t().mEditLRDVolumeMAXValue();
    // The engine now plays at 100, so nothing may still say "muted".
    EXPECT_FALSE(p->state().VolumeMuted);
    EXPECT_EQ(r.muteColor, MainDisplay::Unmuted);
    EXPECT_EQ(r.muteToolTip, QStringLiteral("ミュートOFF"));
    EXPECT_FALSE(r.checks[MainDisplay::VolumeMute]);
    EXPECT_EQ(p->state().LRDVolumeValue, 100);
    EXPECT_EQ(r.volumeOffset, 0);
    EXPECT_EQ(r.image4ToolTip, QStringLiteral("100"));
    EXPECT_EQ(r.picture6ToolTip, QStringLiteral("100"));
    // The mute switch works from there as it always does.
    t().muteButton();
    EXPECT_TRUE(p->state().VolumeMuted);
}

TEST_F(TransportTest, WithoutATrackPlayStopBackAndForwardDoNothing)
{
    // From 20 a step back would have room to go to 15, so it is only the absence of a track that
    // keeps the position unchanged.
    p->state().PlayPosition = 20;
    t().playPause();
    t().stop();
    t().back();
    t().forward();
    EXPECT_EQ(p->state().EngineState, 0);
    EXPECT_FALSE(p->state().PlayRequested);
    EXPECT_FALSE(p->player.titleScroll().isRunning());
    EXPECT_EQ(p->state().PlayPosition, 20);
}

TEST_F(TransportTest, PlayPauseResumeAndStop)
{
    openLong();
    t().playPause();
    // Engine states as used here: 0 stopped, 1 playing, 2 paused.
    EXPECT_EQ(p->state().EngineState, 1);
    EXPECT_TRUE(p->state().PlayRequested);
    EXPECT_TRUE(p->player.titleScroll().isRunning());
    t().playPause();
    EXPECT_EQ(p->state().EngineState, 2);
    // A pause keeps the request to play; only the stop further down takes it back.
    EXPECT_TRUE(p->state().PlayRequested);
    EXPECT_FALSE(p->player.titleScroll().isRunning());
    t().playPause();
    EXPECT_EQ(p->state().EngineState, 1);
    // Moves the title away from its resting place by hand. The check for 4 after the stop then
    // does not depend on how far the scroll had got.
    p->player.display().setStripLeft(-30);
    t().stop();
    EXPECT_EQ(p->state().EngineState, 0);
    EXPECT_FALSE(p->state().PlayRequested);
    EXPECT_EQ(p->label(1), QStringLiteral("00:00"));
    EXPECT_EQ(p->label(4), common::Format::minSec(600 - p->state().PlayPosition));
    EXPECT_EQ(p->player.display().record().stripLeft, 4);
    EXPECT_EQ(p->player.display().record().seekLine, -1);
}

TEST_F(TransportTest, BackAndForwardUseTheLastQueriedPosition)
{
    openLong();
    t().playPause();
    // A step is 5 s and must stay within the 600 s track. 3 - 5 falls below 0 and 596 + 5 = 601
    // lies past the end, so neither seeks, while 5 - 5 = 0 is still allowed.
    struct Case {
        int position;
        bool forward;
        int expected; // position after the seek, -1: no seek
    } cases[] = {{3, false, -1},   {5, false, 0},   {100, false, 95},
                 {100, true, 105}, {596, true, -1}, {590, true, 595}};
    testsupport::EngineCalls<&common::EngineFunctions::seek> seeks(p->engine);
    for (const Case &c : cases) {
        // Puts the engine at 300, far from the stored positions. A step taken from the engine's
        // own position would land near 295 or 305, not at the expected second.
        p->engine.seek(300);
        ASSERT_NEAR(positionNear(300), 300, 1);
        p->state().PlayPosition = c.position;
        // Drops the seek to 300 just above from the count, leaving only what the button does.
        seeks.reset();
        c.forward ? t().forward() : t().back();
        EXPECT_EQ(seeks.calls(), c.expected < 0 ? 0 : 1) << c.position;
        if (c.expected >= 0) {
            EXPECT_NEAR(positionNear(c.expected), c.expected, 1) << c.position;
        }
        EXPECT_EQ(p->state().PlayPosition, c.position); // neither queries nor updates it
    }
}

TEST_F(TransportTest, TheMonitorShowsTheRunningPositionAndTheSeekLine)
{
    openLong();
    t().playPause();
    // The middle of a bar 237 wide stands for the middle of the track: 118.5 / 237 x 600 = 300.
    t().seekBarPressed(true, 237.0 / 2, 237);
    positionNear(300);
    p->player.monitor().tick();
    EXPECT_NEAR(p->state().PlayPosition, 300, 1);
    // The expected texts are built from the stored position, because the track runs in real time
    // and may have moved on by a second.
    EXPECT_EQ(p->label(1), common::Format::minSec(p->state().PlayPosition));
    EXPECT_EQ(p->label(4), common::Format::minSec(600 - p->state().PlayPosition));
    EXPECT_EQ(p->player.display().record().seekLine, p->state().PlayPosition);
    // Other buttons, and presses while not playing, do nothing.
    testsupport::EngineCalls<&common::EngineFunctions::seek> seeks(p->engine);
    t().seekBarPressed(false, 0, 237);
    // Pauses the track, so the press that follows meets an open track that is not playing. Both
    // presses aim at 0, which would show as a jump away from 300.
    t().playPause();
    t().seekBarPressed(true, 0, 237);
    EXPECT_EQ(seeks.calls(), 0);
    EXPECT_NEAR(positionNear(300), 300, 1);
}

TEST_F(TransportTest, SpeedAndFadeMenus)
{
    t().setPlaySpeed(3);
    const MainDisplay &d = p->player.display();
    EXPECT_EQ(p->label(17), QStringLiteral("3倍速"));
    EXPECT_TRUE(d.isChecked(MainDisplay::PlaySpeed03));
    // The speeds exclude one another: ticking one takes the tick from the other.
    EXPECT_FALSE(d.isChecked(MainDisplay::PlaySpeed01));
    t().setPlaySpeed(1);
    EXPECT_EQ(p->label(17), QStringLiteral("1倍速"));
    t().mSetFadeIn();
    EXPECT_TRUE(p->options.isOn(Options::FadeIn));
    EXPECT_TRUE(d.record().indicator[MainDisplay::Image5]);
    t().mSetFadeOut();
    // The second call undoes the first, since the menu entry is a toggle, and the indicator ends
    // up off.
    t().mSetFadeOut();
    EXPECT_FALSE(d.record().indicator[MainDisplay::Image6]);
}
