// Every rate from 1 Hz to 768 kHz plays: a file at a rate the time stretch
// takes plays at its own rate sample for sample; any other is resampled once
// to 48 kHz (the null and wav: outputs have no rate of their own), keeping
// its length, its tones and their level. Above 768 kHz, the rate's message.
#include <gtest/gtest.h>

#include <cmath>

#include "Output.h"
#include "PlaybackHelpers.h"
#include "ResampledDecoder.h"

namespace enginetest
{
namespace
{

struct RateCase {
    int rate;
    int channels;
};

std::string caseName(const RateCase &c)
{
    return "rate_" + std::to_string(c.rate) + "_ch" + std::to_string(c.channels);
}

std::vector<RateCase> rateCases()
{
    std::vector<RateCase> out;
    for (const int rate : {1, 1000, 7999, 8000, 44100, 192000, 352800, 384000, 768000, 768001})
        for (const int channels : {1, 2, 6})
            out.push_back({rate, channels});
    return out;
}

class SampleRateTest : public EngineTest, public ::testing::WithParamInterface<RateCase>
{
};

TEST_P(SampleRateTest, PlaysForItsLengthWithItsToneOrIsRefusedAboveTheLimit)
{
    const RateCase &c = GetParam();
    // A 1 kHz tone where the rate holds one (half a second of it), else
    // three frames of a slow wave: a 1 Hz file of three frames lasts 3 s.
    const bool holdsTone = c.rate >= 4000;
    const long frames = holdsTone ? c.rate / 2 : 3;
    std::vector<float> samples(static_cast<size_t>(frames) * c.channels);
    for (long i = 0; i < frames; ++i)
        for (int ch = 0; ch < c.channels; ++ch)
            samples[static_cast<size_t>(i) * c.channels + ch] =
                holdsTone ? static_cast<float>(0.5 * std::sin(2.0 * M_PI * 1000.0 * i / c.rate))
                          : (i % 2 ? 0.25f : -0.25f);
    const std::string file = path(caseName(c) + ".wav");
    // Float samples, so the level measured is the resampler's, not a rounding's.
    ASSERT_TRUE(writeWav(file, samples, c.rate, c.channels, WavFormat::Float));

    if (c.rate > 768000) {
        TrackInfo info{};
        EXPECT_FALSE(ok(vbmp3_open(file.c_str(), &info)));
        EXPECT_EQ(lastError(), "The sample rate " + std::to_string(c.rate) + " Hz is not supported.");
        return;
    }
    TrackInfo info{};
    const Sound out = render(file, &info);
    ASSERT_GT(out.rate, 0) << lastError();
    EXPECT_EQ(info.SamplingRate, c.rate) << "the window shows the file's own rate";
    EXPECT_EQ(info.Channels, std::min(c.channels, 2));
    const bool ownRate = c.rate >= 8000 && c.rate <= 192000;
    EXPECT_EQ(out.rate, ownRate ? c.rate : 48000);

    const double sourceSeconds = static_cast<double>(frames) / c.rate;
    const double outSeconds = static_cast<double>(out.frames()) / out.rate;
    EXPECT_NEAR(outSeconds, sourceSeconds, 0.001);
    if (!holdsTone)
        return;
    // Away from the edges, where the filter starts and ends.
    const long from = out.rate / 20, to = out.frames() - out.rate / 20;
    for (int ch = 0; ch < out.channels; ++ch) {
        const std::vector<float> x = out.channel(ch, from, to);
        EXPECT_NEAR(zeroCrossingHz(x, out.rate), 1000.0, 1.0) << "channel " << ch;
        // The down-mix of six channels sums the front pair with the centre
        // and the surround at their weights; the level is checked on mono
        // and stereo files, where every channel keeps its own.
        if (c.channels <= 2) {
            const double levelDb = 20.0 * std::log10(rms(x) / (0.5 / std::sqrt(2.0)));
            EXPECT_NEAR(levelDb, 0.0, 0.1) << "channel " << ch;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Rates, SampleRateTest, ::testing::ValuesIn(rateCases()),
                         [](const auto &info) { return caseName(info.param); });

// The rate a stream plays at, against outputs that take some rates and name
// one of their own (a device as PortAudio describes it).
class RateOutput : public engine::Output
{
  public:
    RateOutput(int takesUpTo, int own) : takesUpTo_(takesUpTo), own_(own) {}
    bool open(int, int, engine::FrameSource *, std::string *) override { return true; }
    void start() override {}
    void stop() override {}
    int64_t heardFrames() const override { return 0; }
    bool realTime() const override { return true; }
    bool takesRate(int rate, int) const override { return rate <= takesUpTo_; }
    int ownRate() const override { return own_; }

  private:
    int takesUpTo_, own_;
};

TEST(PlayRate, IsTheFilesOwnWhereTakenElseTheDevicesElse48k)
{
    const struct {
        int fileRate, takesUpTo, own, expected;
    } cases[] = {
        {44100, 192000, 48000, 44100},                                 // taken: as it is
        {96000, 48000, 48000, 48000},                                  // the device refuses it: its own rate
        {96000, 48000, 44100, 44100},  {384000, 768000, 44100, 44100}, // the time stretch cannot take it
        {384000, 768000, 0, 48000},                                    // no rate of its own
        {7999, 768000, 0, 48000},      {1, 768000, 22050, 22050},
        {96000, 48000, 768000, 48000}, // its own rate is beyond the time stretch
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fileRate);
        const RateOutput output(c.takesUpTo, c.own);
        EXPECT_EQ(engine::ResampledDecoder::playRate(c.fileRate, 2, output), c.expected);
    }
}

// Pitch and speed act after the resampler: a 384 kHz file at speed x2 plays
// in half its time at 48 kHz, its tone where it was.
TEST_F(EngineTest, SpeedActsOnAResampledStream)
{
    const std::string file = path("fast.wav");
    ASSERT_TRUE(writeToneWav(file, 1000, 2.0, 384000, 2, WavFormat::Float));
    ASSERT_TRUE(ok(vbmp3_setStepPitch(2, 5)));
    const Sound out = render(file);
    vbmp3_setStepPitch(1, 10);
    ASSERT_EQ(out.rate, 48000) << lastError();
    EXPECT_NEAR(static_cast<double>(out.frames()) / out.rate, 1.0, 0.05);
    EXPECT_NEAR(zeroCrossingHz(out.channel(0, 4800, out.frames() - 4800), out.rate), 1000.0, 5.0);
}

// A seek in a resampled stream lands where it says, in the file's own time.
TEST_F(EngineTest, SeekInAResampledStreamLandsOnTheSecond)
{
    const std::string file = path("seek.wav");
    ASSERT_TRUE(writeToneWav(file, 1000, 4.0, 352800, 1, WavFormat::Float));
    TrackInfo info{};
    ASSERT_TRUE(ok(vbmp3_open(file.c_str(), &info)));
    EXPECT_EQ(info.TotalSeconds, 4);
    EXPECT_EQ(vbmp3_getTotalSamples(), 4 * 48000);
    vbmp3_play();
    vbmp3_pause();
    ASSERT_TRUE(ok(vbmp3_seek(3)));
    int position = -1;
    vbmp3_getState(&position);
    EXPECT_EQ(position, 3);
    vbmp3_restart();
    EXPECT_TRUE(waitForState(0));
}

} // namespace
} // namespace enginetest
