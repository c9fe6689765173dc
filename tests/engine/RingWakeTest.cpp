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
        // frames are decoded (a block may still be on its way to the ring).
        for (int wait = 0; wait < 1000 && decoded.load() - taken < step + 1024; ++wait)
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

} // namespace
} // namespace enginetest
