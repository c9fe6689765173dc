// What the sound chain does to a tone, measured on a wav: render.
#include <gtest/gtest.h>

#include <cmath>

#include "Equalizer.h"
#include "PlaybackHelpers.h"

namespace enginetest
{
namespace
{

// An amplitude ratio in decibels, hence the factor 20: a ratio of 2 gives about 6.02 dB, 1 gives
// 0, and a ratio of 0 gives minus infinity.
double db(double ratio)
{
    return 20.0 * std::log10(ratio);
}

// The middle of a render, clear of glides and ramps at either end.
std::vector<float> middle(const Sound &s, int channel = 0)
{
    // Keeps the half between one quarter and three quarters of the frames: of 88 200 frames, 22
    // 050 up to 66 150.
    return s.channel(channel, s.frames() / 4, s.frames() * 3 / 4);
}

TEST_F(EngineTest, FlatEqualizerAndFullVolumePassTheSoundBitForBit)
{
    for (WavFormat format : {WavFormat::Pcm16, WavFormat::Float}) {
        const std::string in = path("unity.wav");
        ASSERT_TRUE(writeToneWav(in, 1000, 1.5, 44100, 2, format, 0.7));
        const Sound source = readWav(in);
        const Sound out = render(in);
        ASSERT_EQ(out.rate, 44100);
        ASSERT_EQ(out.samples.size(), source.samples.size());
        // Exact equality of floats, with no tolerance: any gain, dither or rounding in the neutral
        // chain fails here.
        EXPECT_TRUE(out.samples == source.samples);
    }
}

TEST_F(EngineTest, OneKilohertzBandAtTopRaisesATwelveDecibels)
{
    const std::string in = path("eq.wav");
    ASSERT_TRUE(writeToneWav(in, 1000, 2.0, 44100, 2, WavFormat::Float, 0.1));
    // Index 5 is the 1 kHz band, the one the tone sits in, and 128 is the top of the scale.
    const int bands[10] = {0, 0, 0, 0, 0, 128, 0, 0, 0, 0};
    setBands(bands);
    const Sound out = render(in);
    ASSERT_GT(out.frames(), 0);
    // A sine of amplitude 0.1 has an RMS of 0.1 / sqrt(2), about 0.071. Raised by 12 dB its peak
    // is near 0.4, so full scale stays well away and only the band's own gain is measured.
    EXPECT_NEAR(db(rms(middle(out)) / (0.1 / std::sqrt(2.0))), 12.0, 0.5);
    // And -128 lowers it as much.
    const int cut[10] = {0, 0, 0, 0, 0, -128, 0, 0, 0, 0};
    setBands(cut);
    const Sound lowered = render(in);
    EXPECT_NEAR(db(rms(middle(lowered)) / (0.1 / std::sqrt(2.0))), -12.0, 0.5);
}

TEST_F(EngineTest, BoostedBandsNeverClip)
{
    const std::string in = path("loud.wav");
    ASSERT_TRUE(writeToneWav(in, 1000, 1.0, 44100, 2, WavFormat::Float, 0.9));
    const int bands[10] = {128, 128, 128, 128, 128, 128, 128, 128, 128, 128};
    setBands(bands);
    // A boost of 12 dB is a factor of about 4 and would take the 0.9 tone to roughly 3.6, far over
    // full scale, so something in the chain has to hold the peak.
    const Sound out = render(in);
    ASSERT_GT(out.frames(), 0);
    EXPECT_LE(peak(out.channel(0)), 1.0);
    EXPECT_GT(peak(out.channel(0)), 0.9); // limited, not turned down
}

TEST_F(EngineTest, VolumeZeroIsSilentAndStepsRiseEvenly)
{
    const std::string in = path("vol.wav");
    ASSERT_TRUE(writeToneWav(in, 1000, 1.0, 44100, 2, WavFormat::Float, 0.5));
    setSoftVolume(0);
    const Sound silent = render(in);
    ASSERT_GT(silent.frames(), 0);
    // Looks at the samples of both channels and asks for exact zero, not merely a very low level.
    EXPECT_EQ(peak(silent.samples), 0.0);

    // Lower than any measured level, so the first step passes the comparison whatever its
    // loudness.
    double previous = -1000;
    for (int v : {25, 50, 75, 100}) {
        setSoftVolume(v);
        const double level = db(rms(middle(render(in))));
        EXPECT_GT(level, previous + 2.0) << "volume " << v;
        previous = level;
    }
    // The loop leaves the level of volume 100 in previous. It must be that of the source, about
    // -9.03 dB for an amplitude of 0.5.
    EXPECT_NEAR(previous, db(0.5 / std::sqrt(2.0)), 0.01);
}

TEST_F(EngineTest, VolumeAndBandsWaitForReloadAndStayAcrossOpens)
{
    const std::string in = path("staged.wav");
    ASSERT_TRUE(writeToneWav(in, 1000, 1.0, 44100, 2, WavFormat::Float, 0.5));
    const Sound source = readWav(in);
    // The raw calls are used here because the fixture's setBands and setSoftVolume commit at once
    // with a reload, which would hide the staging under test.
    vbmp3_setSoftVolume(0, 0);
    const int bands[10] = {0, 0, 0, 0, 0, 128, 0, 0, 0, 0};
    vbmp3_setEqualizer(bands);
    EXPECT_TRUE(render(in).samples == source.samples); // not committed yet
    vbmp3_reload();
    // Each render opens and closes the file anew, so the second pass shows that committed settings
    // outlive an open.
    for (int open = 0; open < 2; ++open) {
        const Sound out = render(in);
        ASSERT_GT(out.frames(), 0);
        EXPECT_EQ(peak(out.samples), 0.0) << "open " << open;
    }
}

TEST_F(EngineTest, DoublePitchDoublesTheFrequencyAndKeepsTheLength)
{
    const std::string in = path("pitch.wav");
    ASSERT_TRUE(writeToneWav(in, 1000, 3.0));
    vbmp3_setPitch(200);
    const Sound out = render(in);
    ASSERT_GT(out.frames(), 0);
    EXPECT_NEAR(zeroCrossingHz(middle(out), out.rate), 2000.0, 40.0);
    // 132 300 frames, give or take 5 percent (6 615): the pitch change must not shorten the track
    // to half.
    EXPECT_NEAR(out.frames(), 3.0 * 44100, 0.05 * 3.0 * 44100);
}

TEST_F(EngineTest, DoubleSpeedHalvesTheLengthAndKeepsTheFrequency)
{
    const std::string in = path("speed.wav");
    ASSERT_TRUE(writeToneWav(in, 1000, 4.0));
    vbmp3_setStepPitch(2, 5);
    const Sound out = render(in);
    ASSERT_GT(out.frames(), 0);
    EXPECT_NEAR(zeroCrossingHz(middle(out), out.rate), 1000.0, 20.0);
    // Four seconds come out as about two: 88 200 frames, give or take 4 410.
    EXPECT_NEAR(out.frames(), 2.0 * 44100, 0.05 * 2.0 * 44100);
}

TEST_F(EngineTest, FadesShapeTheStartAndTheEnd)
{
    const std::string in = path("fade.wav");
    ASSERT_TRUE(writeToneWav(in, 1000, 8.0, 44100, 1, WavFormat::Float, 0.5));
    vbmp3_setFadeIn(1);
    vbmp3_setFadeOut(1);
    const Sound out = render(in);
    ASSERT_EQ(out.frames(), 8 * 44100);
    // The fourth second lies clear of both one-second fades and serves as the reference level for
    // the checks below.
    const double full = rms(out.channel(0, 3 * 44100, 4 * 44100));
    EXPECT_NEAR(full, 0.5 / std::sqrt(2.0), 0.001);
    EXPECT_LT(rms(out.channel(0, 0, 4410)), full * 0.05);          // first 0.1 s: nearly silent
    EXPECT_LT(rms(out.channel(0, 8 * 44100 - 4410)), full * 0.05); // last 0.1 s as well
    EXPECT_GT(rms(out.channel(0, 44100, 44100 + 4410)), full * 0.3);
}

// A band moved while the sound plays glides there; the glide's steps must stay
// too small to hear: a staircase of 1.5 dB steps every 64 frames is a zipper.
// A pure tone's samples follow x[n+1] + x[n-1] = 2cos(w) x[n]; what is left
// over is the size of each step.
TEST(DspEqualizer, MovingABandNeverStepsTheLevel)
{
    constexpr int kRate = 44100;
    engine::Equalizer eq;
    eq.configure(kRate, 1);
    std::vector<float> sound = toneSamples(1000, 2.0, kRate, 1, 0.03);
    const std::vector<std::pair<long, int>> moves = {{10000, 128}, {40000, -128}, {70000, 64}};
    size_t next = 0;
    // Moves are applied only between blocks of 512 frames, so the one due at 10 000 takes effect
    // at 10 240 and the one due at 40 000 at 40 448. The levels are measured from 30 000 and 60
    // 000 on, more than 0.4 s later, when the glide has ended.
    for (long at = 0; at < static_cast<long>(sound.size()); at += 512) {
        if (next < moves.size() && at >= moves[next].first) {
            std::array<int, engine::Equalizer::kBands> bands{};
            bands[5] = moves[next++].second; // 1 kHz
            eq.setBands(bands);
        }
        // The sound is mono, so samples and frames count alike. 88 200 is no multiple of 512: the
        // last block has only 136 frames.
        eq.process(sound.data() + at, std::min<long>(512, static_cast<long>(sound.size()) - at));
    }
    // Each move took effect.
    EXPECT_NEAR(db(rms({sound.begin() + 30000, sound.begin() + 39000}) / (0.03 / std::sqrt(2.0))), 12.0, 0.3);
    EXPECT_NEAR(db(rms({sound.begin() + 60000, sound.begin() + 69000}) / (0.03 / std::sqrt(2.0))), -12.0,
                0.3);
    // With this k, the second difference plus k times x[n] equals x[n+1] + x[n-1] - 2cos(w) x[n],
    // which is zero for a steady tone.
    const double k = 2.0 - 2.0 * std::cos(2.0 * M_PI * 1000 / kRate);
    double worst = 0;
    for (size_t i = 1; i + 1 < sound.size(); ++i)
        worst = std::max(worst, std::fabs(sound[i + 1] - 2.0 * sound[i] + sound[i - 1] + k * sound[i]));
    EXPECT_LT(worst, 0.02 * peak(sound));
}

} // namespace
} // namespace enginetest
