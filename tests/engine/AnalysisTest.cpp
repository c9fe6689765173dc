// Wave and spectrum data: what the effects draw from.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "Analyzer.h"
#include "PlaybackHelpers.h"

namespace enginetest
{
namespace
{

struct Frame {
    int waveL[256], waveR[256], specL[256], specR[256];
};

// Plays the file to its end (null-fast) and takes the data of its last frames.
Frame lastFrames(const std::string &file)
{
    Frame f{};
    TrackInfo info{};
    EXPECT_TRUE(ok(vbmp3_open(file.c_str(), &info)));
    vbmp3_play();
    EXPECT_TRUE(waitForState(0));
    vbmp3_getWave(f.waveL, f.waveR);
    vbmp3_getSpectrum(f.specL, f.specR);
    return f;
}

TEST_F(EngineTest, NothingOpenGivesSilence)
{
    Frame f{};
    std::fill(std::begin(f.waveL), std::end(f.waveL), 7);
    std::fill(std::begin(f.specL), std::end(f.specL), 99);
    vbmp3_getWave(f.waveL, f.waveR);
    vbmp3_getSpectrum(f.specL, f.specR);
    EXPECT_EQ(*std::max_element(std::begin(f.waveL), std::end(f.waveL)), 0);
    EXPECT_LE(*std::max_element(std::begin(f.specL), std::end(f.specL)), 40);
}

TEST_F(EngineTest, SilenceIsAtOrBelowFortyAndAFullScaleToneNearOneHundredTen)
{
    ASSERT_TRUE(writeToneWav(path("quiet.wav"), 1000, 1.0, 44100, 2, WavFormat::Float, 0.0));
    const Frame quiet = lastFrames(path("quiet.wav"));
    EXPECT_LE(*std::max_element(std::begin(quiet.specL), std::end(quiet.specL)), 40);
    EXPECT_LE(*std::max_element(std::begin(quiet.specR), std::end(quiet.specR)), 40);
    EXPECT_EQ(*std::max_element(std::begin(quiet.waveL), std::end(quiet.waveL)), 0);

    ASSERT_TRUE(writeToneWav(path("tone.wav"), 1000, 1.0, 44100, 2, WavFormat::Float, 1.0));
    const Frame tone = lastFrames(path("tone.wav"));
    const int top = *std::max_element(std::begin(tone.specL), std::end(tone.specL));
    EXPECT_GE(top, 105);
    EXPECT_LE(top, 110);
    // One tone lights a narrow part of the width, not all of it.
    const long lit =
        std::count_if(std::begin(tone.specL), std::end(tone.specL), [](int v) { return v > 70; });
    EXPECT_LT(lit, 64);
    const auto [lo, hi] = std::minmax_element(std::begin(tone.waveL), std::end(tone.waveL));
    EXPECT_LE(*lo, -95);
    EXPECT_GE(*hi, 95);
}

TEST_F(EngineTest, MonoGivesBothChannelsTheSameData)
{
    ASSERT_TRUE(writeToneWav(path("mono.wav"), 3000, 1.0, 44100, 1, WavFormat::Float, 0.5));
    const Frame f = lastFrames(path("mono.wav"));
    EXPECT_TRUE(std::equal(std::begin(f.waveL), std::end(f.waveL), std::begin(f.waveR)));
    EXPECT_TRUE(std::equal(std::begin(f.specL), std::end(f.specL), std::begin(f.specR)));
    EXPECT_GT(*std::max_element(std::begin(f.specL), std::end(f.specL)), 90);
}

TEST(AnalyzerTest, BandsSpreadTonesAcrossTheWidth)
{
    // Tones an octave apart from 100 Hz to 12.8 kHz peak at bands that climb
    // steadily across the width, none crowded into one end.
    engine::Analyzer a;
    std::vector<int> peaks;
    for (double hz = 100; hz < 13000; hz *= 2) {
        a.reset(1, 4096);
        const std::vector<float> tone = toneSamples(hz, 0.05, 44100, 1, 1.0);
        a.push(tone.data(), static_cast<long>(tone.size()), 0);
        int l[256], r[256];
        a.spectrum(static_cast<int64_t>(tone.size()), l, r);
        peaks.push_back(static_cast<int>(std::max_element(l, l + 256) - l));
        EXPECT_GE(l[peaks.back()], 103) << hz << " Hz";
    }
    EXPECT_LT(peaks.front(), 64);
    EXPECT_GT(peaks.back(), 192);
    for (size_t i = 1; i < peaks.size(); ++i)
        EXPECT_GT(peaks[i] - peaks[i - 1], 8) << "octave " << i;
}

TEST(AnalyzerTest, AfterAStretchNoOneLookedAtTheTapShowsOnlyWhatItKeptSince)
{
    // Frames rendered while no one looks are not kept. The first look after
    // such a stretch shows silence, never the frames of long before as if
    // they were being heard; the frames rendered after it show once heard.
    engine::Analyzer a;
    a.reset(1, 4096);
    const long n = 1024;
    std::vector<float> tone = toneSamples(1000, 1.0, 44100, 1, 1.0);
    tone.resize(n);
    const auto peak = [&](int64_t heard) {
        int l[256], r[256];
        a.wave(heard, l, r);
        return *std::max_element(l, l + 256);
    };
    a.push(tone.data(), n, 0); // a stream's start is kept
    EXPECT_GT(peak(n), 90);
    for (int64_t at = n; at < 40 * n; at += n) // kept at first, then left out
        a.push(tone.data(), n, at);
    EXPECT_EQ(peak(40 * n), 0);
    a.push(tone.data(), n, 40 * n); // after a look: kept again
    EXPECT_EQ(peak(40 * n), 0) << "frames from before the gap";
    EXPECT_GT(peak(40 * n + 600), 90);
}

} // namespace
} // namespace enginetest
