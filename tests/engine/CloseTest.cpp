// Closing a track that plays: the output is released at once, not asked to
// play out what it still holds (a device's buffer can hold a second or more),
// so a close and the program's end never wait on the device. A stop, by
// contrast, lets the device play out its last frames.
// The engine's own headers come first: Qt's headers define a word that the
// render thread uses as a name.
#include "engine/Analyzer.h"
#include "engine/Decoder.h"
#include "engine/Output.h"
#include "engine/Parameters.h"
#include "engine/Playback.h"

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

// A device seen from the engine: a thread takes frames as a callback would;
// stop() is the draining stop of a device and is counted.
class DeviceOutput : public engine::Output
{
  public:
    explicit DeviceOutput(std::atomic<int> &drains) : drains(drains) {}
    ~DeviceOutput() override { halt(); }
    bool open(int, int channels, engine::FrameSource *s, std::string *) override
    {
        source = s;
        buffer.assign(size_t(256) * channels, 0.0f);
        return true;
    }
    void start() override
    {
        if (running.exchange(true))
            return;
        thread = std::thread([this] {
            while (running.load()) {
                heard += source->pull(buffer.data(), 256);
                std::this_thread::sleep_for(1ms);
            }
        });
    }
    void stop() override
    {
        if (running.load())
            ++drains;
        halt();
    }
    int64_t heardFrames() const override { return heard.load(); }
    bool realTime() const override { return true; }

  private:
    void halt()
    {
        running = false;
        if (thread.joinable())
            thread.join();
    }
    std::atomic<int> &drains;
    engine::FrameSource *source = nullptr;
    std::vector<float> buffer;
    std::atomic<bool> running{false};
    std::atomic<int64_t> heard{0};
    std::thread thread;
};

TEST_F(EngineTest, ClosingAPlayingTrackReleasesTheOutputWithoutPlayingItOut)
{
    ASSERT_TRUE(writeToneWav(path("close.wav"), 440, 5.0));
    for (bool stopFirst : {false, true}) {
        SCOPED_TRACE(stopFirst ? "stop, then close" : "close while playing");
        std::atomic<int> drains{0};
        engine::Parameters params;
        engine::Analyzer analyzer;
        std::string error;
        auto decoder = engine::openDecoder(path("close.wav"), &error);
        ASSERT_TRUE(decoder) << error;
        auto playback = engine::Playback::start(std::move(decoder), std::make_unique<DeviceOutput>(drains),
                                                params, analyzer, &error);
        ASSERT_TRUE(playback) << error;
        playback->play();
        for (int i = 0; i < 2000 && playback->heardIndex() == 0; ++i)
            std::this_thread::sleep_for(1ms);
        ASSERT_GT(playback->heardIndex(), 0);
        if (stopFirst) {
            playback->stop();
            // The stop's ramp plays, then the device plays out its last frames.
            for (int i = 0; i < 5000 && drains.load() == 0; ++i)
                std::this_thread::sleep_for(1ms);
            EXPECT_EQ(drains.load(), 1);
        }
        const int before = drains.load();
        playback.reset();
        EXPECT_EQ(drains.load(), before) << "the close asked the device to play out its buffer";
    }
}

} // namespace
} // namespace enginetest
