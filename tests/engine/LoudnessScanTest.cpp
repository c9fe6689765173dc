// The engine's own loudness measurement: what it gives for songs of known
// loudness, album sets gated as one programme, a measurement stopped part
// way, and songs that store no gain levelled by the measured one.
#include <gtest/gtest.h>

#include <sndfile.h>
#include <taglib/flacfile.h>
#include <taglib/xiphcomment.h>

#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "LoudnessSignals.h"
#include "PlaybackHelpers.h"
#include "ReplayGain.h"
#include "TestSupport.h"

namespace enginetest
{
namespace
{

// The signals are written, scaled and metered at this one rate, and always as interleaved stereo,
// so a buffer's frames are its size halved.
constexpr int kRate = 44100;

class LoudnessScan : public EngineTest
{
  protected:
    void TearDown() override
    {
        // The context given to the engine is the address of a table local to the test body, which
        // is gone by now. Clearing it here keeps a later open from asking through a dead pointer.
        vbmp3_setMeasuredGains(nullptr, nullptr);
        EngineTest::TearDown();
    }
    // A 24-bit FLAC of the samples, and the samples as they decode.
    std::vector<float> write(const std::string &file, const std::vector<float> &samples)
    {
        // EXPECT and not ASSERT, since a fatal assertion cannot be used in a function that returns
        // a value. The samples are read back so that references are computed after the 24-bit
        // rounding, on what the file really holds.
        EXPECT_TRUE(writeSndfile(file, samples, kRate, 2, SF_FORMAT_FLAC | SF_FORMAT_PCM_24));
        return readWav(file).samples;
    }
};

struct Measured {
    bool ok = false;
    double lufs = 0, peak = 0;
};

// With set 0 the song is measured by itself; a number from vbmp3_loudnessBegin also adds it to
// that album. The engine answers in whole numbers: -1400 becomes -14.0 LUFS and 50000 a peak of
// 0.5. Check ok before using the values, as a zero loudness is not a sign of failure.
Measured measure(const std::string &file, int set = 0)
{
    Measured m;
    int loudness = 0, peak = 0;
    m.ok = ok(vbmp3_measureLoudness(set, file.c_str(), &loudness, &peak, nullptr, nullptr));
    m.lufs = loudness / 100.0;
    m.peak = peak / 100000.0;
    return m;
}

TEST_F(LoudnessScan, SongsOfKnownLoudnessMeasureAsTheReferenceMeterSays)
{
    const struct {
        const char *what;
        bool music;
        double target;
    } Cases[] = {
        {"pink noise at -30", false, -30.0}, {"pink noise at -23", false, -23.0},
        {"pink noise at -14", false, -14.0}, {"music at -30", true, -30.0},
        {"music at -23", true, -23.0},       {"music at -14", true, -14.0},
    };
    for (const auto &c : Cases) {
        SCOPED_TRACE(c.what);
        std::vector<float> sound = c.music ? musicLike(12.0, 5) : pinkNoise(6.0, 11);
        scaleTo(sound, kRate, c.target);
        const std::vector<float> decoded = write(path("known.flac"), sound);
        // This checks the test's own file against the reference meter first, so that a miss
        // further down is the engine's and not the signal's.
        ASSERT_NEAR(lufs(decoded, kRate), c.target, 0.02);
        const Measured m = measure(path("known.flac"));
        ASSERT_TRUE(m.ok);
        EXPECT_NEAR(m.lufs, c.target, 0.02);
        EXPECT_NEAR(m.peak, truePeak(decoded, kRate), 0.0001);
    }
}

TEST_F(LoudnessScan, AnAlbumSetIsGatedAsOneProgramme)
{
    // Two songs 12 LU apart: the album's loudness is not their mean, and the
    // quieter song's blocks fall partly under the relative gate.
    std::vector<float> loud = pinkNoise(6.0, 3);
    std::vector<float> quiet = musicLike(8.0, 4);
    scaleTo(loud, kRate, -14.0);
    scaleTo(quiet, kRate, -26.0);
    const std::vector<float> a = write(path("a.flac"), loud);
    const std::vector<float> b = write(path("b.flac"), quiet);
    // The reference: both songs through one meter each, gated together.
    ebur128_state *states[2] = {ebur128_init(2, kRate, EBUR128_MODE_I),
                                ebur128_init(2, kRate, EBUR128_MODE_I)};
    // The meter takes frames, not samples, hence the halved size.
    ebur128_add_frames_float(states[0], a.data(), a.size() / 2);
    ebur128_add_frames_float(states[1], b.data(), b.size() / 2);
    double album = 0;
    // This pools the gating blocks held in both states, so neither may be destroyed before it.
    ebur128_loudness_global_multiple(states, 2, &album);
    ebur128_destroy(&states[0]);
    ebur128_destroy(&states[1]);

    int set = 0;
    ASSERT_TRUE(ok(vbmp3_loudnessBegin(&set)));
    int loudness = 0, peak = 0;
    EXPECT_FALSE(ok(vbmp3_loudnessTotal(set, &loudness, &peak))) << "an empty set has no loudness";
    // The total is taken after each song, so this order matters: the first total must equal song a
    // alone, the second the pooled value.
    ASSERT_TRUE(measure(path("a.flac"), set).ok);
    ASSERT_TRUE(ok(vbmp3_loudnessTotal(set, &loudness, &peak)));
    EXPECT_NEAR(loudness / 100.0, -14.0, 0.03) << "one song's album is the song";
    ASSERT_TRUE(measure(path("b.flac"), set).ok);
    ASSERT_TRUE(ok(vbmp3_loudnessTotal(set, &loudness, &peak)));
    EXPECT_NEAR(loudness / 100.0, album, 0.03);
    // An album's peak is the greater of its songs' peaks, with no gating.
    EXPECT_NEAR(peak / 100000.0, std::max(truePeak(a, kRate), truePeak(b, kRate)), 0.0001);
    EXPECT_TRUE(ok(vbmp3_loudnessEnd(set)));
    EXPECT_FALSE(ok(vbmp3_loudnessEnd(set)));
    EXPECT_FALSE(measure(path("a.flac"), set).ok) << "an ended set takes no songs";
}

struct Progress {
    std::vector<int> seen;
    // Reports end at 1000, so the default of 2000 is out of reach and never stops the work.
    int stopAt = 2000;
};

// Returning 0 asks the engine to stop. The value is stored before the decision, so the last one
// seen is the one that stopped it: with stopAt 300, a report of 299 goes on and 300 ends it.
int onProgress(void *context, int permille)
{
    auto *p = static_cast<Progress *>(context);
    p->seen.push_back(permille);
    return permille < p->stopAt ? 1 : 0;
}

TEST_F(LoudnessScan, ProgressRunsToTheEndAndAStopEndsTheWork)
{
    std::vector<float> sound = pinkNoise(4.0, 8);
    scaleTo(sound, kRate, -20.0);
    write(path("p.flac"), sound);
    int loudness = 0, peak = 0;
    Progress whole;
    ASSERT_TRUE(ok(vbmp3_measureLoudness(0, path("p.flac").c_str(), &loudness, &peak, onProgress, &whole)));
    ASSERT_FALSE(whole.seen.empty());
    EXPECT_TRUE(std::is_sorted(whole.seen.begin(), whole.seen.end()));
    EXPECT_EQ(whole.seen.back(), 1000);

    Progress stopped;
    stopped.stopAt = 300;
    EXPECT_FALSE(
        ok(vbmp3_measureLoudness(0, path("p.flac").c_str(), &loudness, &peak, onProgress, &stopped)));
    ASSERT_FALSE(stopped.seen.empty());
    // Reports come in steps, so the one that stops the work may lie somewhat past 300.
    EXPECT_LT(stopped.seen.back(), 400) << "the work ended where it was stopped";

    // Silence has no loudness; neither has a file that is no sound.
    write(path("silent.flac"), std::vector<float>(kRate * 2 * 2, 0.0f));
    EXPECT_FALSE(measure(path("silent.flac")).ok);
    // The unnamed stream is closed at the end of this statement, so the file is complete before it
    // is measured.
    std::ofstream(path("noise.bin")) << std::string(5000, 'x');
    EXPECT_FALSE(measure(path("noise.bin")).ok);
    EXPECT_FALSE(measure(path("missing.flac")).ok);
}

// The table a test hands the engine: one song's measured values, and every
// path it was asked about.
struct Table {
    std::string path;
    int loudness = 0, peak = 0;
    std::vector<std::string> asked;
};

// Each question is noted before the match, so misses are counted too. A return of 0 means the song
// is unknown and leaves both outputs untouched.
int lookUp(void *context, const char *path, int *loudness, int *peak)
{
    auto *t = static_cast<Table *>(context);
    t->asked.push_back(path);
    if (path != t->path)
        return 0;
    *loudness = t->loudness;
    *peak = t->peak;
    return 1;
}

TEST_F(LoudnessScan, ASongThatStoresNoGainIsLevelledByItsMeasuredLoudness)
{
    for (const double target : {-30.0, -23.0, -14.0}) {
        SCOPED_TRACE(target);
        std::vector<float> sound = musicLike(10.0, 9);
        scaleTo(sound, kRate, target);
        write(path("untagged.flac"), sound);
        const Measured m = measure(path("untagged.flac"));
        ASSERT_TRUE(m.ok);
        // The values go back to the whole numbers the engine gave. Rounding is needed because a
        // product such as -1399.9999 would lose a unit in a plain cast.
        Table table{path("untagged.flac"),
                    static_cast<int>(std::lround(m.lufs * 100)),
                    static_cast<int>(std::lround(m.peak * 100000)),
                    {}};
        ASSERT_TRUE(ok(vbmp3_setMeasuredGains(lookUp, &table)));
        for (const int preamp : {0, 30}) {
            SCOPED_TRACE(preamp);
            // The preamp is in tenths of a dB: 30 raises the -18 LUFS target by 3 dB, so the
            // render should measure -15.
            ASSERT_TRUE(ok(vbmp3_setReplayGain(1, preamp, 0, 0)));
            const Sound out = render(path("untagged.flac"));
            ASSERT_EQ(out.rate, kRate);
            EXPECT_NEAR(lufs(out.samples, kRate), -18.0 + preamp / 10.0, 0.2);
        }
        // The clip guard holds the measured true peak at full scale: the -14
        // song lifted 9 dB more would peak over it.
        ASSERT_TRUE(ok(vbmp3_setReplayGain(1, 120, 0, 1)));
        // A preamp of 120 is 12 dB. The -14 song needs -4 dB to reach -18, so 8 dB of lift is
        // asked for; the -30 song asks for 24 dB.
        const Sound guarded = render(path("untagged.flac"));
        double top = 0;
        for (float v : guarded.samples)
            top = std::max(top, double(std::fabs(v)));
        EXPECT_LE(top, 1.0001);
        // The true peak is estimated between the samples and can lie above the highest of them, so
        // its limit is looser than the one for the samples.
        EXPECT_LE(truePeak(guarded.samples, kRate), 1.01);
    }
}

TEST_F(LoudnessScan, AStoredGainWinsAndTheTableIsAskedOnlyForSongsStoringNone)
{
    std::vector<float> sound = pinkNoise(3.0, 2);
    scaleTo(sound, kRate, -25.0);
    write(path("tagged.flac"), sound);
    write(path("plain.flac"), sound);
    {
        // The inner scope closes the tagged file before the engine opens it.
        TagLib::FLAC::File file(path("tagged.flac").c_str(), false);
        ASSERT_TRUE(file.isValid());
        file.xiphComment(true)->addField("REPLAYGAIN_TRACK_GAIN", "-3.00 dB");
        ASSERT_TRUE(file.save());
    }
    // The table lists the tagged song at -10 LUFS, which would give -8 dB against the -18 target.
    // That is far from the stored -3 dB, so the result shows which one was used.
    Table table{path("tagged.flac"), -1000, 50000, {}};
    ASSERT_TRUE(ok(vbmp3_setMeasuredGains(lookUp, &table)));
    // The third value, -50, is the gain for songs with none known, in tenths of a dB; it is read
    // back below as -500 hundredths.
    ASSERT_TRUE(ok(vbmp3_setReplayGain(1, 0, -50, 1)));
    TrackInfo info{};
    ASSERT_TRUE(ok(vbmp3_open(path("tagged.flac").c_str(), &info)));
    int hundredths = 0;
    ASSERT_TRUE(ok(vbmp3_getReplayGain(&hundredths)));
    EXPECT_EQ(hundredths, -300) << "the stored gain, not the table's";
    EXPECT_TRUE(table.asked.empty());
    ASSERT_TRUE(ok(vbmp3_open(path("plain.flac").c_str(), &info)));
    ASSERT_TRUE(ok(vbmp3_getReplayGain(&hundredths)));
    EXPECT_EQ(hundredths, -500) << "not in the table: the untagged gain";
    ASSERT_EQ(table.asked.size(), 1u);
    EXPECT_EQ(table.asked[0], path("plain.flac"));
    // Without a table, nothing is asked.
    ASSERT_TRUE(ok(vbmp3_setMeasuredGains(nullptr, nullptr)));
    ASSERT_TRUE(ok(vbmp3_open(path("plain.flac").c_str(), &info)));
    // The count still stands at the one question from the earlier open.
    EXPECT_EQ(table.asked.size(), 1u);
    vbmp3_close();
}

} // namespace
} // namespace enginetest
