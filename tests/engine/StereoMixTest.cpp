// What a listener hears of files with more than two channels, and of a volume
// or band change made while nothing plays.
#include <gtest/gtest.h>

#include <cmath>

#include "PlaybackHelpers.h"

namespace enginetest
{
namespace
{

double db(double x)
{
    return 20.0 * std::log10(std::max(x, 1e-9));
}

struct MixCase {
    const char *name;
    int channels;
    int sounding; // the one channel carrying the tone
    double left;  // its weight heard on the left
    double right;
};

const double kMinus3 = std::sqrt(0.5);

const MixCase kMixes[] = {
    {"surround51_front_left", 6, 0, 1.0, 0.0}, {"surround51_centre", 6, 2, kMinus3, kMinus3},
    {"surround51_lfe", 6, 3, 0.0, 0.0},        {"surround51_back_right", 6, 5, 0.0, kMinus3},
    {"quad_back_left", 4, 2, 1.0, 0.0},        {"quad_back_right", 4, 3, 0.0, 1.0},
};

class StereoMixTest : public EngineTest, public ::testing::WithParamInterface<MixCase>
{
};

TEST_P(StereoMixTest, EachChannelIsHeardWithItsWeight)
{
    const MixCase &c = GetParam();
    const int rate = 44100;
    const std::vector<float> tone = toneSamples(1000, 0.5, rate, 1, 0.5);
    std::vector<float> frames(tone.size() * c.channels, 0.0f);
    for (size_t i = 0; i < tone.size(); ++i)
        frames[i * c.channels + c.sounding] = tone[i];
    const std::string in = path(std::string(c.name) + ".wav");
    ASSERT_TRUE(writeWav(in, frames, rate, c.channels, WavFormat::Float));
    TrackInfo info{};
    const Sound out = render(in, &info);
    ASSERT_GT(out.frames(), 0);
    EXPECT_EQ(info.Channels, 2);
    EXPECT_EQ(out.channels, 2);
    EXPECT_EQ(out.frames(), static_cast<long>(tone.size()));
    const double heard[2] = {rms(out.channel(0)), rms(out.channel(1))};
    const double weights[2] = {c.left, c.right};
    for (int side = 0; side < 2; ++side)
        EXPECT_NEAR(heard[side], rms(tone) * weights[side], 1e-3) << (side ? "right" : "left");
}

INSTANTIATE_TEST_SUITE_P(Layouts, StereoMixTest, ::testing::ValuesIn(kMixes),
                         [](const auto &info) { return std::string(info.param.name); });

// Open, change the volume or the bands while stopped, then play: the first
// frames already sound as the rest of the track does, with no glide.
TEST_F(EngineTest, AChangeMadeWhileStoppedHoldsFromTheFirstFrame)
{
    struct Change {
        const char *name;
        int volume;
        int band;
    };
    const Change changes[] = {{"volume 50", 50, 0}, {"bands -64", 100, -64}};
    const std::string in = path("steady.wav");
    ASSERT_TRUE(writeToneWav(in, 1000, 1.0, 44100, 2, WavFormat::Float, 0.5));
    for (const Change &c : changes) {
        const std::string out = path(std::string("out-") + std::to_string(c.volume) + ".wav");
        ASSERT_TRUE(ok(vbmp3_setOutput(("wav:" + out).c_str())));
        TrackInfo info{};
        ASSERT_TRUE(ok(vbmp3_open(in.c_str(), &info)));
        setSoftVolume(c.volume);
        int bands[10];
        std::fill(std::begin(bands), std::end(bands), c.band);
        setBands(bands);
        vbmp3_play();
        ASSERT_TRUE(waitForState(0));
        vbmp3_close();
        const Sound heard = readWav(out);
        ASSERT_GT(heard.frames(), 20000) << c.name;
        // The first 10 ms against 10 ms a third of a second in.
        const double first = rms(heard.channel(0, 0, 441));
        const double later = rms(heard.channel(0, 14700, 15141));
        EXPECT_NEAR(db(first), db(later), 0.3) << c.name;
        EXPECT_LT(db(later), db(0.5 / std::sqrt(2.0)) - 3.0) << c.name << ": the change was heard at all";
        const int flat[10] = {};
        setBands(flat);
        setSoftVolume(100);
    }
}

} // namespace
} // namespace enginetest
