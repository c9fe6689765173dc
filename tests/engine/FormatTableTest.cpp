// The table of formats the engine plays: every WAV header a file may carry is
// refused at open with a clear last error or played to its end, never the end
// of the process; faults on the engine's own threads end only what they ran.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "EngineInternal.h"
#include "EngineThreads.h"
#include "PlaybackHelpers.h"
#include "RealFiles.h"
#include "TestSupport.h"

namespace enginetest
{
namespace
{

// A WAV "fmt " payload for any header values, wrong ones included.
std::string wavFormat(unsigned tag, unsigned channels, unsigned rate, unsigned bits)
{
    // Rounded up to whole bytes, so 12 bits take 2.
    const unsigned bytes = (bits + 7) / 8;
    // The block size has a 16-bit field: 65 535 channels of 2 bytes would be 131 070, and the cap
    // writes 65 535 in place of a wrapped value.
    const unsigned align = std::min(channels * bytes, 0xFFFFu);
    std::string f;
    // Fields of 16 bits go in low byte first, as RIFF stores them.
    f += static_cast<char>(tag & 0xFF);
    f += static_cast<char>(tag >> 8);
    f += static_cast<char>(channels & 0xFF);
    f += static_cast<char>(channels >> 8);
    // The byte rate is multiplied in 64 bits and then cut to the 32 bits of its field. A rate of
    // 4294967295 with 4-byte frames leaves 4294967292.
    f += le32(rate) + le32(static_cast<unsigned>(static_cast<unsigned long long>(rate) * align));
    f += static_cast<char>(align & 0xFF);
    f += static_cast<char>(align >> 8);
    f += static_cast<char>(bits & 0xFF);
    f += static_cast<char>(bits >> 8);
    return f;
}

// Either accepts both outcomes, but still asks for a reason when the file is refused and for a
// full playback when it opens.
enum class Expect { Plays, Refused, Either };

struct HeaderCase {
    const char *name;
    unsigned tag; // 1 PCM, 3 IEEE float
    unsigned channels;
    unsigned rate;
    unsigned bits;
    Expect expect;
};

constexpr unsigned kPcm = 1, kFloat = 3;

const HeaderCase kHeaders[] = {
    {"rate_0", kPcm, 2, 0, 16, Expect::Refused},
    {"rate_1", kPcm, 2, 1, 16, Expect::Plays},
    {"rate_7999", kPcm, 2, 7999, 16, Expect::Plays},
    {"rate_8000", kPcm, 2, 8000, 16, Expect::Plays},
    {"rate_192000", kPcm, 2, 192000, 16, Expect::Plays},
    {"rate_200001", kPcm, 2, 200001, 16, Expect::Plays},
    {"rate_384000", kPcm, 2, 384000, 16, Expect::Plays},
    {"rate_768000", kPcm, 2, 768000, 16, Expect::Plays},
    {"rate_768001", kPcm, 2, 768001, 16, Expect::Refused},
    {"rate_4294967295", kPcm, 2, 4294967295u, 16, Expect::Refused},
    {"channels_0", kPcm, 0, 44100, 16, Expect::Refused},
    {"channels_1", kPcm, 1, 44100, 16, Expect::Plays},
    {"channels_8", kPcm, 8, 44100, 16, Expect::Plays},
    {"channels_9", kPcm, 9, 44100, 16, Expect::Refused},
    {"channels_65535", kPcm, 65535, 44100, 16, Expect::Refused},
    {"pcm_8", kPcm, 2, 44100, 8, Expect::Plays},
    {"pcm_12", kPcm, 2, 44100, 12, Expect::Either},
    {"pcm_24", kPcm, 2, 44100, 24, Expect::Plays},
    {"pcm_32", kPcm, 2, 44100, 32, Expect::Plays},
    {"pcm_64", kPcm, 2, 44100, 64, Expect::Either},
    {"float_32", kFloat, 2, 44100, 32, Expect::Plays},
    {"float_64", kFloat, 2, 44100, 64, Expect::Plays},
};

// Joins the fixture to the table, so each header gets its own temporary folder and a freshly set
// up engine.
class WavHeaderTest : public EngineTest, public ::testing::WithParamInterface<HeaderCase>
{
};

TEST_P(WavHeaderTest, IsRefusedWithAReasonOrPlaysToItsEnd)
{
    const HeaderCase &c = GetParam();
    // A fifth of a second of bytes (at most 256 KiB): as much as the header
    // says, for a decoder that believes it.
    const unsigned long long perSecond =
        static_cast<unsigned long long>(c.rate) * std::max(1u, c.channels) * ((c.bits + 7) / 8);
    const std::string data(static_cast<size_t>(std::clamp<unsigned long long>(perSecond / 5, 64, 256 * 1024)),
                           '\x10');
    const std::string file = path(std::string(c.name) + ".wav");
    ASSERT_TRUE(
        writeBytes(file, riffFile("WAVE", riffChunk("fmt ", wavFormat(c.tag, c.channels, c.rate, c.bits)) +
                                              riffChunk("data", data))));
    TrackInfo info{};
    const bool opened = ok(vbmp3_open(file.c_str(), &info));
    if (c.expect == Expect::Plays) {
        ASSERT_TRUE(opened) << lastError();
    }
    if (c.expect == Expect::Refused) {
        EXPECT_FALSE(opened);
    }
    if (!opened) {
        EXPECT_FALSE(lastError().empty());
        // libsndfile itself refuses a rate of 0 and one past 2^31 before the
        // engine sees it.
        const bool rateOutside = c.rate > 768000 && c.rate != 4294967295u;
        if (c.channels >= 1 && c.channels <= 8 && rateOutside) {
            EXPECT_EQ(lastError(), "The sample rate " + std::to_string(c.rate) + " Hz is not supported.");
        }
        return;
    }
    EXPECT_EQ(info.SamplingRate, static_cast<int>(c.rate));
    EXPECT_EQ(info.Channels, std::min(static_cast<int>(c.channels), 2));
    vbmp3_play();
    EXPECT_TRUE(waitForState(0, 20000));
    EXPECT_GT(vbmp3_getTotalSamples(), 0);
}

INSTANTIATE_TEST_SUITE_P(Headers, WavHeaderTest, ::testing::ValuesIn(kHeaders),
                         [](const auto &info) { return std::string(info.param.name); });

// The found four-channel file at 532 288 Hz once ended the process (the time
// stretch throws for such a rate); now it is resampled and plays its few
// frames to the end.
TEST_F(EngineTest, TheFoundRateFilePlaysToItsEnd)
{
    LIRANDEL_NEED_FIXTURES();
    const std::string found = (testsupport::fixturesDir() + "/found/rate-532288.wav").toStdString();
    TrackInfo info{};
    ASSERT_TRUE(ok(vbmp3_open(found.c_str(), &info))) << lastError();
    EXPECT_EQ(info.SamplingRate, 532288);
    EXPECT_EQ(info.Channels, 2);
    vbmp3_play();
    EXPECT_TRUE(waitForState(0));
    // The engine goes on: the next file opens and plays.
    const std::string tone = path("tone.wav");
    ASSERT_TRUE(writeToneWav(tone, 440, 0.3));
    ASSERT_TRUE(ok(vbmp3_open(tone.c_str(), &info)));
    vbmp3_play();
    EXPECT_TRUE(waitForState(0));
}

TEST_F(EngineTest, AFaultOnTheRenderThreadStopsThatPlaybackWithALastError)
{
    const std::string tone = path("tone.wav");
    ASSERT_TRUE(writeToneWav(tone, 440, 30));
    TrackInfo info{};
    ASSERT_TRUE(ok(vbmp3_open(tone.c_str(), &info)));
    vbmp3_setOutput("null"); // paced: the track cannot end by itself in the test's time
    // Opened a second time so that the playback belongs to the output just chosen.
    ASSERT_TRUE(ok(vbmp3_open(tone.c_str(), &info)));
    // Nothing in this test clears the flag, yet the last open and play must succeed: the test
    // relies on the fault striking once.
    engine::TestHooks::throwOnRender = true;
    vbmp3_play();
    // The tone lasts 30 s and the wait 10 s, so a stop seen here cannot be the natural end of the
    // track.
    EXPECT_TRUE(waitForState(0, 10000));
    EXPECT_NE(lastError().find("fault"), std::string::npos) << lastError();
    // That playback is over; play does not bring it back, and the state says so.
    vbmp3_play();
    int position = -1;
    EXPECT_EQ(vbmp3_getState(&position), 0);
    // The engine is whole: the same file opens and plays again.
    ASSERT_TRUE(ok(vbmp3_open(tone.c_str(), &info)));
    vbmp3_play();
    EXPECT_EQ(vbmp3_getState(&position), 1);
}

TEST_F(EngineTest, AFaultOnTheConversionThreadFailsThatConversionAndLeavesNothing)
{
    const std::string mp3 = path("tone.mp3");
    ASSERT_TRUE(writeToneMp3(mp3, 440, 0.5));
    engine::TestHooks::throwOnConvert = true;
    // The start itself succeeds, since the fault strikes later on the conversion's thread. It
    // shows only in the polled state, which these tests read as 1 running, 2 done and 3 failed.
    ASSERT_TRUE(ok(vbmp3_changeRmp(mp3.c_str())));
    int percent = 0;
    // Up to 2000 polls of 5 ms, about 10 s, so a conversion that never ends fails the check below
    // and does not hang the test.
    for (int i = 0; i < 2000 && vbmp3_getConvertState(&percent) == 1; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(vbmp3_getConvertState(&percent), 3);
    EXPECT_NE(lastError().find("fault"), std::string::npos) << lastError();
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(path("tone.rmp"))));
    // The next conversion runs as usual.
    ASSERT_TRUE(ok(vbmp3_changeRmp(mp3.c_str())));
    for (int i = 0; i < 2000 && vbmp3_getConvertState(&percent) == 1; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(vbmp3_getConvertState(&percent), 2) << lastError();
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(path("tone.rmp"))));
}

TEST_F(EngineTest, AThreadThatCannotStartIsANotOkResultWithALastError)
{
    const std::string tone = path("tone.wav");
    ASSERT_TRUE(writeToneWav(tone, 440, 0.5));
    const std::string mp3 = path("tone.mp3");
    ASSERT_TRUE(writeToneMp3(mp3, 440, 0.5));
    TrackInfo info{};
    ASSERT_TRUE(ok(vbmp3_open(tone.c_str(), &info)));
    int settings[4] = {};
    // The file and the encoder are opened while threads can still start, so that decodeWave and
    // encodeStart have their preparation behind them when the hook is set.
    ASSERT_TRUE(ok(vbmp3_encodeOpen(tone.c_str(), settings)));

    engine::TestHooks::failThreadStart = true;
    const struct {
        const char *name;
        std::function<int()> call;
    } calls[] = {
        {"decodeWave", [&] { return vbmp3_decodeWave(path("out.wav").c_str()); }},
        {"encodeStart", [&] { return vbmp3_encodeStart(path("out.mp3").c_str()); }},
        {"changeRmp", [&] { return vbmp3_changeRmp(mp3.c_str()); }},
        {"open", [&] { return vbmp3_open(tone.c_str(), &info); }},
    };
    for (const auto &c : calls) {
        // Emptied before each call, so the text checked below cannot be left over from the call
        // before.
        engine::setLastError({});
        EXPECT_FALSE(ok(c.call())) << c.name;
        EXPECT_NE(lastError().find("thread"), std::string::npos) << c.name << ": " << lastError();
        int percent = -1;
        EXPECT_NE(vbmp3_getConvertState(&percent), 1) << c.name << ": no conversion may be left running";
    }
    // Unlike the one-shot faults, this flag is cleared by hand. The checks since it was set are
    // all EXPECTs: an ASSERT could return early and leave it set for the tests that follow.
    engine::TestHooks::failThreadStart = false;
    // Nothing half-made is left: no output file, and the engine works again.
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(path("out.wav"))));
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(path("tone.rmp"))));
    ASSERT_TRUE(ok(vbmp3_open(tone.c_str(), &info)));
    vbmp3_play();
    EXPECT_TRUE(waitForState(0));
}

} // namespace
} // namespace enginetest
