// The ring in front of a device that holds much (a long latency, large
// periods) is kept at least twice as full, so it never runs dry between two
// of the device's requests.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "Analyzer.h"
#include "EndlessSilence.h"
#include "NullOutput.h"
#include "Parameters.h"
#include "Playback.h"

namespace enginetest
{
namespace
{

// A paced output that says its device holds deviceFrames.
class DeepDevice : public engine::NullOutput
{
  public:
    explicit DeepDevice(long deviceFrames) : NullOutput(true), deviceFrames(deviceFrames) {}
    long deviceBufferFrames() const override { return deviceFrames; }

  private:
    long deviceFrames;
};

TEST(DeviceBuffer, TheRingHoldsTwiceWhatTheDeviceHolds)
{
    struct Case {
        long deviceFrames;
        long atLeast;
        long atMost;
    };
    // 0.12 s ahead by default (5 292 frames); a device of 7 000 frames asks
    // for 14 000; the ring's own size (16 384) bounds it.
    const Case cases[] = {{0, 4000, 7500}, {7000, 13000, 16000}, {20000, 15000, 17500}};
    for (const Case &c : cases) {
        std::atomic<int64_t> decoded{0};
        engine::Parameters params;
        engine::Analyzer analyzer;
        std::string error;
        auto device = std::make_unique<DeepDevice>(c.deviceFrames);
        auto playback = engine::Playback::start(std::make_unique<EndlessSilence>(decoded), std::move(device),
                                                params, analyzer, &error);
        ASSERT_TRUE(playback) << error;
        playback->play();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        // The fill swings between refills: its high mark over a while. The
        // ring itself is looked at: the decoder is read further ahead, in
        // bursts, before the stages.
        int64_t ahead = 0;
        for (int i = 0; i < 40; ++i) {
            ahead = std::max<int64_t>(ahead, playback->framesReady());
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_GE(ahead, c.atLeast) << "device of " << c.deviceFrames;
        EXPECT_LE(ahead, c.atMost) << "device of " << c.deviceFrames;
    }
}

} // namespace
} // namespace enginetest
