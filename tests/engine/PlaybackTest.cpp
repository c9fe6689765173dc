// Transport through the C interface: play to the end, pause, seek, states.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "PlaybackHelpers.h"

namespace enginetest
{
namespace
{

using namespace std::chrono_literals;

// The position in whole seconds; -1 remains if the engine writes none.
int position()
{
    int p = -1;
    vbmp3_getState(&p);
    return p;
}

// Polls until done() holds or a generous time passes (it waits for what the
// engine does, never judges how long it took); true when it held.
template <typename F> bool waitUntil(F done, std::chrono::milliseconds timeout = 30s)
{
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

// The wall-clock time since it was made. A paced output plays no faster than
// the clock, so what is heard is bounded above by it on any machine, however
// slow; below, only by what the engine reports having reached.
struct Stopwatch {
    std::chrono::steady_clock::time_point begin = std::chrono::steady_clock::now();
    double seconds() const
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    }
};
constexpr double Rate = 44100;
// What a paced output may count as heard beyond the clock: the block it takes
// at once (8192 frames) and the clock's granularity.
constexpr double Slack = 8192 / Rate + 0.05;

TEST_F(EngineTest, StateIsStoppedWithoutAnOpenFile)
{
    int p = -1;
    EXPECT_EQ(vbmp3_getState(&p), 0);
    // The -1 must be overwritten: a position of 0 is reported even with no file open.
    EXPECT_EQ(p, 0);
    ASSERT_TRUE(writeToneWav(path("a.wav"), 440, 1.0));
    TrackInfo info{};
    ASSERT_TRUE(ok(vbmp3_open(path("a.wav").c_str(), &info)));
    EXPECT_EQ(vbmp3_getState(&p), 0);
    vbmp3_play();
    vbmp3_close();
    EXPECT_EQ(vbmp3_getState(&p), 0);
    EXPECT_EQ(p, 0);
    // Transport calls without a file do nothing.
    vbmp3_play();
    vbmp3_pause();
    vbmp3_seek(3);
    EXPECT_EQ(vbmp3_getState(&p), 0);
}

TEST_F(EngineTest, PlayRunsToTheEndAndStopsByItself)
{
    for (const char *name : {"end.wav", "end.mp3"}) {
        const std::string file = path(name);
        ASSERT_TRUE(std::string(name).ends_with(".wav") ? writeToneWav(file, 440, 2.0)
                                                        : writeToneMp3(file, 440, 2.0));
        // What is heard goes on into one WAV for as long as the file stays open.
        const std::string heard = path(std::string(name) + ".heard.wav");
        ASSERT_TRUE(ok(vbmp3_setOutput(("wav:" + heard).c_str())));
        TrackInfo info{};
        ASSERT_TRUE(ok(vbmp3_open(file.c_str(), &info))) << name;
        vbmp3_play();
        EXPECT_TRUE(waitForState(0, 10000)) << name;
        // 2 s at 44 100 Hz, to the frame, for the MP3 too. Whole MP3 frames of 1152 samples cannot
        // add up to 88 200, so the padding must not be counted or heard.
        EXPECT_EQ(vbmp3_getTotalSamples(), 88200) << name;
        EXPECT_EQ(readWav(heard).frames(), 88200) << name;
        // And again from the start: the whole track is heard a second time.
        vbmp3_play();
        EXPECT_TRUE(waitForState(0, 10000)) << name;
        // The second run is appended to the same WAV, which holds 176 400 frames while the file is
        // still open.
        EXPECT_EQ(readWav(heard).frames(), 2 * 88200) << name;
        vbmp3_close();
    }
}

TEST_F(EngineTest, PausedPlaybackHoldsItsPositionAndResumes)
{
    ASSERT_TRUE(writeToneWav(path("p.wav"), 440, 4.0));
    vbmp3_setOutput("null"); // paced in real time
    TrackInfo info{};
    ASSERT_TRUE(ok(vbmp3_open(path("p.wav").c_str(), &info)));
    vbmp3_play();
    ASSERT_TRUE(waitUntil([] { return vbmp3_getPlaySamples() >= Rate; })) << "a second heard";
    // The pause is carried out on the engine's thread: what is heard stops
    // moving soon after, where it was heard, not back at an earlier place.
    const int before = vbmp3_getPlaySamples();
    vbmp3_pause();
    int p = -1;
    EXPECT_EQ(vbmp3_getState(&p), 2);
    int held = -1;
    ASSERT_TRUE(waitUntil([&] {
        const int now = vbmp3_getPlaySamples();
        std::this_thread::sleep_for(200ms);
        return (held = vbmp3_getPlaySamples()) == now;
    })) << "what is heard goes on moving while paused";
    EXPECT_GE(held, before);
    EXPECT_LT(held, 4 * int(Rate)) << "paused, not played to the end";
    // Held however long the pause.
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(vbmp3_getPlaySamples(), held);
    EXPECT_EQ(vbmp3_getState(&p), 2);
    EXPECT_EQ(p, held / int(Rate));

    vbmp3_restart();
    EXPECT_EQ(vbmp3_getState(&p), 1);
    EXPECT_TRUE(waitUntil([&] { return vbmp3_getPlaySamples() > held + Rate / 4; })) << "resumed";
    EXPECT_TRUE(waitForState(0, 30000));
}

TEST_F(EngineTest, SeekLandsWithinASecond)
{
    ASSERT_TRUE(writeToneMp3(path("s.mp3"), 440, 12.0));
    vbmp3_setOutput("null");
    TrackInfo info{};
    ASSERT_TRUE(ok(vbmp3_open(path("s.mp3").c_str(), &info)));
    vbmp3_play();
    ASSERT_TRUE(waitUntil([] { return vbmp3_getPlaySamples() > 0; }));
    for (int target : {8, 2, 10}) {
        // The first place shown away from the old one is the new one.
        const int from = position();
        vbmp3_seek(target);
        int shown = from;
        ASSERT_TRUE(waitUntil([&] { return std::abs((shown = position()) - from) > 1; }))
            << "seek to " << target;
        EXPECT_NEAR(shown, target, 1) << "seek to " << target;
        EXPECT_EQ(vbmp3_getState(nullptr), 1);
    }
    // A seek while paused is shown at once and played from on resume.
    vbmp3_pause();
    vbmp3_seek(4);
    EXPECT_EQ(position(), 4);
    vbmp3_restart();
    // Until the resume is carried out the place before the pause may show;
    // the first one away from it is the place sought.
    int shown = 10;
    ASSERT_TRUE(waitUntil([&] { return std::abs((shown = position()) - 10) > 1; }));
    EXPECT_NEAR(shown, 4, 1);
}

TEST_F(EngineTest, StopReturnsToTheStart)
{
    ASSERT_TRUE(writeToneWav(path("st.wav"), 440, 5.0));
    vbmp3_setOutput("null");
    TrackInfo info{};
    ASSERT_TRUE(ok(vbmp3_open(path("st.wav").c_str(), &info)));
    vbmp3_play();
    ASSERT_TRUE(waitUntil([] { return vbmp3_getPlaySamples() >= Rate; }));
    vbmp3_stop();
    int p = -1;
    EXPECT_EQ(vbmp3_getState(&p), 0);
    EXPECT_EQ(p, 0);
    const int stoppedAt = int(Rate);
    const Stopwatch sincePlay;
    vbmp3_play();
    EXPECT_EQ(vbmp3_getState(&p), 1);
    // Until the play is carried out the place before the stop may show; then
    // it plays from the start.
    int heard = stoppedAt;
    ASSERT_TRUE(waitUntil([&] { return (heard = vbmp3_getPlaySamples()) < stoppedAt; }))
        << "played on from where it stopped";
    EXPECT_LE(heard, (sincePlay.seconds() + Slack) * Rate) << "played from the start again";
}

TEST_F(EngineTest, PositionIsInTrackTimeAtDoubleSpeed)
{
    ASSERT_TRUE(writeToneWav(path("fast.wav"), 440, 10.0));
    // What is heard is written out as fast as it comes: at x2 the output takes
    // half the track's frames, while the position counts the track's own.
    const std::string heard = path("fast.heard.wav");
    ASSERT_TRUE(ok(vbmp3_setOutput(("wav:" + heard).c_str())));
    vbmp3_setStepPitch(2, 5);
    TrackInfo info{};
    ASSERT_TRUE(ok(vbmp3_open(path("fast.wav").c_str(), &info)));
    vbmp3_play();
    int most = 0;
    ASSERT_TRUE(waitUntil([&] {
        most = std::max(most, vbmp3_getPlaySamples());
        return vbmp3_getState(nullptr) == 0;
    }));
    const long frames = long(readWav(heard).frames());
    EXPECT_NEAR(frames, 10.0 * Rate / 2, 0.1 * Rate) << "x2 plays the track in half its time";
    EXPECT_LE(most, 10 * int(Rate));
    EXPECT_GT(most, frames) << "the position counted the output's frames, not the track's";
    // Paced, the position runs at twice the clock, never faster.
    vbmp3_setOutput("null");
    ASSERT_TRUE(ok(vbmp3_open(path("fast.wav").c_str(), &info)));
    const Stopwatch sincePlay;
    vbmp3_play();
    ASSERT_TRUE(waitUntil([] { return vbmp3_getPlaySamples() >= 3 * Rate; }));
    EXPECT_GE(sincePlay.seconds() + Slack, 1.5) << "3 s of the track heard in less than 1.5 s at x2";
}

TEST_F(EngineTest, CallsFromAnotherThreadWhilePlayingAreSafe)
{
    ASSERT_TRUE(writeToneMp3(path("busy.mp3"), 440, 3.0));
    ASSERT_TRUE(writeToneWav(path("busy.wav"), 440, 3.0));
    std::atomic<bool> done{false};
    // The display side: polls state and analysis and moves the sliders.
    std::thread display([&] {
        int wave[2][256], spectrum[2][256], p = 0, n = 0;
        while (!done.load()) {
            vbmp3_getState(&p);
            vbmp3_getPlaySamples();
            vbmp3_getWave(wave[0], wave[1]);
            vbmp3_getSpectrum(spectrum[0], spectrum[1]);
            // One band climbs from 0 to 128 while another falls from 0 to -128, so the sliders
            // cross their whole range again and again.
            const int bands[10] = {n % 129, 0, -(n % 129), 0, 0, 0, 0, 0, 0, 0};
            vbmp3_setEqualizer(bands);
            vbmp3_setSoftVolume(n % 101, n % 101);
            vbmp3_reload();
            // Runs from 60 to 200, the limits that setPitch accepts.
            vbmp3_setPitch(60 + n % 141);
            ++n;
        }
    });
    vbmp3_setOutput("null");
    // Six rounds of about 120 ms, WAV and MP3 in turn, so files are closed and opened while the
    // other thread keeps asking for state and analysis.
    for (int round = 0; round < 6; ++round) {
        TrackInfo info{};
        const std::string file = path(round % 2 ? "busy.mp3" : "busy.wav");
        vbmp3_stop();
        vbmp3_close();
        ASSERT_TRUE(ok(vbmp3_open(file.c_str(), &info)));
        vbmp3_play();
        std::this_thread::sleep_for(60ms);
        vbmp3_seek(2);
        vbmp3_pause();
        std::this_thread::sleep_for(20ms);
        vbmp3_restart();
        std::this_thread::sleep_for(40ms);
    }
    vbmp3_setOutput("null-fast");
    TrackInfo info{};
    ASSERT_TRUE(ok(vbmp3_open(path("busy.mp3").c_str(), &info)));
    vbmp3_play();
    EXPECT_TRUE(waitForState(0, 20000));
    // Set only after the track has ended, so the display thread is still polling and moving
    // sliders across the natural end.
    done.store(true);
    display.join();
}

// Two control threads at once (the window and a tray or key handler): every
// call returns, and the engine plays on afterwards.
TEST_F(EngineTest, TransportFromTwoThreadsAtOnceNeverDeadlocks)
{
    ASSERT_TRUE(writeToneMp3(path("two.mp3"), 440, 6.0));
    ASSERT_TRUE(writeToneWav(path("two.wav"), 440, 1.0));
    vbmp3_setOutput("null");
    TrackInfo info{};
    ASSERT_TRUE(ok(vbmp3_open(path("two.mp3").c_str(), &info)));
    vbmp3_play();
    std::atomic<bool> done{false};
    // Each thread draws its calls from its own generator. The seeds fix the order of calls within
    // a thread, but not how the two interleave.
    const auto hammer = [&](unsigned seed) {
        unsigned n = seed;
        while (!done.load()) {
            n = n * 1103515245u + 12345u;
            // Taken from the higher bits, because the low bits of such a generator repeat after a
            // short cycle.
            switch ((n >> 16) % 6) {
            case 0:
                vbmp3_pause();
                break;
            case 1:
                vbmp3_restart();
                break;
            case 2:
                // Targets from 0 to 7 s on a track of 6 s, so some seeks go to the end or past it.
                vbmp3_seek(static_cast<int>((n >> 8) % 8));
                break;
            case 3:
                vbmp3_stop();
                break;
            case 4:
                vbmp3_play();
                break;
            default:
                vbmp3_getState(nullptr);
                break;
            }
            // About one turn in four rests for less than 2 ms; the others follow at once, which
            // makes calls from both threads overlap.
            if ((n >> 12) % 4 == 0)
                std::this_thread::sleep_for(std::chrono::microseconds((n >> 4) % 2000));
        }
    };
    std::thread a(hammer, 1u), b(hammer, 2u);
    std::this_thread::sleep_for(800ms);
    done.store(true);
    // A deadlock would show here, as a join that never returns.
    a.join();
    b.join();
    vbmp3_stop();
    vbmp3_close();
    vbmp3_setOutput("null-fast");
    ASSERT_TRUE(ok(vbmp3_open(path("two.wav").c_str(), &info)));
    vbmp3_play();
    EXPECT_TRUE(waitForState(0, 10000));
}

// Without a sound device (as here) the default output falls back to a paced
// null output; with one it plays. Either way the position moves in real time
// and the track ends by itself. The file is silent, so a machine with speakers
// hears nothing.
TEST_F(EngineTest, DefaultOutputPlaysInRealTimeWithOrWithoutADevice)
{
    ASSERT_TRUE(writeWav(path("quiet.wav"), std::vector<float>(44100 * 3 / 2 * 2, 0.0f), 44100, 2));
    ASSERT_TRUE(ok(vbmp3_setOutput("default")));
    TrackInfo info{};
    ASSERT_TRUE(ok(vbmp3_open(path("quiet.wav").c_str(), &info)));
    const Stopwatch sincePlay;
    vbmp3_play();
    ASSERT_TRUE(waitUntil([] { return vbmp3_getPlaySamples() >= Rate / 5; })) << "the position moves";
    EXPECT_EQ(vbmp3_getState(nullptr), 1);
    // A device may take a buffer or two ahead of the clock.
    EXPECT_LE(vbmp3_getPlaySamples(), (sincePlay.seconds() + 0.5) * Rate) << "faster than real time";
    EXPECT_TRUE(waitForState(0, 30000));
    EXPECT_GE(sincePlay.seconds() + 0.5, 1.5) << "the track of 1.5 s ended before its time";
}

TEST_F(EngineTest, SettingsOutsideTheirRangeAreRefused)
{
    // 59 and 201 lie just outside the range, and 60 below is its lowest accepted value.
    EXPECT_FALSE(ok(vbmp3_setPitch(59)));
    EXPECT_FALSE(ok(vbmp3_setPitch(201)));
    EXPECT_FALSE(ok(vbmp3_setStepPitch(4, 5)));
    EXPECT_FALSE(ok(vbmp3_setOutput("speakers")));
    EXPECT_TRUE(ok(vbmp3_setPitch(60)));
    EXPECT_TRUE(ok(vbmp3_setStepPitch(3, 5)));
    EXPECT_NE(vbmp3_getVersion(), 0);
}

} // namespace
} // namespace enginetest
