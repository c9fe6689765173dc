// The engine on the sound path every Linux desktop has: PortAudio -> ALSA ->
// a sound server (a private PulseAudio with a null sink, recorded through its
// monitor). Tracks end on the device as on the null output, the recording
// holds the track whole, a server that goes away ends the track with a
// message, and a server that comes later is used at the next open.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "PlaybackHelpers.h"
#include "SoundServer.h"
#include "ToneFiles.h"
#include "vbmp3.h"

namespace enginetest
{
namespace
{

using Clock = std::chrono::steady_clock;
constexpr int kRate = 44100;
constexpr double kSeconds = 3.0;
// The longest quiet stretch a chirp from 200 Hz holds near its zero crossings
// is a few frames; a dropout is far longer.
constexpr long kHoleFrames = kRate / 1000;

// A rising chirp, 200 Hz to 2 kHz: no stretch of it looks like another, so
// its place in a recording is found without doubt.
std::vector<float> chirp(double seconds, int channels = 2)
{
    const long frames = std::lround(seconds * kRate);
    std::vector<float> out(static_cast<size_t>(frames) * channels);
    const double f0 = 200, f1 = 2000;
    for (long i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double phase = 2 * M_PI * (f0 * t + (f1 - f0) * t * t / (2 * seconds));
        for (int c = 0; c < channels; ++c)
            out[static_cast<size_t>(i * channels + c)] = static_cast<float>(0.5 * std::sin(phase));
    }
    return out;
}

// Where reference begins in recorded: the lag at which a stretch from the
// reference's middle matches best.
long lagOf(const std::vector<float> &recorded, const std::vector<float> &reference)
{
    const long n = 2048;
    const long mid = static_cast<long>(reference.size()) / 2;
    long best = 0;
    double bestDot = -1e300;
    for (long lag = -mid; lag + mid + n <= static_cast<long>(recorded.size()); ++lag) {
        double dot = 0;
        for (long i = 0; i < n; ++i)
            dot += reference[static_cast<size_t>(mid + i)] * recorded[static_cast<size_t>(lag + mid + i)];
        if (dot > bestDot) {
            bestDot = dot;
            best = lag;
        }
    }
    return best;
}

// The smallest correlation of the recording with the reference over each
// tenth of a second of the reference, aligned at lag: every stretch of what
// was rendered is there, in order (a hole, a repeat or a skip breaks it).
double worstBlockCorrelation(const std::vector<float> &recorded, long lag,
                             const std::vector<float> &reference)
{
    double worst = 1;
    const long block = kRate / 10;
    for (long b = 0; b + block <= static_cast<long>(reference.size()); b += block) {
        double xy = 0, xx = 0, yy = 0;
        for (long i = b; i < b + block; ++i) {
            const long r = lag + i;
            const double x = reference[static_cast<size_t>(i)];
            const double y =
                r >= 0 && r < static_cast<long>(recorded.size()) ? recorded[static_cast<size_t>(r)] : 0.0;
            xy += x * y;
            xx += x * x;
            yy += y * y;
        }
        if (xx > 1e-6) // a stretch the reference itself has sound in
            worst = std::min(worst, yy > 0 ? xy / std::sqrt(xx * yy) : 0.0);
    }
    return worst;
}

class DevicePath : public EngineTest
{
  protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        vbmp3_setOutput("default");
    }
};

TEST_F(DevicePath, ATrackEndsOnTheDeviceAtEverySpeedAndPitchAfterASeekAndAPause)
{
    if (rerunOnPrivateSoundServer())
        return;
    SoundServer server;
    ASSERT_TRUE(server.start()) << server.why().toStdString();
    const std::vector<float> source = chirp(kSeconds);
    const std::string file = path("chirp.wav");
    ASSERT_TRUE(writeWav(file, source, kRate, 2));
    struct Case {
        const char *what;
        int speed;
        int pitch;
        int seekTo; // seconds, -1: none
        bool pause; // a pause of a fifth of a second at 1 s
        bool fadeOut;
    };
    const Case cases[] = {
        {"speed 1", 1, 100, -1, false, false},           {"speed 2", 2, 100, -1, false, false},
        {"speed 3", 3, 100, -1, false, false},           {"pitch 60", 1, 60, -1, false, false},
        {"pitch 200", 1, 200, -1, false, false},         {"a seek to 2 s", 1, 100, 2, false, false},
        {"a pause and resume", 1, 100, -1, true, false}, {"fade-out on", 1, 100, -1, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        vbmp3_setStepPitch(c.speed, c.speed == 1 ? 10 : 5);
        vbmp3_setPitch(c.pitch);
        vbmp3_setFadeOut(c.fadeOut);
        TrackInfo info{};
        ASSERT_TRUE(ok(vbmp3_open(file.c_str(), &info))) << lastError();
        const int total = vbmp3_getTotalSamples();
        ASSERT_TRUE(server.startRecording()) << server.why().toStdString();
        const Clock::time_point begin = Clock::now();
        ASSERT_TRUE(ok(vbmp3_play()));
        double pausedSeconds = 0;
        if (c.seekTo >= 0)
            vbmp3_seek(c.seekTo);
        bool paused = false;
        int position = 0;
        int maxPlayed = 0;
        Clock::time_point end;
        // The end is an event: the state turns 0 by itself. A track that never
        // ends is caught by the bound.
        for (;;) {
            const int state = vbmp3_getState(&position);
            const Clock::time_point now = Clock::now();
            if (state == 0) {
                end = now;
                break;
            }
            maxPlayed = std::max(maxPlayed, vbmp3_getPlaySamples());
            ASSERT_LT(now - begin, std::chrono::seconds(30)) << "the track never ended";
            if (c.pause && !paused && vbmp3_getPlaySamples() >= kRate) {
                paused = true;
                ASSERT_TRUE(ok(vbmp3_pause()));
                const Clock::time_point at = Clock::now();
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                ASSERT_TRUE(ok(vbmp3_restart()));
                pausedSeconds = std::chrono::duration<double>(Clock::now() - at).count();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // The rest of the sound reaches the monitor after the device's latency.
        EXPECT_TRUE(server.waitForQuietAfterSound());
        const std::vector<float> recorded = server.stopRecording();
        vbmp3_close();
        EXPECT_LE(maxPlayed, total) << "the position never runs past the length";
        EXPECT_GE(maxPlayed, total - kRate / 5) << "and reached the end";
        const double from = c.seekTo >= 0 ? c.seekTo : 0.0;
        // A pause is not all silence: what the ring and the device hold when
        // it comes still plays out.
        const double expected = (kSeconds - from) / c.speed;
        const double took = std::chrono::duration<double>(end - begin).count();
        // Never early (a device cannot play faster than its clock); how late
        // is measured and shown, not bounded, as a loaded machine may add to it.
        EXPECT_GE(took, expected - 0.05) << "the state turned before the track could have been heard";
        std::printf(
            "device path, %s: state 0 after %.3f s for %.3f s of sound (%.0f ms after; paused %.3f s)\n",
            c.what, took, expected, (took - expected) * 1000, pausedSeconds);
        const Heard heard = heardIn(recorded);
        ASSERT_GE(heard.begin, 0) << "nothing was recorded";
        if (!c.pause && c.seekTo < 0) {
            // What the device should have played: the same settings rendered
            // to a file. The recording holds all of it, in order, with no
            // hole it does not have itself.
            const Sound rendered = render(file);
            vbmp3_setOutput("default");
            ASSERT_GT(rendered.frames(), 0);
            const std::vector<float> reference = rendered.channel(0);
            const long lag = lagOf(recorded, reference);
            EXPECT_GT(worstBlockCorrelation(recorded, lag, reference), 0.99)
                << "the recording holds the rendered samples in order (lag " << lag << ", sound from "
                << heard.begin << " to " << heard.end << " of " << recorded.size() << ")";
            EXPECT_LE(heard.longestHole, heardIn(reference).longestHole + kHoleFrames)
                << "a hole in the recording";
            const Heard inFile = heardIn(reference);
            EXPECT_NEAR(static_cast<double>(heard.end - heard.begin) / kRate,
                        static_cast<double>(inFile.end - inFile.begin) / kRate, 0.03)
                << "the whole track is recorded";
        }
    }
    vbmp3_setFadeOut(0);
}

TEST_F(DevicePath, ASoundServerThatGoesAwayEndsTheTrackWithAMessage)
{
    if (rerunOnPrivateSoundServer())
        return;
    SoundServer server;
    ASSERT_TRUE(server.start()) << server.why().toStdString();
    const std::string file = path("long.wav");
    ASSERT_TRUE(writeToneWav(file, 440, 20));
    ASSERT_TRUE(ok(vbmp3_open(file.c_str(), nullptr))) << lastError();
    ASSERT_TRUE(ok(vbmp3_play()));
    while (vbmp3_getPlaySamples() < kRate / 2)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const Clock::time_point killed = Clock::now();
    server.kill();
    ASSERT_TRUE(waitForState(0)) << "still playing on a device that is gone";
    const double took = std::chrono::duration<double>(Clock::now() - killed).count();
    std::printf("device path: state 0 %.0f ms after the server was killed\n", took * 1000);
    EXPECT_NE(lastError().find("sound output device"), std::string::npos) << lastError();
    // It stays stopped: play does not spin on the lost device.
    vbmp3_play();
    int position = 0;
    EXPECT_EQ(vbmp3_getState(&position), 0);
    vbmp3_close();

    // The server back: the next open plays on it.
    ASSERT_TRUE(server.start()) << server.why().toStdString();
    ASSERT_TRUE(server.startRecording()) << server.why().toStdString();
    ASSERT_TRUE(writeToneWav(file, 440, 1));
    ASSERT_TRUE(ok(vbmp3_open(file.c_str(), nullptr))) << lastError();
    char notice[256];
    EXPECT_FALSE(ok(vbmp3_getOutputNotice(notice, sizeof notice))) << notice;
    ASSERT_TRUE(ok(vbmp3_play()));
    ASSERT_TRUE(waitForState(0));
    EXPECT_TRUE(server.waitForQuietAfterSound());
    const Heard heard = heardIn(server.stopRecording());
    EXPECT_NEAR(static_cast<double>(heard.end - heard.begin) / kRate, 1.0, 0.03) << "the track was heard";
}

TEST_F(DevicePath, ASoundServerStartedAfterThePlayerIsUsedAtTheNextOpen)
{
    if (rerunOnPrivateSoundServer())
        return;
    const std::string file = path("tone.wav");
    ASSERT_TRUE(writeToneWav(file, 440, 1));
    // No server yet: the track plays without sound, and the user is told once.
    ASSERT_TRUE(ok(vbmp3_open(file.c_str(), nullptr))) << lastError();
    char notice[256] = {};
    EXPECT_TRUE(ok(vbmp3_getOutputNotice(notice, sizeof notice)));
    EXPECT_NE(std::string(notice).find("without sound"), std::string::npos) << notice;
    ASSERT_TRUE(ok(vbmp3_play()));
    ASSERT_TRUE(waitForState(0)) << "a track on the stand-in output ends too";
    ASSERT_TRUE(ok(vbmp3_open(file.c_str(), nullptr)));
    EXPECT_FALSE(ok(vbmp3_getOutputNotice(notice, sizeof notice))) << "told once, not at every track";

    SoundServer server;
    ASSERT_TRUE(server.start()) << server.why().toStdString();
    ASSERT_TRUE(server.startRecording()) << server.why().toStdString();
    ASSERT_TRUE(ok(vbmp3_open(file.c_str(), nullptr))) << lastError();
    EXPECT_FALSE(ok(vbmp3_getOutputNotice(notice, sizeof notice))) << notice;
    ASSERT_TRUE(ok(vbmp3_play()));
    ASSERT_TRUE(waitForState(0));
    EXPECT_TRUE(server.waitForQuietAfterSound());
    const Heard heard = heardIn(server.stopRecording());
    ASSERT_GE(heard.begin, 0) << "the server that came later was not used";
    EXPECT_NEAR(static_cast<double>(heard.end - heard.begin) / kRate, 1.0, 0.03);
    EXPECT_LE(heard.longestHole, kHoleFrames);
}

} // namespace
} // namespace enginetest
