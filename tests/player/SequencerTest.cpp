// Track sequencing against the real engine on the unpaced null output: the
// end-of-track decision row by row, the three commands and the play modes.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <gtest/gtest.h>

#include "EngineCalls.h"
#include "SongListFixture.h"
#include "TestSupport.h"
#include "player/MainDisplay.h"
#include "player/Monitor.h"
#include "player/Player.h"
#include "player/Sequencer.h"
#include "player/TitleScroll.h"
#include "settings/Options.h"
#include "settings/RecentMenus.h"
#include "songlist/FileOpener.h"
#include "songlist/FolderScan.h"
#include "tags/TagEditorModel.h"

using player::MainDisplay;
using player::Sequencer;
using settings::Options;
using namespace songlisttest;

// Builds a player and a sequencer over a list of three very short tones, t0.wav to t2.wav. The
// members are destroyed in reverse order of declaration, so the sequencer goes before the player
// it was built on, and the player before the tag editor and the options.
class Sequencing : public SongListFixture
{
  protected:
    void SetUp() override
    {
        SongListFixture::SetUp();
        // The engine is borrowed from sharedEngine and not owned here, so TearDown stops and
        // closes it but does not delete it.
        engine = sharedEngine();
        ASSERT_TRUE(engine) << engineProblem();
        tagEditor = std::make_unique<tags::TagEditorModel>(dir.path());
        player = std::make_unique<player::Player>(dir.path(), *engine, prompts, options, *tagEditor);
        sequencer = std::make_unique<Sequencer>(*player, *songs);
        options.setOn(Options::RepeatPlay, false);
        options.setOn(Options::OpenFileFastPlay, false);
        // Entry i of the list is the file t<i>.wav. track() and the expected indexes in the tests
        // rely on this match. At 0.05 s a track ends quickly by itself.
        for (int i = 0; i < 3; ++i) {
            const QString path = file(QStringLiteral("t%1.wav").arg(i));
            ASSERT_TRUE(writeToneWav(path, 0.05));
            songs->appendEntry(songlist::FolderScan::entryFor(path));
        }
    }
    void TearDown() override
    {
        // TearDown also runs when SetUp gave up at an assertion, so the engine may still be null
        // here.
        if (engine) {
            engine->stop();
            engine->close();
        }
    }
    QString track(int i) const { return file(QStringLiteral("t%1.wav").arg(i)); }
    player::PlayerState &state() { return player->state(); }
    // Switches one play mode on and the other two off. A key that is none of the three, such as
    // KeyCount, leaves them all off, which is how the tests ask for no mode.
    void mode(Options::Key key)
    {
        for (auto k : {Options::RepeatPlay, Options::TrackPlay, Options::RandomPlay})
            options.setOn(k, k == key);
    }
    // Entry i opened and playing, as the Song List's Play button leaves it.
    void playing(int i)
    {
        songs->SelectEntry(i);
        songs->playSelected();
        // A failed ASSERT leaves only this helper; the calling test carries on with the failure
        // recorded.
        ASSERT_EQ(state().CurrentTrackPath, track(i));
        ASSERT_TRUE(state().PlayRequested);
    }
    // Waits for the engine to end the track by itself, then one monitor tick.
    void trackEnds()
    {
        // Polls every 2 ms for state 0 and gives up after 10 s. The engine stopping decides
        // nothing by itself: the tick afterwards is where the monitor notices the end and the
        // sequencer picks what follows. With a single tick the test sees exactly one such step.
        QElapsedTimer t;
        t.start();
        int pos = 0;
        while (engine->getState(&pos) != 0 && t.elapsed() < 10000)
            QThread::msleep(2);
        ASSERT_EQ(engine->getState(&pos), 0) << "the track did not end";
        player->monitor().tick();
    }

    // While the next box is open, five monitor ticks; opens counts the
    // engine opens they made (-1 until the box has been open).
    void tickWhileTheBoxIsOpen(int &opens)
    {
        // The hook keeps a reference to the caller's variable, so that variable must outlive it;
        // the tests set whileOpen back to nullptr when they are done. The starting -1 tells a box
        // that never opened from one behind which nothing was opened, which gives 0.
        opens = -1;
        prompts.whileOpen = [this, &opens] {
            // The counter exists only during the five ticks, so opens made before or after the box
            // are not included.
            testsupport::EngineCalls<&common::EngineFunctions::open> calls(*engine);
            for (int i = 0; i < 5; ++i)
                player->monitor().tick();
            opens = calls.calls();
        };
    }

    common::Engine *engine = nullptr;
    Options options;
    std::unique_ptr<tags::TagEditorModel> tagEditor;
    std::unique_ptr<player::Player> player;
    std::unique_ptr<Sequencer> sequencer;
};

// Label 15 shows the play count of the open track. playing(1) makes the first open, the repeat at
// the end makes the second, hence 002C.
TEST_F(Sequencing, RepeatPlaysTheSameTrackAgainAndCountsIt)
{
    mode(Options::RepeatPlay);
    playing(1);
    const QString before = player->display().label(15);
    trackEnds();
    EXPECT_EQ(state().CurrentTrackPath, track(1));
    EXPECT_EQ(songs->selectedIndex(), 1);
    EXPECT_NE(player->display().label(15), before);
    EXPECT_EQ(player->display().label(15), "002C");
}

// The end of a track moves the selection one entry along the flow. With three entries and wrap on,
// going down from 2 gives 0 and going up from 0 gives 2; with wrap off both ends stop.
TEST_F(Sequencing, TrackPlayFollowsTheListFlowAndWrapOptions)
{
    struct Row {
        const char *what;
        bool downward;
        bool wrap;
        int from;
        int expected; // -1: playback stops
    };
    const QList<Row> rows = {
        {"top to bottom, next entry", true, true, 0, 1},
        {"top to bottom, last wraps to first", true, true, 2, 0},
        {"top to bottom, last stops without wrap", true, false, 2, -1},
        {"bottom to top, previous entry", false, true, 2, 1},
        {"bottom to top, first wraps to last", false, true, 0, 2},
        {"bottom to top, first stops without wrap", false, false, 0, -1},
    };
    for (const Row &r : rows) {
        mode(Options::TrackPlay);
        r.downward ? sequencer->mSetUptoDown() : sequencer->mSetDowntoUp();
        // Each direction has its own wrap option: ListReturnMode01 for top to bottom,
        // ListReturnMode02 for bottom to top. Only the one belonging to the row's flow is set.
        options.setOn(r.downward ? Options::ListReturnMode01 : Options::ListReturnMode02, r.wrap);
        playing(r.from);
        trackEnds();
        if (r.expected < 0) {
            EXPECT_FALSE(state().PlayRequested) << r.what;
            // Stopping clears the request but leaves the selection and the open track where they
            // were.
            EXPECT_EQ(songs->selectedIndex(), r.from) << r.what;
            EXPECT_EQ(state().CurrentTrackPath, track(r.from)) << r.what;
        } else {
            EXPECT_TRUE(state().PlayRequested) << r.what;
            EXPECT_EQ(songs->selectedIndex(), r.expected) << r.what;
            EXPECT_EQ(state().CurrentTrackPath, track(r.expected)) << r.what;
        }
        EXPECT_EQ(player->display().record().stripLeft, MainDisplay::StripHome) << r.what;
    }
}

// The entry is the draw times the number of entries, cut to a whole number: 0.34 * 3 = 1.02 gives
// 1 and 0.7 * 3 = 2.1 gives 2. A draw that rounds up to 1.0 would give 3, one past the end, and
// must still yield entry 2.
TEST_F(Sequencing, RandomPlayTakesTheEntryOfTheDraw)
{
    struct Row {
        double draw;
        int expected; // of three entries
    } rows[] = {{0.0, 0}, {0.34, 1}, {0.5, 1}, {0.7, 2}, {0.99999999, 2} /* 1.0 in single precision */};
    mode(Options::RandomPlay);
    // With EqualMusic on, a draw that hits the current track is repeated, which would blur the
    // one-to-one match of draw and entry.
    options.setOn(Options::EqualMusic, false);
    for (const Row &r : rows) {
        sequencer->draw = [&] { return r.draw; };
        // Starts from an entry other than the expected one, so that a sequencer that did nothing
        // would be caught.
        playing(r.expected == 1 ? 0 : 1);
        trackEnds();
        EXPECT_TRUE(state().PlayRequested) << r.draw;
        EXPECT_EQ(songs->selectedIndex(), r.expected) << r.draw;
        EXPECT_EQ(state().CurrentTrackPath, track(r.expected)) << r.draw;
        EXPECT_TRUE(player->titleScroll().isRunning()) << r.draw;
    }
}

TEST_F(Sequencing, NothingFollowsWithoutPlayRequested)
{
    for (auto key : {Options::RepeatPlay, Options::TrackPlay, Options::RandomPlay}) {
        mode(key);
        playing(1);
        trackEnds();
        // The user's stop clears the request; the monitor then starts nothing.
        player->monitor().tick();
        // The track that followed in this mode was opened with the request set. Clearing it here
        // stands for the user's stop.
        state().PlayRequested = false;
        // Opening a track raises its count, so an unchanged label at the end shows that nothing
        // was opened again.
        const QString label = player->display().label(15);
        engine->play();
        // The engine was started directly, past the player, so the state is set by hand. The tick
        // below then sees a change from 1 to 0, as at a real end of track, and has only
        // PlayRequested to hold it back.
        state().EngineState = 1;
        QElapsedTimer t;
        t.start();
        int pos = 0;
        while (engine->getState(&pos) != 0 && t.elapsed() < 10000)
            QThread::msleep(2);
        player->monitor().tick();
        EXPECT_EQ(state().EngineState, 0) << key;
        EXPECT_EQ(player->display().label(15), label) << key;
        EXPECT_EQ(state().CurrentTrackPath, songs->selectedPath()) << key;
    }
}

TEST_F(Sequencing, NoPlayModeParksTheStripAndStopsTheScroll)
{
    // KeyCount is not a play mode, so all three modes are off.
    mode(Options::KeyCount);
    playing(1);
    player->titleScroll().start();
    // Moves the strip away from home first; otherwise its return there could not be seen.
    player->display().setStripLeft(-50);
    trackEnds();
    EXPECT_FALSE(player->titleScroll().isRunning());
    EXPECT_EQ(player->display().record().stripLeft, MainDisplay::StripHome);
    EXPECT_EQ(songs->selectedIndex(), 1);
    EXPECT_EQ(state().CurrentTrackPath, track(1));
}

TEST_F(Sequencing, PauseNeverSequences)
{
    mode(Options::TrackPlay);
    const QString longTone = file("long.wav");
    ASSERT_TRUE(writeToneWav(longTone, 30));
    songs->appendEntry(songlist::FolderScan::entryFor(longTone));
    // Paced output: unpaced, a loaded machine could end the track before the pause.
    engine->setOutput("null");
    songs->SelectEntry(3);
    songs->playSelected();
    engine->setOutput("null-fast"); // for the next open
    ASSERT_EQ(state().CurrentTrackPath, longTone);
    engine->pause();
    int pos = 0;
    // pause() went straight to the engine, so the player's record of the state is brought up to
    // date by hand before the ticks.
    state().EngineState = engine->getState(&pos);
    ASSERT_EQ(state().EngineState, 2);
    // In track play a pause taken for an end would select another entry on one of these ticks.
    for (int i = 0; i < 20; ++i)
        player->monitor().tick();
    EXPECT_EQ(songs->selectedIndex(), 3);
    EXPECT_EQ(state().CurrentTrackPath, longTone);
    EXPECT_EQ(engine->getState(&pos), 2);
}

TEST_F(Sequencing, OpenPendingClearsPlayRequestedOnATick)
{
    mode(Options::TrackPlay);
    playing(0);
    // Without this flag, track play would go on from entry 0 to entry 1. With it the tick drops
    // the request and the selection stays.
    state().OpenPending = true;
    trackEnds();
    EXPECT_FALSE(state().PlayRequested);
    EXPECT_EQ(songs->selectedIndex(), 0);
}

// The commands count from the selection and not from the open track. With nothing selected the
// index is -1: next gives 0 without any wrap, while previous has to wrap to reach the last entry
// and stops when it may not.
TEST_F(Sequencing, NextAndPreviousWalkTheList)
{
    struct Row {
        const char *what;
        bool next;
        int from;
        bool wrap;
        int expected; // -1: stop, nothing opened
    };
    const QList<Row> rows = {
        {"next with nothing selected takes the first", true, -1, true, 0},
        {"next from the middle", true, 1, true, 2},
        {"next from the last wraps", true, 2, true, 0},
        {"next from the last stops", true, 2, false, -1},
        {"previous with nothing selected takes the last", false, -1, true, 2},
        {"previous with nothing selected stops without wrap", false, -1, false, -1},
        {"previous from the middle", false, 1, false, 0},
    };
    for (const Row &r : rows) {
        options.setOn(Options::ListReturnMode01, r.wrap);
        options.setOn(Options::ListReturnMode02, r.wrap);
        // Track 1 is opened and only then the selection moved to the row's start, so where nothing
        // is opened the path must still be track 1.
        playing(1);
        songs->SelectEntry(r.from);
        r.next ? sequencer->next() : sequencer->previous();
        if (r.expected < 0) {
            EXPECT_FALSE(state().PlayRequested) << r.what;
            EXPECT_EQ(state().CurrentTrackPath, track(1)) << r.what << ": nothing else opened";
            EXPECT_EQ(songs->selectedIndex(), r.from) << r.what;
        } else {
            EXPECT_EQ(songs->selectedIndex(), r.expected) << r.what;
            EXPECT_EQ(state().CurrentTrackPath, track(r.expected)) << r.what;
            EXPECT_TRUE(state().PlayRequested) << r.what;
        }
    }
}

TEST_F(Sequencing, EmptyListCommandsDoNothing)
{
    songs->clearAll(); // the scripted answer is No
    // This Yes serves the second clearAll only; the first one ran with no answer queued and left
    // the list as it was.
    prompts.answers.enqueue(common::Answer::Yes);
    songs->clearAll();
    ASSERT_EQ(songs->count(), 0);
    state().PlayRequested = false;
    sequencer->next();
    sequencer->previous();
    sequencer->random();
    // Nothing was played in this test, so an empty path means that none of the three commands
    // opened anything.
    EXPECT_EQ(state().CurrentTrackPath, "");
    EXPECT_FALSE(state().PlayRequested);
}

// After an open from the recent menu, the first command uses itself up in clearing
// HistoryTrackOpen; the selection and the track stay. This holds for next, previous, random and
// the step at the end of a track.
TEST_F(Sequencing, AnOpenFromTheRecentMenuIsOnlyClearedByTheNextCommand)
{
    for (int command = 0; command < 4; ++command) {
        // Only the last case goes through the decision at the end of a track, and that needs a
        // play mode; the three commands work without one.
        mode(command == 3 ? Options::TrackPlay : Options::KeyCount);
        playing(1);
        state().HistoryTrackOpen = true;
        switch (command) {
        case 0:
            sequencer->next();
            break;
        case 1:
            sequencer->previous();
            break;
        case 2:
            sequencer->random();
            break;
        case 3:
            trackEnds();
            break; // the monitor's first track step
        }
        EXPECT_FALSE(state().HistoryTrackOpen) << command;
        EXPECT_EQ(songs->selectedIndex(), 1) << command;
        EXPECT_EQ(state().CurrentTrackPath, track(1)) << command;
    }
}

// EqualMusic asks for a different song, but the list has no other. The command must settle for the
// same entry instead of drawing without end or stopping.
TEST_F(Sequencing, RandomWithOneEntryAndEqualMusicPlaysItAgain)
{
    prompts.answers.enqueue(common::Answer::Yes);
    songs->clearAll();
    songs->appendEntry(songlist::FolderScan::entryFor(track(0)));
    options.setOn(Options::EqualMusic, true);
    playing(0);
    sequencer->random();
    EXPECT_EQ(songs->selectedIndex(), 0);
    EXPECT_EQ(state().CurrentTrackPath, track(0));
    EXPECT_TRUE(state().PlayRequested);
}

TEST_F(Sequencing, EqualMusicDrawsAgainButNotForever)
{
    options.setOn(Options::EqualMusic, true);
    playing(0);
    // With three entries, 0.1 and 0.2 both give entry 0, the current track, and are drawn again;
    // 0.5 gives 1.5 and so entry 1. Past the end of the list value() returns 0.0.
    QList<double> draws = {0.1, 0.2, 0.5};
    int drawn = 0;
    sequencer->draw = [&] { return draws.value(drawn++, 0.0); };
    sequencer->random();
    EXPECT_EQ(drawn, 3) << "two draws hit the current track";
    EXPECT_EQ(songs->selectedIndex(), 1);

    // Every entry holds the current path: the draws end at the bound.
    prompts.answers.enqueue(common::Answer::Yes);
    songs->clearAll();
    for (int i = 0; i < 3; ++i)
        songs->appendEntry(songlist::FolderScan::entryFor(track(1)));
    drawn = 0;
    // The first half left track 1 open and all three entries now name that file, so no draw can
    // succeed and only the EqualMusicDraws bound ends the loop. The last pick is then played
    // although it is the same song.
    sequencer->random();
    EXPECT_EQ(drawn, Sequencer::EqualMusicDraws);
    EXPECT_EQ(state().CurrentTrackPath, track(1));
}

// With RandomFileNo on, random play checks whether the drawn file exists before it opens it. After
// ProbeFailureLimit misses it gives up with one warning and clears the request.
TEST_F(Sequencing, ManyMissingFilesWarnAfterTwentyProbesAndRandomStops)
{
    prompts.answers.enqueue(common::Answer::Yes);
    songs->clearAll();
    for (int i = 0; i < 25; ++i)
        songs->appendEntry({QStringLiteral("gone%1").arg(i), file(QStringLiteral("gone%1.mp3").arg(i))});
    songs->appendEntry(songlist::FolderScan::entryFor(track(0)));
    mode(Options::RandomPlay);
    options.setOn(Options::RandomFileNo, true);
    prompts.boxes.clear();
    int drawn = 0;
    // The 26 entries have the existing file last, at index 25. The draw goes no higher than 24 /
    // 26, so it lands among the 25 missing ones.
    sequencer->draw = [&] { return (drawn++ % 25) / 26.0; }; // never the one file that exists
    // Nothing has been played here, so the path and the request are set by hand to look like a
    // track in progress.
    state().CurrentTrackPath = track(0);
    state().PlayRequested = true;
    sequencer->random();
    EXPECT_EQ(drawn, Sequencer::ProbeFailureLimit);
    ASSERT_EQ(prompts.titles(), QStringList{"リスト読み込み警告"});
    EXPECT_EQ(prompts.boxes[0].lines,
              (QStringList{"不明ファイルが多すぎます。", "リストを作り直してください。"}));
    EXPECT_EQ(prompts.boxes[0].icon, common::MessageBox::Icon::Warning);
    EXPECT_FALSE(state().PlayRequested);
    // Random play is still the mode, so what keeps these ticks quiet is the cleared request.
    for (int i = 0; i < 10; ++i)
        player->monitor().tick();
    EXPECT_EQ(prompts.boxes.size(), 1) << "the warning does not come back on every tick";
}

TEST_F(Sequencing, NothingIsDecidedBehindAnOpenBox)
{
    // While a box of a sequencing command is open the monitor goes on ticking;
    // it must neither open the next entry behind the box nor stack a second box.
    struct Row {
        const char *what;
        Options::Key mode;
        int missing; // entries 1 .. missing name missing files; entry 0 plays first
    };
    const QList<Row> rows = {
        {"track play reaching a missing file", Options::TrackPlay, 1},
        {"random play giving up after twenty probes", Options::RandomPlay, 25},
    };
    for (const Row &r : rows) {
        prompts.answers.enqueue(common::Answer::Yes);
        songs->clearAll();
        for (int i = 0; i < 26; ++i) {
            const bool missing = i >= 1 && i <= r.missing;
            // In the first row only entry 1 is missing and track play meets it right after entry
            // 0. In the second, entries 1 to 25 are all missing, so only entry 0 could play.
            const QString path = missing ? file(QStringLiteral("gone%1.mp3").arg(i)) : track(i % 3);
            songs->appendEntry(songlist::FolderScan::entryFor(path));
        }
        mode(r.mode);
        options.setOn(Options::RandomFileNo, true);
        // Sets the flow to top to bottom, the same pair of values that mSetUptoDown leaves.
        options.setOn(Options::ListMode01, true);
        options.setOn(Options::ListMode02, false);
        int drawn = 0;
        // The first draw is 1.5 / 26 and the 25th is 25.5 / 26, giving entries 1 and 25. The half
        // keeps the product clear of whole numbers, where rounding could pick the neighbour.
        sequencer->draw = [&] { return (1.5 + drawn++ % 25) / 26.0; }; // entries 1 .. 25
        playing(0);
        // Cleared after playing(0), so that only boxes from the end of the track are counted.
        prompts.boxes.clear();
        int opensBehindTheBox = -1;
        tickWhileTheBoxIsOpen(opensBehindTheBox);
        // The tick in here opens the box, and the hook runs five more ticks inside that one. This
        // is the nested case in which a second decision could be taken.
        trackEnds();
        prompts.whileOpen = nullptr;
        EXPECT_EQ(prompts.boxes.size(), 1) << r.what;
        EXPECT_EQ(opensBehindTheBox, 0) << r.what << ": the monitor opened nothing while the box was open";
        // The rows end differently: track play selects the missing entry and fails on opening it,
        // while random play gives up on its probes and never reaches an open.
        if (r.mode == Options::TrackPlay) {
            EXPECT_EQ(songs->selectedIndex(), 1) << r.what << ": nothing opened behind the box";
            EXPECT_EQ(state().CurrentTrackPath, "") << r.what << ": the failed open closed the track";
        } else {
            EXPECT_EQ(drawn, Sequencer::ProbeFailureLimit) << r.what;
            EXPECT_FALSE(state().PlayRequested) << r.what;
        }
        int pos = 0;
        EXPECT_EQ(engine->getState(&pos), 0) << r.what;
    }
}

TEST_F(Sequencing, AFailedReopenHoldsTrackPlayWhileItsBoxIsOpen)
{
    // The re-open menu calls OpenTrack itself, outside any sequencing command.
    mode(Options::TrackPlay);
    options.setOn(Options::ListMode01, true);
    options.setOn(Options::ListMode02, false);
    playing(0);
    // The file of the open track is removed, so opening it again has to fail and show the error
    // box.
    ASSERT_TRUE(QFile::remove(track(0)));
    prompts.boxes.clear();
    int opensBehindTheBox = -1;
    tickWhileTheBoxIsOpen(opensBehindTheBox);
    player->mFileReOpen();
    prompts.whileOpen = nullptr;
    EXPECT_EQ(opensBehindTheBox, 0) << "the monitor opened nothing while the box was open";
    EXPECT_EQ(prompts.titles(), QStringList{"オープンエラー"});
    // Entry 1 exists and track play is on, so a decision taken by one of the ticks would have
    // moved the selection there.
    EXPECT_EQ(songs->selectedIndex(), 0) << "nothing was opened behind the box";
    EXPECT_EQ(state().CurrentTrackPath, "");
    int pos = 0;
    EXPECT_EQ(engine->getState(&pos), 0);
}

TEST_F(Sequencing, WithoutRandomFileNoMissingFilesAreNotProbed)
{
    prompts.answers.enqueue(common::Answer::Yes);
    songs->clearAll();
    songs->appendEntry({"gone", file("gone.mp3")});
    // Without the probe the missing entry is picked like any other, and the failure shows up only
    // as the error box of the open.
    options.setOn(Options::RandomFileNo, false);
    prompts.boxes.clear();
    sequencer->random();
    EXPECT_EQ(state().CurrentTrackPath, "") << "the open failed and closed the track";
    ASSERT_EQ(prompts.titles(), QStringList{"オープンエラー"});
}

// Entries that are no sound file the engine can take: a named pipe, a device,
// a folder, a socket and a file at a rate the engine refuses. Selecting one
// and random play reaching it return at once; random play probes past them.
TEST_F(Sequencing, EntriesThatAreNoPlayableFileAreSkippedOrRefusedAtOnce)
{
    QTemporaryDir shortDir(QStringLiteral("/tmp/lrd-XXXXXX")); // a socket's path is short
    // Opening a pipe for reading normally waits until someone writes to it, so an attempt to read
    // this entry could hang the test. /dev/zero below is a similar trap: it never comes to an end.
    const QString fifo = file("pipe.mp3");
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString folder = file("x.mp3");
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString socketPath = shortDir.filePath("s.mp3");
    // bind creates the socket's file in the folder. The descriptor stays open until the end of the
    // test.
    const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // At most one byte less than the field is copied and addr starts out zeroed, so the path stays
    // terminated.
    std::strncpy(addr.sun_path, QFile::encodeName(socketPath).constData(), sizeof addr.sun_path - 1);
    ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
    // Above the highest rate the engine plays.
    const QString tooFast = file("fast.wav");
    ASSERT_TRUE(testsupport::writeToneWav(tooFast, 0.01, 768001));
    // The order matters: the same paths are appended as entries 0 to 4, and the loops below use
    // the index for both.
    const QStringList refused = {fifo, "/dev/zero", folder, socketPath, tooFast};

    prompts.answers.enqueue(common::Answer::Yes);
    songs->clearAll();
    for (const QString &path : refused)
        songs->appendEntry(songlist::FolderScan::entryFor(path));
    songs->appendEntry(songlist::FolderScan::entryFor(track(0)));
    for (int i = 0; i < refused.size(); ++i) {
        songs->SelectEntry(i);
        EXPECT_EQ(songs->selectedPath(), refused[i]);
        EXPECT_TRUE(songs->display().list1ToolTip.isEmpty()) << refused[i].toStdString();
    }

    // With RandomFileNo each counts as an unknown file, and the one playable
    // entry plays.
    mode(Options::RandomPlay);
    options.setOn(Options::RandomFileNo, true);
    int drawn = 0;
    const int n = songs->count();
    // With six entries the k-th draw is (k + 0.5) / 6, which gives entry k. Five probes fail on
    // the refused files and the sixth finds track 0, so drawn ends at 6.
    sequencer->draw = [&] { return (drawn++ + 0.5) / n; }; // every entry once, in order
    prompts.boxes.clear();
    sequencer->random();
    EXPECT_EQ(drawn, n);
    EXPECT_TRUE(prompts.boxes.isEmpty()) << prompts.titles().join(", ").toStdString();
    EXPECT_EQ(state().CurrentTrackPath, track(0));
    EXPECT_TRUE(state().PlayRequested);

    // Without it the open itself refuses each one with the ordinary box.
    options.setOn(Options::RandomFileNo, false);
    for (int i = 0; i < refused.size(); ++i) {
        // Sets the next draw to (i + 0.5) / 6, so each round picks the refused entry i.
        drawn = i;
        prompts.boxes.clear();
        sequencer->random();
        EXPECT_EQ(prompts.titles(), QStringList{"オープンエラー"}) << refused[i].toStdString();
        EXPECT_EQ(state().CurrentTrackPath, "") << refused[i].toStdString();
    }
    close(sock);
}

TEST_F(Sequencing, PlayModeMenusAndIndicatorCycle)
{
    using Cmd = void (Sequencer::*)();
    struct Row {
        Cmd command;
        int on; // 0 repeat, 1 track, 2 random, -1 none
    };
    // The rows build on each other. Choosing the mode that is already on turns it off, as the
    // second mSetTrackPlay shows. A double click on an indicator moves to the next mode: repeat,
    // track, random and back to repeat.
    const QList<Row> rows = {
        {&Sequencer::mSetTrackPlay, 1},  {&Sequencer::mSetTrackPlay, -1},  {&Sequencer::mSetRandomPlay, 2},
        {&Sequencer::mSetRepeatPlay, 0}, {&Sequencer::image1DblClick, 1},  {&Sequencer::image2DblClick, 2},
        {&Sequencer::image3DblClick, 0}, {&Sequencer::mSetRepeatPlay, -1},
    };
    const Options::Key keys[] = {Options::RepeatPlay, Options::TrackPlay, Options::RandomPlay};
    const MainDisplay::Indicator images[] = {MainDisplay::Image1, MainDisplay::Image2, MainDisplay::Image3};
    int row = 0;
    for (const Row &r : rows) {
        (sequencer.get()->*r.command)();
        // Option and indicator must agree for all three modes, so a mode left on beside the new
        // one is noticed as well.
        for (int m = 0; m < 3; ++m) {
            EXPECT_EQ(options.isOn(keys[m]), m == r.on) << row << m;
            EXPECT_EQ(player->display().record().indicator[images[m]], m == r.on) << row << m;
        }
        ++row;
    }
}

TEST_F(Sequencing, ListAndRandomOptionMenus)
{
    // The two list modes exclude each other: choosing one flow switches the other off.
    sequencer->mSetDowntoUp();
    EXPECT_FALSE(options.isOn(Options::ListMode01));
    EXPECT_TRUE(options.isOn(Options::ListMode02));
    sequencer->mSetUptoDown();
    EXPECT_TRUE(options.isOn(Options::ListMode01));
    EXPECT_FALSE(options.isOn(Options::ListMode02));
    using Cmd = void (Sequencer::*)();
    const QList<QPair<Cmd, Options::Key>> toggles = {
        {&Sequencer::mSetEndMusicFastReturn, Options::ListReturnMode01},
        {&Sequencer::mSetFastMusicEndBack, Options::ListReturnMode02},
        {&Sequencer::mSetFileNot, Options::RandomFileNo},
        {&Sequencer::mSetNotRemusic, Options::EqualMusic}};
    for (const auto &[command, key] : toggles) {
        // Compared with the value before and not with a fixed one, so the test does not depend on
        // the defaults. The second call must bring the old value back.
        const bool before = options.isOn(key);
        (sequencer.get()->*command)();
        EXPECT_NE(options.isOn(key), before) << key;
        (sequencer.get()->*command)();
        EXPECT_EQ(options.isOn(key), before) << key;
    }
}

TEST_F(Sequencing, AddDialogStartsInFastDirWhileAddDirSelectIsOn)
{
    // The folder is set before both calls, so only AddDirSelect can account for the difference
    // between the two dialogs.
    options.setFastDir("/fast");
    options.setOn(Options::AddDirSelect, false);
    songs->addSongs();
    options.setOn(Options::AddDirSelect, true);
    songs->addSongs();
    ASSERT_EQ(prompts.dialogs.size(), 2);
    EXPECT_EQ(prompts.dialogs[0].folder, "");
    EXPECT_EQ(prompts.dialogs[1].folder, "/fast");
}

TEST_F(Sequencing, OpenFromTheMainWindowReachesThePlayer)
{
    settings::RecentMenus recent;
    recent.applyPlaceholders();
    songlist::FileOpener opener(*songs, options, recent, prompts, shell, *sequencer);
    prompts.files.enqueue(track(2));
    opener.openFile();
    EXPECT_EQ(state().CurrentTrackPath, track(2));
    EXPECT_EQ(player->display().record().caption, QString::fromUtf8("Lirandel 【t2】"));
    EXPECT_FALSE(state().OpenPending);
    // Opening from the main window requests play even though SetUp has switched OpenFileFastPlay
    // off.
    EXPECT_TRUE(state().PlayRequested);
    EXPECT_EQ(state().EngineState, 1);
    EXPECT_EQ(recent.fileCaption(0), track(2));

    // This open comes from the recent menu and so sets HistoryTrackOpen. The next() after it only
    // clears the flag and leaves the track open.
    opener.openRecentFile(0);
    EXPECT_TRUE(state().HistoryTrackOpen);
    sequencer->next();
    EXPECT_FALSE(state().HistoryTrackOpen);
    EXPECT_EQ(state().CurrentTrackPath, track(2));
}

// The song worked out early for the end is the song the end then opens, in
// every play mode and flow and wrap setting; random play draws once for both.
TEST_F(Sequencing, TheSongWorkedOutEarlyIsTheOneTheEndOpens)
{
    struct Row {
        const char *what;
        Options::Key mode;
        bool downward, wrap;
        int from;
        double draw;  // random play's draw
        int expected; // entry selected at the end; -1 repeat (same track); -2 nothing follows
    };
    const QList<Row> rows = {
        {"repeat", Options::RepeatPlay, true, true, 1, 0, -1},
        {"down, next entry", Options::TrackPlay, true, true, 0, 0, 1},
        {"down, last wraps", Options::TrackPlay, true, true, 2, 0, 0},
        {"down, last stops", Options::TrackPlay, true, false, 2, 0, -2},
        {"up, previous entry", Options::TrackPlay, false, true, 2, 0, 1},
        {"up, first wraps", Options::TrackPlay, false, true, 0, 0, 2},
        {"up, first stops", Options::TrackPlay, false, false, 0, 0, -2},
        {"random, first", Options::RandomPlay, true, true, 1, 0.0, 0},
        {"random, middle", Options::RandomPlay, true, true, 0, 0.5, 1},
        {"random, last", Options::RandomPlay, true, true, 1, 0.99999999, 2},
    };
    // With EqualMusic off a draw is never repeated, so random play must use exactly one for the
    // early answer and the end together.
    options.setOn(Options::EqualMusic, false);
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        mode(r.mode);
        r.downward ? sequencer->mSetUptoDown() : sequencer->mSetDowntoUp();
        options.setOn(r.downward ? Options::ListReturnMode01 : Options::ListReturnMode02, r.wrap);
        int draws = 0;
        sequencer->draw = [&] {
            ++draws;
            return r.draw;
        };
        playing(r.from);
        // Asked while the track is still open and before the tick that handles its end, so the
        // answer is fixed before the real decision is made.
        const auto early = sequencer->upcoming();
        // Asked again (as each change that could alter it asks), the answer
        // and the random pick stay.
        EXPECT_EQ(sequencer->upcoming(), early);
        trackEnds();
        // Where nothing follows, the early answer is empty and the end clears the request.
        if (r.expected == -2) {
            EXPECT_FALSE(early.has_value());
            EXPECT_FALSE(state().PlayRequested);
            continue;
        }
        ASSERT_TRUE(early.has_value());
        EXPECT_TRUE(state().PlayRequested);
        EXPECT_EQ(state().CurrentTrackPath, early->path);
        // For repeat the early answer has index -1 and only its path tells the song; the selection
        // then stays at the row's start.
        EXPECT_EQ(early->index, r.expected);
        EXPECT_EQ(songs->selectedIndex(), r.expected == -1 ? r.from : r.expected);
        EXPECT_EQ(draws, r.mode == Options::RandomPlay ? 1 : 0) << "the pick was drawn again at the end";
    }
}

// Changes that alter the answer are followed: the flow, the wrap, the mode,
// the selection; a random pick the list no longer holds is drawn again.
TEST_F(Sequencing, TheSongWorkedOutEarlyFollowsChangesToTheRules)
{
    mode(Options::TrackPlay);
    sequencer->mSetUptoDown();
    options.setOn(Options::ListReturnMode01, false);
    // Entry 2 is the last. Going down without wrap nothing follows; with wrap it is 0; going up it
    // is 1; and after entry 1 is selected it is 0.
    playing(2);
    EXPECT_FALSE(sequencer->upcoming().has_value());
    options.setOn(Options::ListReturnMode01, true);
    ASSERT_TRUE(sequencer->upcoming().has_value());
    EXPECT_EQ(sequencer->upcoming()->index, 0);
    sequencer->mSetDowntoUp();
    EXPECT_EQ(sequencer->upcoming()->index, 1);
    songs->SelectEntry(1);
    EXPECT_EQ(sequencer->upcoming()->index, 0);
    sequencer->mSetRepeatPlay();
    EXPECT_EQ(sequencer->upcoming()->index, -1);
    // Repeat follows the open track and not the selection: entry 1 is selected by now, but track 2
    // is the one that is open.
    EXPECT_EQ(sequencer->upcoming()->path, track(2));
    sequencer->mSetRepeatPlay(); // off: no mode
    EXPECT_FALSE(sequencer->upcoming().has_value());

    mode(Options::RandomPlay);
    options.setOn(Options::EqualMusic, false);
    double next = 0.7;
    int draws = 0;
    sequencer->draw = [&] {
        ++draws;
        return next;
    };
    // 0.7 * 3 = 2.1 gives entry 2. Changing next to 0.0 below must not alter the answer, because
    // the pick is already made and is not drawn again.
    EXPECT_EQ(sequencer->upcoming()->index, 2);
    next = 0.0;
    EXPECT_EQ(sequencer->upcoming()->index, 2) << "the pick is kept until used";
    EXPECT_EQ(draws, 1);
    // Another track opened: its end gets a pick of its own.
    playing(1);
    // The new open dropped the old pick, so the second draw uses the 0.0 set above and gives entry
    // 0.
    EXPECT_EQ(sequencer->upcoming()->index, 0);
    EXPECT_EQ(draws, 2);
}
