// The render thread and an output thread wake each other only when there is
// work: a pull wakes the waiting producer only once the ring has drained to
// the fill the producer asked for, so the producer wakes once per refill, not
// once per pull, and still keeps the ring filled.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "Analyzer.h"
#include "EndlessSilence.h"
#include "NullOutput.h"
#include "Output.h"
#include "Parameters.h"
#include "Playback.h"

namespace enginetest
{
namespace
{

// A real-time output thread pumped by the test: each pump pulls and reports
// the pull, as the null output's thread does.
class PumpedOutput : public engine::Output
{
  public:
    bool open(int, int channels, engine::FrameSource *s, std::string *) override
    {
        source = s;
        buffer.resize(size_t(8192) * channels);
        return true;
    }
    void start() override {}
    void stop() override {}
    int64_t heardFrames() const override { return heard.load(); }
    bool realTime() const override { return true; }
    bool wakesProducer() const override { return true; }

    long pump(long frames)
    {
        const long got = source->pull(buffer.data(), frames);
        heard += got;
        source->framesTaken();
        return got;
    }

  private:
    engine::FrameSource *source = nullptr;
    std::vector<float> buffer;
    std::atomic<int64_t> heard{0};
};

bool settle(const std::atomic<int64_t> &decoded)
{
    // The producer has filled the ring when nothing more is decoded for a while.
    int64_t last = -1;
    for (int i = 0; i < 200; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const int64_t now = decoded.load();
        if (now == last)
            return true;
        last = now;
    }
    return false;
}

TEST(RingWake, APullWakesTheProducerOnlyWhenARefillIsDue)
{
    std::atomic<int64_t> decoded{0};
    engine::Parameters params;
    engine::Analyzer analyzer;
    std::string error;
    auto pumped = std::make_unique<PumpedOutput>();
    PumpedOutput *output = pumped.get();
    auto playback = engine::Playback::start(std::make_unique<EndlessSilence>(decoded), std::move(pumped),
                                            params, analyzer, &error);
    ASSERT_TRUE(playback) << error;
    playback->play();
    ASSERT_TRUE(settle(decoded));
    const int64_t wakeupsBefore = playback->producerWakeups();

    // Small pulls, a device period's worth each, with time for the producer
    // to run between them: 10 s of sound in 441-frame steps.
    const long step = 441;
    const int pulls = 1000;
    long taken = 0;
    for (int i = 0; i < pulls; ++i) {
        // A busy machine may hold the producer back: the pull waits until the
        // frames are in the ring (the decoder itself is read further ahead).
        for (int wait = 0; wait < 1000 && playback->framesReady() < step; ++wait)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        taken += output->pump(step);
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    ASSERT_TRUE(settle(decoded));
    const int64_t wakeups = playback->producerWakeups() - wakeupsBefore;

    // Every frame was there when pulled: the producer kept up.
    EXPECT_EQ(taken, step * pulls);
    // The producer waits for about 60 ms of room (2 646 frames), six pulls:
    // far fewer wake-ups than pulls, and at least one per refill.
    EXPECT_LE(wakeups, pulls / 4);
    EXPECT_GE(wakeups, step * pulls / 5292);
    playback->stop();
}

TEST(RingWake, ThePacedNullOutputWakesOncePerLongPeriodAndItsPositionMovesWithTheClock)
{
    std::atomic<int64_t> decoded{0};
    engine::Parameters params;
    engine::Analyzer analyzer;
    std::string error;
    auto paced = std::make_unique<engine::NullOutput>(true);
    engine::NullOutput *output = paced.get();
    auto playback = engine::Playback::start(std::make_unique<EndlessSilence>(decoded), std::move(paced),
                                            params, analyzer, &error);
    ASSERT_TRUE(playback) << error;
    playback->play();
    // Until the output has begun taking frames.
    for (int i = 0; i < 200 && output->heardFrames() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_GT(output->heardFrames(), 0);

    using Clock = std::chrono::steady_clock;
    const int64_t outputWakeupsBefore = output->wakeups();
    const int64_t producerWakeupsBefore = playback->producerWakeups();
    const Clock::time_point begin = Clock::now();
    const int64_t heardBefore = output->heardFrames();
    // Read as the monitor reads it, every 15 ms for 2 s: it never steps back
    // and never jumps by a period's worth, whatever the period.
    Clock::time_point last = begin;
    int64_t lastHeard = heardBefore;
    int64_t largestExcess = 0; // frames beyond what the clock moved on, at worst
    while (Clock::now() - begin < std::chrono::seconds(2)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
        const Clock::time_point now = Clock::now();
        const int64_t heard = output->heardFrames();
        ASSERT_GE(heard, lastHeard);
        const int64_t clockFrames =
            std::chrono::duration_cast<std::chrono::microseconds>(now - last).count() * 44100 / 1000000;
        largestExcess = std::max(largestExcess, heard - lastHeard - clockFrames);
        last = now;
        lastHeard = heard;
    }
    const double seconds = std::chrono::duration<double>(last - begin).count();
    const int64_t outputWakeups = output->wakeups() - outputWakeupsBefore;
    const int64_t producerWakeups = playback->producerWakeups() - producerWakeupsBefore;

    // The position moved on as the clock did (a busy machine may hold the
    // producer back a little), in steps of about the reading interval: at
    // most 20 ms beyond the clock at any reading (a position that moved only
    // when a period is taken would step by a whole period).
    const double heardSeconds = static_cast<double>(lastHeard - heardBefore) / 44100;
    EXPECT_NEAR(heardSeconds, seconds, 0.15 * seconds);
    EXPECT_LE(largestExcess, 44100 / 50);
    // A period of about 93 ms: some 21 wake-ups of the output in 2 s, and the
    // producer wakes once per period's pull, not more.
    EXPECT_LE(outputWakeups, 32);
    EXPECT_GE(outputWakeups, 10);
    EXPECT_LE(producerWakeups, 32);
    playback->stop();
}

} // namespace
} // namespace enginetest
