// What the device output counts as heard comes from the device's own clock:
// each period's DAC time placed against the stream time now, the silence padded
// after an empty ring moving the clock on without adding frames. A track whose
// ring ran dry is heard to its last frame, when the device plays it, and not
// before.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "Analyzer.h"
#include "Decoder.h"
#include "Parameters.h"
#include "Playback.h"
#include "PortAudioOutput.h"
#include "ToneFiles.h"

// After the engine's headers: Qt's emit keyword would rename a member there.
#include <QTemporaryDir>

namespace enginetest
{
namespace
{

constexpr int kRate = 44100;

// A ring of a fixed number of frames, then nothing.
class FiniteSource : public engine::FrameSource
{
  public:
    explicit FiniteSource(long frames) : left(frames) {}
    long pull(float *out, long frames) override
    {
        const long got = std::min(frames, left);
        std::fill(out, out + got * 2, 0.25f);
        left -= got;
        return got;
    }
    void waitForFrames(std::chrono::milliseconds) override {}
    void framesTaken() override {}
    long framesReady() const override { return left; }

  private:
    long left;
};

// The device output without a device: the test plays the host, calling the
// callback's fill and setting the stream's clock.
class FakeDevice : public engine::PortAudioOutput
{
  public:
    FakeDevice(engine::FrameSource *source, double latencySeconds)
    {
        bind(kRate, 2, source, latencySeconds);
        setRunning(true);
    }
    // One period handed to the device at stream time 'at', reaching the DAC
    // 'delay' later (0: the host does not say).
    long period(long frames, double at, double delay)
    {
        std::vector<float> buffer(static_cast<size_t>(frames) * 2, 1.0f);
        const long got =
            fill(buffer.data(), static_cast<unsigned long>(frames), delay > 0 ? at + delay : at, at);
        for (long i = got * 2; i < frames * 2; ++i)
            EXPECT_EQ(buffer[static_cast<size_t>(i)], 0.0f) << "the padding is silence";
        return got;
    }
    void stopped() { setRunning(false); }
    double now = 0;

  protected:
    double streamTime() const override { return now; }
};

double framesToSeconds(double frames)
{
    return frames / kRate;
}

TEST(DeviceClock, HeardFollowsTheDacTimeOfEachPeriod)
{
    // Three periods of 512 frames, handed on 512 frames apart, each heard 0.1 s
    // after it was handed on.
    FiniteSource source(100000);
    FakeDevice device(&source, 0.1);
    const double period = framesToSeconds(512);
    for (int k = 0; k < 3; ++k)
        device.period(512, 10.0 + k * period, 0.1);
    struct Case {
        double at;
        int64_t heard;
    };
    const Case cases[] = {
        {10.0, 0},                                    // handed on, nothing at the DAC yet
        {10.1, 0},                                    // the first frame reaches it
        {10.1 + framesToSeconds(100.5), 100},         // mid-period
        {10.1 + period + framesToSeconds(10.5), 522}, // into the second period
        {10.1 + 3 * period + 0.5, 1536},              // all heard, no more than was handed on
    };
    for (const Case &c : cases) {
        device.now = c.at;
        EXPECT_EQ(device.heardFrames(), c.heard) << "at " << c.at;
    }
}

TEST(DeviceClock, ATrackThatRanDryIsHeardToItsLastFrameWhenTheDevicePlaysIt)
{
    // 1000 frames in the ring: the second period carries 488 and 24 frames
    // of silence, the later ones silence only. This is where a count of
    // frames pulled less a latency never reached the end.
    FiniteSource source(1000);
    FakeDevice device(&source, 0.05);
    const double period = framesToSeconds(512);
    EXPECT_EQ(device.period(512, 0.0, 0.05), 512);
    EXPECT_EQ(device.period(512, period, 0.05), 488);
    for (int k = 2; k < 12; ++k)
        EXPECT_EQ(device.period(512, k * period, 0.05), 0);
    device.now = 0.05 + period + framesToSeconds(487.5);
    EXPECT_EQ(device.heardFrames(), 999) << "not before the last frame plays";
    device.now = 0.05 + period + framesToSeconds(488.5);
    EXPECT_EQ(device.heardFrames(), 1000) << "the last frame, when it plays";
    device.now = 0.05 + 11 * period;
    EXPECT_EQ(device.heardFrames(), 1000) << "the silence after it adds none";
}

TEST(DeviceClock, AHostThatGivesNoDelayIsHeardAfterTheStreamLatency)
{
    // ALSA over a sound server reports the DAC time as now: the stream's
    // latency stands in for the delay.
    FiniteSource source(100000);
    FakeDevice device(&source, 0.04);
    device.period(1024, 5.0, 0);
    device.now = 5.0 + 0.039;
    EXPECT_EQ(device.heardFrames(), 0);
    device.now = 5.0 + 0.04 + framesToSeconds(300.5);
    EXPECT_EQ(device.heardFrames(), 300);
}

TEST(DeviceClock, NeverStepsBackAndCountsAllOnceStopped)
{
    FiniteSource source(100000);
    FakeDevice device(&source, 0.1);
    // Far more periods than the history keeps: the newest still decide.
    const double period = framesToSeconds(256);
    for (int k = 0; k < 200; ++k)
        device.period(256, k * period, 0.1);
    device.now = 0.1 + 150 * period;
    const int64_t heard = device.heardFrames();
    EXPECT_EQ(heard, 150 * 256);
    device.now = 0.0; // a clock read that lags (a restart races the reader)
    EXPECT_EQ(device.heardFrames(), heard);
    // A stopped stream has played all it was given.
    device.stopped();
    EXPECT_EQ(device.heardFrames(), 200 * 256);
}

// A device whose host thread calls the callback every 10 ms of the steady
// clock with no delay reported, as ALSA over a sound server does.
class ThreadDevice : public engine::PortAudioOutput
{
  public:
    ~ThreadDevice() override { stop(); }
    bool open(int sampleRate, int channels, engine::FrameSource *source, std::string *) override
    {
        bind(sampleRate, channels, source, 0.03);
        rate = sampleRate;
        return true;
    }
    void start() override
    {
        if (thread.joinable())
            return;
        setRunning(true);
        running = true;
        thread = std::thread([this] {
            const long frames = rate / 100;
            std::vector<float> buffer(static_cast<size_t>(frames) * 2);
            auto next = std::chrono::steady_clock::now();
            while (running.load()) {
                fill(buffer.data(), static_cast<unsigned long>(frames), 0.0, streamTime());
                next += std::chrono::milliseconds(10);
                std::this_thread::sleep_until(next);
            }
        });
    }
    void stop() override
    {
        running = false;
        if (thread.joinable())
            thread.join();
        setRunning(false);
    }

  protected:
    double streamTime() const override
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }

  private:
    std::atomic<bool> running{false};
    std::thread thread;
    int rate = 0;
};

// A second of silence as a WAV file in a folder that lasts the test run.
std::string writeSilence()
{
    static QTemporaryDir dir;
    const std::string file = dir.filePath("silence.wav").toStdString();
    writeToneWav(file, 440, 1.0, kRate, 2, WavFormat::Pcm16, 0.0);
    return file;
}

TEST(DeviceClock, ATrackEndsOnADeviceThatPadsWithSilence)
{
    QTemporaryDir dir;
    const std::string file = dir.filePath("tone.wav").toStdString();
    ASSERT_TRUE(writeToneWav(file, 440, 0.6));
    std::string error;
    auto decoder = engine::openDecoder(file, &error);
    ASSERT_TRUE(decoder) << error;
    const int64_t total = decoder->info().totalFrames;
    engine::Parameters params;
    engine::Analyzer analyzer;
    auto playback = engine::Playback::start(std::move(decoder), std::make_unique<ThreadDevice>(), params,
                                            analyzer, &error);
    ASSERT_TRUE(playback) << error;
    playback->play();
    // The end is an event of its own: the state turns 0 by itself (a hang
    // is caught by the test's time limit).
    while (playback->state() != engine::Playback::Stopped) {
        EXPECT_LE(playback->heardTrackFrame(), total) << "the position never runs past the length";
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_GE(playback->heardIndex(), total) << "every frame was heard when the state turned";
    EXPECT_EQ(playback->underruns(), 0) << "the ring was full before the device began";
}

// Silence that stops coming for a while once, as a slow disk would.
class StallingSilence : public engine::Decoder
{
  public:
    StallingSilence()
    {
        stream.channels = 2;
        stream.sampleRate = kRate;
        stream.totalFrames = kRate * 3;
    }
    const engine::StreamInfo &info() const override { return stream; }
    long read(float *interleaved, long maxFrames) override
    {
        const long n = static_cast<long>(std::min<int64_t>(maxFrames, stream.totalFrames - at));
        if (at < kRate && at + n >= kRate)
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        std::fill(interleaved, interleaved + n * 2, 0.0f);
        at += n;
        return n;
    }
    bool seek(int64_t frame) override
    {
        at = frame;
        return true;
    }

  private:
    engine::StreamInfo stream;
    int64_t at = 0;
};

TEST(DeviceClock, ARingThatRunsDryMidTrackIsCountedAsAnUnderrunAndTheEndIsNot)
{
    struct Case {
        bool stall;
        bool counted;
    };
    for (const Case c : {Case{false, false}, Case{true, true}}) {
        engine::Parameters params;
        engine::Analyzer analyzer;
        std::string error;
        std::unique_ptr<engine::Decoder> decoder;
        if (c.stall)
            decoder = std::make_unique<StallingSilence>();
        else
            decoder = engine::openDecoder(writeSilence(), &error);
        ASSERT_TRUE(decoder) << error;
        auto playback = engine::Playback::start(std::move(decoder), std::make_unique<ThreadDevice>(), params,
                                                analyzer, &error);
        ASSERT_TRUE(playback) << error;
        playback->play();
        while (playback->state() != engine::Playback::Stopped)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (c.counted)
            EXPECT_GT(playback->underruns(), 0) << "the stall left the device without frames";
        else
            EXPECT_EQ(playback->underruns(), 0) << "the silence after the end is no underrun";
    }
}

} // namespace
} // namespace enginetest
