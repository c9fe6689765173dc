// The Resume option: the next start takes the last file up where the program
// ended, playing or paused as it was.
#include <QThread>
#include <gtest/gtest.h>

#include "ProgramFixture.h"
#include "player/Transport.h"

using playertest::positionNear;
using playertest::Program;
using playertest::writeSilentWav;
using settings::Options;
using testsupport::ProgramFolder;

namespace
{

// The engine reads its output at start-up: real-time pacing for a start
// that plays, so the track stays where the test looks.
struct PacedStart {
    PacedStart() { qputenv("VBMP3_OUTPUT", "null"); }
    // Puts the unpaced output back, whatever was set before, so the first run of the next case
    // starts unpaced.
    ~PacedStart() { qputenv("VBMP3_OUTPUT", "null-fast"); }
};

} // namespace

TEST(Resume, TheNextStartTakesTheLastFileUpWhereItWasLeft)
{
    const struct {
        const char *name;
        bool resume;
        bool cashMode;
        int endState;      // 1 playing, 2 paused, 0 stopped at exit
        int startState;    // after the next start
        int startPosition; // -1: no track open
    } cases[] = {
        {"playing", true, false, 1, 1, 300}, {"paused", true, false, 2, 2, 300},
        {"stopped", true, false, 0, 0, 0},   {"with the cache option", true, true, 1, 1, 300},
        {"off", false, false, 1, 0, -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ProgramFolder folder;
        const QString song = folder.file(QStringLiteral("long 曲, 'x'.wav"));
        ASSERT_TRUE(writeSilentWav(song, 600));
        {
            Program run(folder);
            ASSERT_EQ(run.start(), player::Startup::Result::Running);
            // Switched before the reopen below: unpaced, the 600 second track could run past the
            // place before the exit.
            run.engine.setOutput("null");
            run.options.setOn(Options::Resume, c.resume);
            run.options.setOn(Options::CashMode, c.cashMode);
            run.state().CurrentTrackPath = song;
            run.player.mFileReOpen();
            run.player.transport().seekBarPressed(true, 300, run.player.display().record().seekScale);
            // The seek shows late, so the exit must wait until the engine reports about 300.
            positionNear(run.engine, 300);
            // start() stopped the monitor, so this tick by hand replaces its timer after the seek.
            run.player.monitor().tick();
            // playPause() toggles: from playing it pauses. A case with endState 1 skips both calls
            // and exits while playing.
            if (c.endState == 2)
                run.player.transport().playPause();
            if (c.endState == 0)
                run.player.transport().stop();
            // The first Program ends its run here and is destroyed with this block, before the
            // next one starts on the same folder.
            run.startup.exitProgram();
        }
        Program next(folder);
        // Must exist before start(), which reads the variable; its destructor also runs on the
        // continue below.
        const PacedStart paced;
        ASSERT_EQ(next.start(), player::Startup::Result::Running);
        EXPECT_TRUE(next.prompts.boxes.isEmpty());
        // With the option off nothing is reopened, so there is no position or count to check.
        if (c.startPosition < 0) {
            EXPECT_TRUE(next.state().CurrentTrackPath.isEmpty());
            continue;
        }
        EXPECT_EQ(next.state().CurrentTrackPath, song);
        EXPECT_EQ(next.state().EngineState, c.startState);
        int position = 0;
        EXPECT_EQ(next.engine.getState(&position), c.startState);
        EXPECT_NEAR(positionNear(next.engine, c.startPosition), c.startPosition, 1);
        // A stopped track is open again but not requested, so 0 gives false; 1 and 2 both give
        // true.
        EXPECT_EQ(next.state().PlayRequested, c.startState != 0);
        EXPECT_EQ(next.player.counts().count(song), 2) << "opened once by each run";
        if (c.startState == 2) {
            next.player.transport().playPause(); // Play resumes from the place
            EXPECT_EQ(next.state().EngineState, 1);
            EXPECT_NEAR(positionNear(next.engine, c.startPosition), c.startPosition, 1);
        }
    }
}

TEST(Resume, AStoredPlaceTheTrackDoesNotReachStartsItFromTheBeginning)
{
    ProgramFolder folder;
    const QString song = folder.file(QStringLiteral("short.wav"));
    ASSERT_TRUE(writeSilentWav(song, 60));
    // Settings as an earlier run could have left them, but with a place of 4000 seconds in a 60
    // second track.
    folder.write(QStringLiteral("Setting.ini"),
                 "[LRD Option]\r\nCashPath=" + song.toUtf8() +
                     "\r\nResume=True\r\nResumePosition=4000\r\nResumePlaying=False\r\n");
    Program run(folder);
    const PacedStart paced;
    ASSERT_EQ(run.start(), player::Startup::Result::Running);
    // ResumePlaying=False still decides the state: the track is paused (2), at 0 instead of 4000.
    EXPECT_EQ(run.state().EngineState, 2);
    EXPECT_NEAR(positionNear(run.engine, 0), 0, 1);
    // A file that is gone shows the open error, as the cache option's reopen does.
    folder.write(QStringLiteral("Setting.ini"), "[LRD Option]\r\nCashPath=/gone/x.mp3\r\nResume=True\r\n"
                                                "ResumePosition=10\r\nResumePlaying=True\r\n");
    Program again(folder);
    ASSERT_EQ(again.start(), player::Startup::Result::Running);
    EXPECT_EQ(again.prompts.titles(), QStringList{QStringLiteral("オープンエラー")});
    EXPECT_TRUE(again.state().CurrentTrackPath.isEmpty());
}
