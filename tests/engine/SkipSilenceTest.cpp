// Playing from the start with the leading silence skipped: what is heard
// begins at the first sound, and the position is the track's own time.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "PlaybackHelpers.h"

namespace enginetest
{
namespace
{

constexpr int kRate = 44100;

// silenceSeconds of digital silence, then a tone.
std::vector<float> silenceThenTone(double silenceSeconds, double toneSeconds)
{
    std::vector<float> samples(static_cast<size_t>(silenceSeconds * kRate) * 2, 0.0f);
    const std::vector<float> tone = toneSamples(440, toneSeconds, kRate, 2, 0.5);
    samples.insert(samples.end(), tone.begin(), tone.end());
    return samples;
}

long firstAudibleFrame(const Sound &s)
{
    for (long f = 0; f < s.frames(); ++f)
        for (int c = 0; c < s.channels; ++c)
            if (std::fabs(s.samples[static_cast<size_t>(f * s.channels + c)]) > 3.2e-4f)
                return f;
    return s.frames();
}

class SkipSilence : public EngineTest
{
  protected:
    void TearDown() override
    {
        vbmp3_setSkipLeadingSilence(0);
        EngineTest::TearDown();
    }
};

TEST_F(SkipSilence, PlayFromTheStartBeginsAtTheFirstSound)
{
    const struct {
        const char *what;
        double silence, tone;
        bool mp3;
        bool skip;
        double heardSeconds; // what the render holds
        double tolerance;
    } Cases[] = {
        {"2 s of silence skipped", 2.0, 1.0, false, true, 1.0, 0.0},
        {"skipping off plays it all", 2.0, 1.0, false, false, 3.0, 0.0},
        {"an MP3's silence skipped", 2.0, 1.0, true, true, 1.0, 0.06},
        {"no silence to skip", 0.0, 1.0, false, true, 1.0, 0.0},
        {"nothing but silence plays as it is", 1.0, 0.0, false, true, 1.0, 0.0},
        {"sound only after 30 s plays from the start", 31.0, 0.5, false, true, 31.5, 0.0},
    };
    for (const auto &c : Cases) {
        SCOPED_TRACE(c.what);
        const std::string in = path(c.mp3 ? "s.mp3" : "s.wav");
        const std::vector<float> samples = silenceThenTone(c.silence, c.tone);
        ASSERT_TRUE(c.mp3 ? writeMp3(in, samples, kRate, 2, 128) : writeWav(in, samples, kRate, 2));
        vbmp3_setSkipLeadingSilence(c.skip ? 1 : 0);
        const Sound out = render(in);
        ASSERT_EQ(out.rate, kRate);
        EXPECT_NEAR(static_cast<double>(out.frames()) / kRate, c.heardSeconds,
                    c.tolerance + 2.0 / kRate); // a sine starts at 0
        if (c.tone > 0 && (c.skip || c.silence == 0) && c.silence < 30) {
            EXPECT_LE(firstAudibleFrame(out), c.mp3 ? 64 : 0) << "the first frame written is sound";
        }
    }
}

TEST_F(SkipSilence, PositionIsTheTracksOwnTimeAndSeeksAreNotSkipped)
{
    const std::string in = path("pos.wav");
    ASSERT_TRUE(writeWav(in, silenceThenTone(2.0, 3.0), kRate, 2));
    vbmp3_setSkipLeadingSilence(1);
    vbmp3_setOutput("null"); // paced, so the position can be read while it plays
    TrackInfo info{};
    ASSERT_TRUE(ok(vbmp3_open(in.c_str(), &info)));
    ASSERT_TRUE(ok(vbmp3_play()));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    int position = -1;
    EXPECT_EQ(vbmp3_getState(&position), 1);
    EXPECT_EQ(position, 2) << "playing starts at 0:02";
    // A seek to the start is a seek: the silence is heard.
    vbmp3_seek(0);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    vbmp3_getState(&position);
    EXPECT_EQ(position, 0);
}

} // namespace
} // namespace enginetest
