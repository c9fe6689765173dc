// Each format opens by its content with the right TrackInfo, and decodes to
// exactly the frames it holds.
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sndfile.h>

#include <QDir>
#include <cmath>
#include <functional>

#include "Decoder.h"
#include "PlaybackHelpers.h"
#include "ReadAhead.h"
#include "TestSupport.h"

namespace enginetest
{
namespace
{

// One file to generate and what must be reported for it. The writer gets the full path and returns
// whether it succeeded.
struct FormatCase {
    const char *name;
    std::function<bool(const std::string &)> write;
    int channels;
    int rate;
    int bitRate; // 0: the average the file's size gives
    int seconds;
    long exactFrames; // 0: not checked (MP2 keeps its encoder delay)
};

// For WAV the bit rate is rate * channels * bits / 1000, cut to a whole number: 22050 * 1 * 8
// gives 176 and 44100 * 2 * 16 gives 1411. Seconds are cut too, 3.2 to 3. Exact frames are length
// times rate, for MP3 as well: 3.0 * 44100 = 132300, so the encoder's added silence must not be
// counted.
const FormatCase kFormats[] = {
    {"wav_u8_mono", [](auto &p) { return writeToneWav(p, 440, 2.5, 22050, 1, WavFormat::Pcm8); }, 1, 22050,
     176, 2, 55125},
    {"wav_16_stereo", [](auto &p) { return writeToneWav(p, 440, 3.2, 44100, 2, WavFormat::Pcm16); }, 2, 44100,
     1411, 3, 141120},
    {"wav_24_stereo", [](auto &p) { return writeToneWav(p, 440, 1.5, 48000, 2, WavFormat::Pcm24); }, 2, 48000,
     2304, 1, 72000},
    {"wav_32_stereo", [](auto &p) { return writeToneWav(p, 440, 1.0, 44100, 2, WavFormat::Pcm32); }, 2, 44100,
     2822, 1, 44100},
    {"wav_float_mono", [](auto &p) { return writeToneWav(p, 440, 2.0, 44100, 1, WavFormat::Float); }, 1,
     44100, 1411, 2, 88200},
    {"mp3_cbr_stereo", [](auto &p) { return writeToneMp3(p, 440, 3.0, 44100, 2, 128); }, 2, 44100, 128, 3,
     132300},
    {"mp3_cbr_mono_22k", [](auto &p) { return writeToneMp3(p, 440, 2.0, 22050, 1, 64); }, 1, 22050, 64, 2,
     44100},
    {"mp3_vbr_stereo", [](auto &p) { return writeToneMp3(p, 440, 4.0, 44100, 2, 0); }, 2, 44100, 0, 4,
     176400},
    {"mp2_stereo", [](auto &p) { return writeToneMp2(p, 440, 3.0, 44100, 2, 192); }, 2, 44100, 192, 3, 0},
    {"mp2_mono_48k", [](auto &p) { return writeToneMp2(p, 440, 2.0, 48000, 1, 96); }, 1, 48000, 96, 2, 0},
};

class DecodeTest : public EngineTest, public ::testing::WithParamInterface<FormatCase>
{
};

TEST_P(DecodeTest, OpensWithTheRightTrackInfoAndExactLength)
{
    const FormatCase &c = GetParam();
    // The name says nothing: the content decides.
    const std::string file = path(std::string(c.name) + ".snd");
    ASSERT_TRUE(c.write(file));

    TrackInfo info{};
    ASSERT_TRUE(ok(vbmp3_open(file.c_str(), &info)));
    // The track name is the file's name without directory and ending.
    EXPECT_STREQ(info.TrackName, c.name);
    EXPECT_EQ(info.Channels, c.channels);
    EXPECT_EQ(info.SamplingRate, c.rate);
    EXPECT_EQ(info.TotalSeconds, c.seconds);
    if (c.bitRate > 0) {
        EXPECT_EQ(info.BitRate, c.bitRate);
    } else {
        // Kilobits per second from the file's size: 64000 bytes over 4 seconds would be 128. The 5
        // percent allow for bytes in the file that are not sound.
        const double average = readBytes(file).size() * 8.0 / c.seconds / 1000.0;
        EXPECT_NEAR(info.BitRate, average, average * 0.05);
    }

    std::string error;
    // Opens the same file a second time, apart from the engine's open track, to count frames
    // without playing it.
    std::unique_ptr<engine::Decoder> d = engine::openDecoder(file, &error);
    ASSERT_TRUE(d) << error;
    // Room for 4096 frames of two channels, the most any case has; a mono file fills half of it.
    std::vector<float> buf(4096 * 2);
    long total = 0, n = 0;
    // Both the end (0) and an error (negative) leave the loop. An error halfway is caught below,
    // as the total then falls short of totalFrames.
    while ((n = d->read(buf.data(), 4096)) > 0)
        total += n;
    EXPECT_EQ(total, d->info().totalFrames);
    if (c.exactFrames > 0)
        EXPECT_EQ(total, c.exactFrames);
    else
        EXPECT_GE(total, static_cast<long>(c.seconds) * c.rate);
}

INSTANTIATE_TEST_SUITE_P(Formats, DecodeTest, ::testing::ValuesIn(kFormats),
                         [](const auto &info) { return std::string(info.param.name); });

// A stored file with its known length in frames. Where reference PCM is named, it holds 16-bit
// samples, low byte first, channels interleaved.
struct FixtureCase {
    const char *file;
    const char *pcm; // nullptr: no reference PCM
    long frames;
    int channels;
    int rate;
};

class DecodeFixtureTest : public ::testing::TestWithParam<FixtureCase>
{
};

TEST_P(DecodeFixtureTest, DecodesTheReferenceFramesExactly)
{
    LIRANDEL_NEED_FIXTURES();
    const QString dir = testsupport::fixturesDir();
    const FixtureCase &c = GetParam();
    std::string error;
    auto d = engine::openDecoder(QDir(dir).filePath(c.file).toStdString(), &error);
    ASSERT_TRUE(d) << error;
    EXPECT_EQ(d->info().channels, c.channels);
    EXPECT_EQ(d->info().sampleRate, c.rate);
    EXPECT_EQ(d->info().totalFrames, c.frames);

    std::vector<float> decoded;
    std::vector<float> buf(4096 * 2);
    long n;
    // read counts frames, while the vector holds single samples, hence n * channels when
    // appending.
    while ((n = d->read(buf.data(), 4096)) > 0)
        decoded.insert(decoded.end(), buf.begin(), buf.begin() + n * c.channels);
    EXPECT_EQ(static_cast<long>(decoded.size()) / c.channels, c.frames);
    if (!c.pcm)
        return;
    const std::string ref = readBytes(QDir(dir).filePath(c.pcm).toStdString());
    // Two bytes make one sample. The reference may be longer than the decoded sound, but not
    // shorter, or the loop would read past its end.
    ASSERT_GE(ref.size() / 2, decoded.size());
    long worst = 0;
    for (size_t i = 0; i < decoded.size(); ++i) {
        const auto lo = static_cast<unsigned char>(ref[2 * i]);
        const auto hi = static_cast<unsigned char>(ref[2 * i + 1]);
        // Joins the two bytes and takes the result as signed: 00 80 becomes 0x8000, which is
        // -32768.
        const long expected = static_cast<int16_t>(lo | (hi << 8));
        // Brings the float to the 16-bit scale. The clamp matters at the top: 1.0 becomes 32768,
        // one more than the type can hold, and is held at 32767.
        const long got = std::lround(std::clamp(decoded[i] * 32768.0f, -32768.0f, 32767.0f));
        worst = std::max(worst, std::labs(got - expected));
    }
    // One step of difference is allowed, since decoders may round the same sample differently.
    EXPECT_LE(worst, 1);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, DecodeFixtureTest,
                         ::testing::Values(FixtureCase{"layer1-fl1.mp1", "layer1-fl1.pcm", 18816, 2, 32000},
                                           FixtureCase{"layer2-fl10.mp2", "layer2-fl10.pcm", 56448, 2, 32000},
                                           FixtureCase{"mpeg2.rmp", nullptr, 112367, 1, 22050}),
                         [](const auto &info) {
                             // Test names may not hold dots or dashes, so layer2-fl10.mp2 becomes
                             // layer2_fl10_mp2.
                             std::string n = info.param.file;
                             for (char &ch : n)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return n;
                         });

TEST_F(EngineTest, RmpFixtureOpensAsMonoWithItsLength)
{
    LIRANDEL_NEED_FIXTURES();
    const QString dir = testsupport::fixturesDir();
    TrackInfo info{};
    ASSERT_TRUE(ok(vbmp3_open(QDir(dir).filePath("mpeg2.rmp").toUtf8().constData(), &info)));
    EXPECT_EQ(info.Channels, 1);
    EXPECT_EQ(info.SamplingRate, 22050);
    // 112367 frames at 22050 Hz are 5.1 seconds, reported as 5.
    EXPECT_EQ(info.TotalSeconds, 5);
    EXPECT_GT(info.BitRate, 0);
}

} // namespace
} // namespace enginetest

// A float WAV may hold any float: NaN and infinities decode as silence and the
// rest stays within 24 dB over full scale, so the equalizer's gain cannot
// overflow into infinity downstream; ordinary samples pass unchanged.
TEST(DecodeFloatWav, SamplesThatAreNoSoundAreBounded)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("float.wav")).toStdString();
    const float samples[] = {0.5f, -0.25f, NAN, INFINITY, -INFINITY, 8.5e37f, -3.0e38f, 1.5f};
    SF_INFO info{};
    info.samplerate = 8000;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE *f = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_TRUE(f);
    // Switches off libsndfile's scaling of float data, so the values are stored as given.
    sf_command(f, SFC_SET_NORM_FLOAT, nullptr, SF_FALSE);
    sf_writef_float(f, samples, std::size(samples));
    sf_close(f);

    std::string error;
    auto d = engine::openDecoder(path, &error);
    ASSERT_TRUE(d) << error;
    std::vector<float> out(64);
    // Asks for more than the file holds: the read must return the 8 frames there are.
    ASSERT_EQ(d->read(out.data(), 64), long(std::size(samples)));
    // 24 dB is a factor of about 16, so 8.5e37 and -3.0e38 end at 16 and -16. 1.5 is above full
    // scale but within that limit and must come through unchanged. The comparison is exact,
    // without tolerance.
    const float expected[] = {0.5f, -0.25f, 0.0f, 0.0f, 0.0f, 16.0f, -16.0f, 1.5f};
    for (size_t i = 0; i < std::size(samples); ++i)
        EXPECT_EQ(out[i], expected[i]) << i;
}

// A stream of numbered frames that ends (0) or fails (-1) after its last one,
// and hands out at most 700 frames a read, as a decoder may stop short.
class CountingDecoder : public engine::Decoder
{
  public:
    CountingDecoder(int64_t frames, long endCode) : frames_(frames), endCode_(endCode)
    {
        info_.channels = 2;
        info_.sampleRate = 8000;
        info_.totalFrames = frames;
    }
    const engine::StreamInfo &info() const override { return info_; }
    long read(float *out, long maxFrames) override
    {
        // Repeats at each further read, so the end or error lasts until a seek moves back.
        if (at_ >= frames_)
            return endCode_;
        const long n = static_cast<long>(std::min<int64_t>({maxFrames, 700, frames_ - at_}));
        // The sample's value is its frame number, the same in both channels, so a lost, repeated
        // or swapped frame is visible. Floats hold whole numbers exactly up to 2^24, far above the
        // 20000 used here.
        for (long i = 0; i < n; ++i)
            out[2 * i] = out[2 * i + 1] = static_cast<float>(at_ + i);
        at_ += n;
        return n;
    }
    bool seek(int64_t frame) override
    {
        // Seeking to frames_ itself is allowed; the next read then gives the end code.
        if (frame > frames_)
            return false;
        at_ = frame;
        return true;
    }

  private:
    engine::StreamInfo info_;
    int64_t frames_, at_ = 0;
    long endCode_;
};

// The frames read from a burst-reading decoder: each frame once, in order,
// whether read straight through or from what a burst holds, then the
// stream's own end or error (not before the frames held); a seek drops what
// was held and goes on from the place sought.
TEST(ReadAhead, HandsOutTheDecodersFramesThenItsEndAndStartsAfreshOnASeek)
{
    for (const long endCode : {0L, -1L}) {
        engine::ReadAhead r(std::make_unique<CountingDecoder>(20000, endCode), 5000);
        std::vector<float> block(2 * 1024);
        // Reads to the end and checks that the numbers go on without a gap from the given frame.
        // Returns the number after the last frame, 20000 when all arrived, or -1 at the first
        // wrong one, which fails the caller's comparison.
        const auto readAll = [&](int64_t from) {
            int64_t next = from;
            long n;
            for (int step = 0; (n = r.read(block.data(), 1024)) > 0; ++step) {
                for (long i = 0; i < n; ++i, ++next)
                    if (block[2 * i] != static_cast<float>(next) || block[2 * i + 1] != block[2 * i])
                        return int64_t{-1};
                // True at steps 1, 4, 7 and so on, so reads with and without a fresh burst
                // alternate. The deadline is ten seconds ahead, so time does not cut the burst
                // short.
                if (step % 3 == 1) // bursts now and then, between straight reads
                    r.topUp(std::chrono::steady_clock::now() + std::chrono::seconds(10));
            }
            EXPECT_EQ(n, endCode);
            // Topping up after the end must neither bring new frames nor turn the end code into
            // another.
            r.topUp(std::chrono::steady_clock::now() + std::chrono::seconds(10));
            EXPECT_EQ(r.read(block.data(), 1024), endCode) << "the end stays";
            return next;
        };
        EXPECT_EQ(readAll(0), 20000) << endCode;
        // The previous pass left the stream at its end or error, so this also shows that a seek
        // clears that state.
        ASSERT_TRUE(r.seek(4321));
        EXPECT_EQ(readAll(4321), 20000) << endCode;
        // A seek while a burst is held.
        ASSERT_TRUE(r.seek(0));
        r.topUp(std::chrono::steady_clock::now() + std::chrono::seconds(10));
        // Takes 100 frames and leaves the rest of the burst held. If the seek to 9000 kept them,
        // the next read would start with frame 100 and readAll would return -1.
        ASSERT_EQ(r.read(block.data(), 100), 100);
        ASSERT_TRUE(r.seek(9000));
        EXPECT_EQ(readAll(9000), 20000) << endCode;
    }
}
