// The program's track sequencing on the sound path every Linux desktop has
// (PortAudio -> ALSA -> a private PulseAudio null sink, recorded through its
// monitor): a song's end on the device moves the list on as it does on the
// null output, each song is heard in order and counted.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "SongListFixture.h"
#include "SoundServer.h"
#include "TestSupport.h"
#include "player/MainDisplay.h"
#include "player/Player.h"
#include "player/Sequencer.h"
#include "player/Transport.h"
#include "settings/Options.h"
#include "songlist/FolderScan.h"
#include "tags/TagEditorModel.h"

using settings::Options;
using namespace songlisttest;

namespace
{

constexpr int kRate = 44100;

// The stretches of sound in a recording (frames), split at quiet of 5 ms or more.
std::vector<std::pair<long, long>> soundsIn(const std::vector<float> &left)
{
    std::vector<std::pair<long, long>> sounds;
    long begin = -1, lastLoud = -1;
    for (long i = 0; i < static_cast<long>(left.size()); ++i) {
        if (std::fabs(left[static_cast<size_t>(i)]) <= 0.02f)
            continue;
        if (begin >= 0 && i - lastLoud > kRate / 200) {
            sounds.emplace_back(begin, lastLoud + 1);
            begin = -1;
        }
        if (begin < 0)
            begin = i;
        lastLoud = i;
    }
    if (begin >= 0)
        sounds.emplace_back(begin, lastLoud + 1);
    return sounds;
}

// A tone's frequency from its upward zero crossings.
double frequencyOf(const std::vector<float> &left, long begin, long end)
{
    long crossings = 0;
    for (long i = begin + 1; i < end; ++i)
        if (left[static_cast<size_t>(i - 1)] < 0 && left[static_cast<size_t>(i)] >= 0)
            ++crossings;
    return end > begin ? crossings * static_cast<double>(kRate) / static_cast<double>(end - begin) : 0;
}

// The program's player logic over a song list, the engine on the default
// output (the private server's, or none).
struct DeviceProgram {
    DeviceProgram(common::Engine &engine, const QString &dir, common::Prompts &prompts,
                  songlist::SongList &songs)
        : tagEditor(dir), player(dir, engine, prompts, options, tagEditor), sequencer(player, songs)
    {
        options.setOn(Options::OpenFileFastPlay, false);
    }
    settings::Options options;
    tags::TagEditorModel tagEditor;
    player::Player player;
    player::Sequencer sequencer;
};

class DevicePathSequencing : public SongListFixture
{
  protected:
    // Tones of the given frequencies appended to the list; their paths, or
    // fewer when one could not be written.
    QStringList addTones(const QString &prefix, double seconds, const std::vector<double> &hz)
    {
        QStringList paths;
        for (size_t i = 0; i < hz.size(); ++i) {
            const QString path = file(prefix + QString::number(i) + QStringLiteral(".wav"));
            if (!testsupport::writeToneWav(path, seconds, kRate, 2, hz[i], 0.3))
                break;
            songs->appendEntry(songlist::FolderScan::entryFor(path));
            paths << path;
        }
        return paths;
    }
};

TEST_F(DevicePathSequencing, TrackRepeatAndRandomPlayGoOnFromASongsEndOnTheDevice)
{
    if (enginetest::rerunOnPrivateSoundServer())
        return;
    enginetest::SoundServer server;
    ASSERT_TRUE(server.start()) << server.why().toStdString();
    common::Engine *engine = sharedEngine();
    ASSERT_TRUE(engine) << engineProblem();
    ASSERT_TRUE(engine->setOutput("default"));
    DeviceProgram program(*engine, dir.path(), prompts, *songs);
    settings::Options &options = program.options;
    player::Player &player = program.player;
    player::Sequencer &sequencer = program.sequencer;
    ASSERT_TRUE(player.counts().load());
    options.setOn(Options::EqualMusic, false);
    options.setOn(Options::ListReturnMode01, false); // the last song ends track play
    sequencer.mSetUptoDown();
    sequencer.draw = [] { return 0.7; }; // random play takes the third entry
    const std::vector<double> hz = {300, 600, 1200};
    const QStringList paths = addTones(QStringLiteral("t"), 1.0, hz);
    ASSERT_EQ(paths.size(), 3);
    struct Case {
        const char *what;
        Options::Key mode;
        std::vector<int> heard; // the entries heard, in order
    };
    const Case cases[] = {
        {"track play", Options::TrackPlay, {0, 1, 2}},
        {"repeat play", Options::RepeatPlay, {0, 0}},
        {"random play", Options::RandomPlay, {0, 2}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        for (auto k : {Options::RepeatPlay, Options::TrackPlay, Options::RandomPlay})
            options.setOn(k, k == c.mode);
        ASSERT_TRUE(server.startRecording()) << server.why().toStdString();
        songs->SelectEntry(0);
        songs->playSelected();
        ASSERT_EQ(player.state().CurrentTrackPath, paths[0]);
        // The monitor ticks as the program's timer would. Each new song (a
        // new path, or the same one counted again) is one heard; once all
        // are begun the last plays to its end and the play is stopped (track
        // play stops by itself). A list that never goes on is caught by the bound.
        QElapsedTimer t;
        t.start();
        QStringList begun{player.state().CurrentTrackPath};
        QString count = player.display().label(15);
        while (player.state().PlayRequested && begun.size() < static_cast<int>(c.heard.size())) {
            ASSERT_LT(t.elapsed(), 30000)
                << "the list did not go on; begun " << begun.join(", ").toStdString();
            player.monitor().tick();
            if (begun.last() != player.state().CurrentTrackPath || player.display().label(15) != count)
                begun << player.state().CurrentTrackPath;
            count = player.display().label(15);
            QThread::msleep(5);
        }
        int position = 0;
        while (engine->getState(&position) != 0) {
            ASSERT_LT(t.elapsed(), 30000) << "the last song did not end";
            QThread::msleep(5);
        }
        player.transport().stop();
        QStringList expected;
        for (int i : c.heard)
            expected << paths[i];
        EXPECT_EQ(begun, expected);
        EXPECT_TRUE(server.waitForQuietAfterSound());
        const std::vector<float> recorded = server.stopRecording();
        const auto sounds = soundsIn(recorded);
        ASSERT_EQ(sounds.size(), c.heard.size()) << "each song whole, once";
        for (size_t i = 0; i < sounds.size(); ++i) {
            const auto [begin, end] = sounds[i];
            const double want = hz[c.heard[i]];
            EXPECT_NEAR(static_cast<double>(end - begin) / kRate, 1.0, 0.03) << "song " << i;
            EXPECT_NEAR(frequencyOf(recorded, begin, end), want, want * 0.02)
                << "song " << i << " in its place";
        }
        if (c.mode == Options::TrackPlay) {
            // Each song's play was counted, in the order they were heard.
            QFile counts(player.counts().filePath());
            ASSERT_TRUE(counts.open(QIODevice::ReadOnly));
            const QString text = QString::fromUtf8(counts.readAll());
            int at = -1;
            for (const QString &path : paths) {
                const int found = text.indexOf(path);
                EXPECT_GT(found, at) << path.toStdString() << " counted after the song before it";
                at = found;
            }
        }
    }
    engine->close();
}

// The sound server killed mid-song in track play: the program shows its
// playback error once, with the engine's reason, and the list stops where it
// was; ticks while the box is open and after it move nothing on.
TEST_F(DevicePathSequencing, ALostDeviceIsToldOnceAndStopsTheList)
{
    if (enginetest::rerunOnPrivateSoundServer())
        return;
    enginetest::SoundServer server;
    ASSERT_TRUE(server.start()) << server.why().toStdString();
    common::Engine *engine = sharedEngine();
    ASSERT_TRUE(engine) << engineProblem();
    ASSERT_TRUE(engine->setOutput("default"));
    DeviceProgram program(*engine, dir.path(), prompts, *songs);
    player::Player &player = program.player;
    ASSERT_TRUE(player.counts().load());
    program.options.setOn(Options::TrackPlay, true);
    program.sequencer.mSetUptoDown();
    const QStringList paths = addTones(QStringLiteral("t"), 3.0, {440, 440, 440});
    ASSERT_EQ(paths.size(), 3);
    songs->SelectEntry(0);
    songs->playSelected();
    ASSERT_EQ(player.state().CurrentTrackPath, paths[0]);
    // Playing on the device: its clock has passed the first frames.
    QElapsedTimer t;
    t.start();
    while (engine->getPlaySamples() <= 0) {
        ASSERT_LT(t.elapsed(), 10000) << "the song did not start on the device";
        player.monitor().tick();
        QThread::msleep(5);
    }
    ASSERT_TRUE(prompts.boxes.isEmpty());
    int ticksWhileOpen = 0;
    prompts.whileOpen = [&] {
        for (; ticksWhileOpen < 20; ++ticksWhileOpen)
            player.monitor().tick();
    };
    server.kill();
    while (prompts.boxes.isEmpty()) {
        ASSERT_LT(t.elapsed(), 20000) << "the loss was not told";
        player.monitor().tick();
        QThread::msleep(5);
    }
    EXPECT_EQ(ticksWhileOpen, 20);
    for (int i = 0; i < 50; ++i) {
        player.monitor().tick();
        QThread::msleep(2);
    }
    ASSERT_EQ(prompts.boxes.size(), 1) << prompts.titles().join(QStringLiteral(", ")).toStdString();
    const common::MessageBox &box = prompts.boxes.first();
    EXPECT_EQ(box.title, QStringLiteral("再生エラー"));
    EXPECT_EQ(box.icon, common::MessageBox::Icon::Warning);
    EXPECT_EQ(box.lines, (QStringList{QStringLiteral("サウンドデバイスから音を出せなくなりました。"),
                                      QStringLiteral("再生を停止しました。")}))
        << "no sentence of the engine's own in the box";
    EXPECT_FALSE(player.state().PlayRequested);
    EXPECT_EQ(player.state().CurrentTrackPath, paths[0]) << "the list stayed where the device went";
    QFile counts(player.counts().filePath());
    ASSERT_TRUE(counts.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(counts.readAll());
    EXPECT_TRUE(text.contains(paths[0]));
    EXPECT_FALSE(text.contains(paths[1]));
    engine->close();
}

// No sound server at all: the first open says once that the songs play
// without sound; the next song's open says nothing again, and plays.
TEST_F(DevicePathSequencing, PlayingWithoutADeviceIsToldOnce)
{
    if (enginetest::rerunOnPrivateSoundServer())
        return;
    common::Engine *engine = sharedEngine();
    ASSERT_TRUE(engine) << engineProblem();
    ASSERT_TRUE(engine->setOutput("default"));
    DeviceProgram program(*engine, dir.path(), prompts, *songs);
    player::Player &player = program.player;
    const QStringList paths = addTones(QStringLiteral("q"), 0.5, {440, 440});
    ASSERT_EQ(paths.size(), 2);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        songs->SelectEntry(i);
        songs->playSelected();
        ASSERT_EQ(player.state().CurrentTrackPath, paths[i]);
        EXPECT_EQ(player.state().EngineState, 1) << "plays, without sound";
    }
    ASSERT_EQ(prompts.boxes.size(), 1) << prompts.titles().join(QStringLiteral(", ")).toStdString();
    EXPECT_EQ(prompts.boxes.first().title, QStringLiteral("サウンドデバイス警告"));
    EXPECT_EQ(prompts.boxes.first().lines, QStringList({QStringLiteral("サウンドデバイスが見つかりません。"),
                                                        QStringLiteral("音を出さずに再生します。")}));
    engine->close();
}

} // namespace
