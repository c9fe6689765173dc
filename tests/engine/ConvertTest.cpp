// The conversions: WAV -> MP3, open file -> WAV, MP3 <-> RMP. Their output opens
// again, an existing file is never overwritten, a stopped encode leaves nothing.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sndfile.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "TagTestFiles.h"
#include "TestSupport.h"
#include "ToneFiles.h"
#include "vbmp3.h"

using namespace enginetest;

namespace
{

// Waits for the running conversion to end; its final state.
int waitForConversion()
{
    // A bound on the wait, so a conversion that hangs fails its test and does not block the run.
    // On timeout the function returns 1, the running state, and callers that expect 2 then fail.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    int percent = 0;
    int state = vbmp3_getConvertState(&percent);
    // 1 means running. A conversion that went through ends at 2, and a stopped one goes back to 0.
    while (state == 1 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        state = vbmp3_getConvertState(&percent);
    }
    return state;
}

std::string lastError()
{
    // Zeroed first, so the result is an empty string when the call writes nothing.
    char message[512] = {};
    vbmp3_getLastError(message, sizeof message);
    return message;
}

// The MPEG frames of an MP3 file: without its ID3v2 tag in front and its ID3v1 tag at the end.
std::string mpegFrames(const std::string &bytes)
{
    size_t start = 0;
    if (bytes.size() >= 10 && bytes.compare(0, 3, "ID3") == 0) {
        // ID3v2 stores its size in four bytes of seven bits each, high byte first. Bytes 00 00 02
        // 01 give (2 << 7) | 1 = 257, not 513.
        auto b = [&](size_t i) { return static_cast<size_t>(static_cast<unsigned char>(bytes[i]) & 0x7F); };
        // The stored size leaves out the ten-byte header, so a size of 257 puts the first MPEG
        // frame at offset 267.
        start = 10 + ((b(6) << 21) | (b(7) << 14) | (b(8) << 7) | b(9));
    }
    size_t end = bytes.size();
    // An ID3v1 tag is the last 128 bytes and begins with "TAG". The length test comes first: it
    // keeps end - 128 from wrapping below zero on a short file and from reaching back into the
    // ID3v2 tag.
    if (end >= start + 128 && bytes.compare(end - 128, 3, "TAG") == 0)
        end -= 128;
    return bytes.substr(start, end - start);
}

int entriesIn(const QTemporaryDir &dir)
{
    // Hidden entries are counted too, so a leftover temporary file shows up even if its name
    // begins with a dot.
    return QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size();
}

// The vbmp3_ functions act on one engine shared by the whole process, so each test starts and ends
// with nothing playing, open or converting. The files of a test live in a directory of its own.
class Convert : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Success is judged by the low 16 bits of the return value alone, here and in the other
        // tests.
        ASSERT_TRUE(vbmp3_init() & 0xFFFF);
        // A track left open by an earlier test would make vbmp3_decodeWave find a file where
        // StartErrorsAreReportedAtOnce expects none.
        vbmp3_stop();
        vbmp3_close();
    }
    void TearDown() override
    {
        // A test that failed half way may leave a conversion running. It has to end here, because
        // the directory it writes to is removed when the fixture is destroyed, after TearDown.
        vbmp3_encodeStop();
        waitForConversion();
        vbmp3_close();
    }
    // Opens the file as a track, so a track that was open before is not kept. A failed ASSERT
    // leaves only this helper; the calling test goes on.
    void expectOpens(const std::string &path, int channels, int rate, int seconds)
    {
        TrackInfo info{};
        ASSERT_TRUE(vbmp3_open(path.c_str(), &info) & 0xFFFF) << path;
        EXPECT_EQ(info.Channels, channels) << path;
        EXPECT_EQ(info.SamplingRate, rate) << path;
        EXPECT_EQ(info.TotalSeconds, seconds) << path;
        EXPECT_GT(info.BitRate, 0) << path;
        vbmp3_close();
    }
    QTemporaryDir dir;
};

TEST_F(Convert, EncodeWavToMp3)
{
    struct Case {
        int rate, channels;
        double seconds;
    };
    // The source is written anew under the same name in each pass, but the MP3's name carries the
    // rate: an existing target would be refused.
    for (const Case c : {Case{44100, 2, 2.5}, Case{22050, 1, 1.2}}) {
        const std::string wav = pathIn(dir, "source.wav");
        const std::string mp3 = pathIn(dir, ("out" + std::to_string(c.rate) + ".mp3").c_str());
        ASSERT_TRUE(writeToneWav(wav, 1000, c.seconds, c.rate, c.channels));
        const TagInfo wavTag = paddedTag("日本語のタイトル", "歌手", "", "2010", "", 0, 1);
        ASSERT_TRUE(vbmp3_setTagInfoEX(wav.c_str(), &wavTag, 1, 1) & 0xFFFF);
        // Zeros ask for the defaults. The call writes back what it found and chose: the rate in
        // [0], the channels in [1], the quality in [3].
        int settings[4] = {0, 0, 0, 0};
        ASSERT_TRUE(vbmp3_encodeOpen(wav.c_str(), settings) & 0xFFFF) << lastError();
        EXPECT_EQ(settings[0], c.rate);
        EXPECT_EQ(settings[1], c.channels);
        EXPECT_EQ(settings[3], 2) << "VBR quality 2 when the settings are zero";
        ASSERT_TRUE(vbmp3_encodeStart(mp3.c_str()) & 0xFFFF) << lastError();
        ASSERT_EQ(waitForConversion(), 2) << lastError();
        int percent = 0;
        vbmp3_getConvertState(&percent);
        EXPECT_EQ(percent, 100);
        // Total seconds are whole and rounded down: 2.5 s is expected as 2, 1.2 s as 1.
        expectOpens(mp3, c.channels, c.rate, static_cast<int>(c.seconds));
        TagInfo mp3Tag{};
        ASSERT_TRUE(vbmp3_getFileTagInfoEX(mp3.c_str(), &mp3Tag) & 0xFFFF) << "the WAV's tag goes along";
        EXPECT_STREQ(mp3Tag.Title, "日本語のタイトル");
        EXPECT_STREQ(mp3Tag.Year, "2010");
    }
}

// A WAV at a rate MP3 lacks is resampled to the nearest MP3 rate: its length
// and its 1 kHz tone come through (a rate too low for the tone gives its
// length alone).
TEST_F(Convert, EncodeResamplesToTheNearestMp3Rate)
{
    // 46000 lies between two MP3 rates: 44100 is 1900 away and 48000 is 2000 away, so 44100 wins.
    // Rates outside the range go to its ends, 8000 and 48000.
    const struct {
        int rate;
        double seconds;
        int mp3Rate;
    } cases[] = {{1, 3.0, 8000},       {7999, 1.0, 8000},    {96000, 1.0, 48000},
                 {352800, 1.0, 48000}, {768000, 1.0, 48000}, {46000, 1.0, 44100}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rate);
        const std::string wav = pathIn(dir, ("source" + std::to_string(c.rate) + ".wav").c_str());
        const std::string mp3 = pathIn(dir, ("out" + std::to_string(c.rate) + ".mp3").c_str());
        // A 1 kHz tone needs a rate above 2000 to exist at all. Of the cases only the 1 Hz one
        // falls below this limit.
        const bool tone = c.rate >= 4000;
        if (tone) {
            ASSERT_TRUE(writeToneWav(wav, 1000, c.seconds, c.rate, 2, WavFormat::Float));
        } else {
            // Six interleaved values in two channels are three frames, which last 3 s at 1 Hz. The
            // MP3 must then hold 3 * 8000 = 24000 samples.
            ASSERT_TRUE(writeWav(wav, {0.2f, 0.2f, -0.2f, -0.2f, 0.1f, 0.1f}, c.rate, 2, WavFormat::Float));
        }
        int settings[4] = {0, 0, 0, 0};
        ASSERT_TRUE(vbmp3_encodeOpen(wav.c_str(), settings) & 0xFFFF) << lastError();
        EXPECT_EQ(settings[0], c.rate) << "the record reports the source";
        ASSERT_TRUE(vbmp3_encodeStart(mp3.c_str()) & 0xFFFF) << lastError();
        ASSERT_EQ(waitForConversion(), 2) << lastError();
        TrackInfo info{};
        ASSERT_TRUE(vbmp3_open(mp3.c_str(), &info) & 0xFFFF) << lastError();
        EXPECT_EQ(info.SamplingRate, c.mp3Rate);
        // Compared exactly: the silence an encoder adds at the start and end must not count.
        EXPECT_EQ(vbmp3_getTotalSamples(), std::lround(c.seconds * c.mp3Rate))
            << "the LAME tag's exact length";
        vbmp3_close();
        if (tone) {
            // The MP3 is played into a WAV file, so the tone can be measured on what the engine
            // really puts out.
            const std::string out = pathIn(dir, ("back" + std::to_string(c.rate) + ".wav").c_str());
            ASSERT_TRUE(vbmp3_setOutput(("wav:" + out).c_str()) & 0xFFFF);
            ASSERT_TRUE(vbmp3_open(mp3.c_str(), &info) & 0xFFFF);
            vbmp3_play();
            // Waits for state 0, the end of playback, for at most 12000 * 10 ms = 120 s.
            for (int i = 0; i < 12000 && vbmp3_getState(nullptr) != 0; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            vbmp3_close();
            // Puts the output back, or the next case's open would still be aimed at this WAV file.
            vbmp3_setOutput("null-fast");
            const Sound back = readWav(out);
            ASSERT_EQ(back.rate, c.mp3Rate);
            // Measured from a tenth of a second in (frame 4800 at 48000), so the start of the
            // sound does not disturb the count. A wrong resampling ratio would shift the pitch.
            EXPECT_NEAR(
                zeroCrossingHz(back.channel(0, back.rate / 10, back.frames() - back.rate / 10), back.rate),
                1000.0, 1.0);
        }
    }
}

TEST_F(Convert, DecodeOpenFileToSixteenBitWav)
{
    const std::string mp3 = pathIn(dir, "tone.mp3");
    const std::string wav = pathIn(dir, "decoded.wav");
    ASSERT_TRUE(writeToneMp3(mp3, 1000, 2.0, 44100, 2, 192));
    TrackInfo info{};
    ASSERT_TRUE(vbmp3_open(mp3.c_str(), &info) & 0xFFFF);
    ASSERT_TRUE(vbmp3_decodeWave(wav.c_str()) & 0xFFFF) << lastError();
    ASSERT_EQ(waitForConversion(), 2) << lastError();
    vbmp3_close();

    SF_INFO sf{};
    // Opened with libsndfile directly, since the sample format is not part of TrackInfo. sf stays
    // valid after sf_close because the test owns it.
    SNDFILE *f = sf_open(wav.c_str(), SFM_READ, &sf);
    ASSERT_NE(f, nullptr);
    sf_close(f);
    EXPECT_EQ(sf.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    const Sound sound = readWav(wav);
    EXPECT_EQ(sound.channels, 2);
    EXPECT_EQ(sound.rate, 44100);
    EXPECT_NEAR(sound.frames(), 88200, 1);
    // A sine of amplitude 0.5 has an RMS of 0.5 / sqrt(2), about 0.354. The margin allows for the
    // lossy MP3 step.
    EXPECT_NEAR(rms(sound.channel(0, 4410, 80000)), 0.5 / std::sqrt(2.0), 0.03);
    expectOpens(wav, 2, 44100, 2);
}

TEST_F(Convert, Mp3ToRmpAndBackKeepsTheMpegBytesAndTheTag)
{
    const std::string mp3 = pathIn(dir, "song.mp3");
    ASSERT_TRUE(writeToneMp3(mp3, 440, 2.2, 44100, 2, 128));
    const TagInfo tag = paddedTag("日本語のタイトル", "歌手", "Album", "2003", "", 17, 4);
    ASSERT_TRUE(vbmp3_setTagInfoEX(mp3.c_str(), &tag, 1, 1) & 0xFFFF);
    // Read after the tag is written, so these bytes include the tag that mpegFrames has to strip.
    const std::string original = readBytes(mp3);

    ASSERT_TRUE(vbmp3_changeRmp(mp3.c_str()) & 0xFFFF) << lastError();
    ASSERT_EQ(waitForConversion(), 2) << lastError();
    const std::string rmp = pathIn(dir, "song.rmp");
    const std::string rmpBytes = readBytes(rmp);
    // Stops the test here on a short file, as substr throws when its start lies past the end.
    ASSERT_GE(rmpBytes.size(), 20u);
    // The file is a RIFF: form type "RMP3" at offset 8, chunk id "data" at 12, the chunk's size at
    // 16 and its content from 20.
    EXPECT_EQ(rmpBytes.substr(8, 8), "RMP3data");
    EXPECT_EQ(rmpBytes.substr(20, mpegFrames(original).size()), mpegFrames(original));
    expectOpens(rmp, 2, 44100, 2);
    TagInfo rmpTag{};
    ASSERT_TRUE(vbmp3_getFileTagInfoEX(rmp.c_str(), &rmpTag) & 0xFFFF);
    EXPECT_STREQ(rmpTag.Title, "日本語のタイトル");
    EXPECT_EQ(rmpTag.GenreNumber, 17);

    // The way back writes song.mp3 beside the RMP, and would be refused while the first one is
    // still there.
    ASSERT_TRUE(QFile::remove(QString::fromStdString(mp3)));
    ASSERT_TRUE(vbmp3_changeMp3(rmp.c_str()) & 0xFFFF) << lastError();
    ASSERT_EQ(waitForConversion(), 2) << lastError();
    // Equal byte for byte, so the audio is moved between containers and not encoded again.
    EXPECT_EQ(mpegFrames(readBytes(mp3)), mpegFrames(original));
    TagInfo back{};
    ASSERT_TRUE(vbmp3_getFileTagInfoEX(mp3.c_str(), &back) & 0xFFFF);
    EXPECT_STREQ(back.Title, "日本語のタイトル");
    EXPECT_STREQ(back.Artist, "歌手");
    EXPECT_EQ(back.TrackNumber, 4);
    expectOpens(mp3, 2, 44100, 2);
}

TEST_F(Convert, RmpFromAnOldToolBecomesMp3)
{
    LIRANDEL_NEED_FIXTURES();
    const QString fixtures = testsupport::fixturesDir();
    const std::string rmp = pathIn(dir, "mpeg2.rmp");
    // Works on a copy, as the MP3 is written beside its source.
    ASSERT_TRUE(QFile::copy(QDir(fixtures).filePath("mpeg2.rmp"), QString::fromStdString(rmp)));
    ASSERT_TRUE(vbmp3_changeMp3(rmp.c_str()) & 0xFFFF) << lastError();
    ASSERT_EQ(waitForConversion(), 2) << lastError();
    const std::string mp3 = pathIn(dir, "mpeg2.mp3");
    // The data chunk: 16 384 bytes from offset 20.
    EXPECT_EQ(mpegFrames(readBytes(mp3)), readBytes(rmp).substr(20, 16384));
    expectOpens(mp3, 1, 22050, 5);
    TagInfo tag{};
    ASSERT_TRUE(vbmp3_getFileTagInfoEX(mp3.c_str(), &tag) & 0xFFFF);
    EXPECT_STREQ(tag.GenreName, "A Cappella");
}

TEST_F(Convert, ExistingTargetIsNeverOverwritten)
{
    const std::string mp3 = pathIn(dir, "a.mp3");
    const std::string wav = pathIn(dir, "a.wav");
    const std::string rmp = pathIn(dir, "a.rmp");
    ASSERT_TRUE(writeToneMp3(mp3, 440, 0.5, 44100, 2, 128));
    ASSERT_TRUE(writeToneWav(wav, 440, 0.5, 44100, 2));
    // A valid RMP made from the MP3, so that the existing target is the only ground for refusing
    // the conversion below.
    ASSERT_TRUE(writeBytes(rmp, rmpFile(readBytes(mp3))));
    const std::string mp3Bytes = readBytes(mp3), wavBytes = readBytes(wav), rmpBytes = readBytes(rmp);

    EXPECT_FALSE(vbmp3_changeRmp(mp3.c_str()) & 0xFFFF);
    EXPECT_NE(lastError().find("exists"), std::string::npos) << lastError();
    EXPECT_FALSE(vbmp3_changeMp3(rmp.c_str()) & 0xFFFF);
    int settings[4] = {};
    // Opening a source touches no target, so it succeeds; the refusal comes from the start, which
    // names the target.
    ASSERT_TRUE(vbmp3_encodeOpen(wav.c_str(), settings) & 0xFFFF);
    EXPECT_FALSE(vbmp3_encodeStart(mp3.c_str()) & 0xFFFF);
    TrackInfo info{};
    ASSERT_TRUE(vbmp3_open(mp3.c_str(), &info) & 0xFFFF);
    EXPECT_FALSE(vbmp3_decodeWave(wav.c_str()) & 0xFFFF);
    vbmp3_close();

    EXPECT_EQ(readBytes(mp3), mp3Bytes);
    EXPECT_EQ(readBytes(wav), wavBytes);
    EXPECT_EQ(readBytes(rmp), rmpBytes);
    // Only the three files made above: the refused conversions left no temporary file.
    EXPECT_EQ(entriesIn(dir), 3);
}

TEST_F(Convert, StartErrorsAreReportedAtOnce)
{
    const std::string mp3 = pathIn(dir, "a.mp3");
    const std::string wav = pathIn(dir, "a.wav");
    ASSERT_TRUE(writeToneMp3(mp3, 440, 0.5, 44100, 2, 128));
    ASSERT_TRUE(writeToneWav(wav, 440, 0.5, 44100, 2));
    int settings[4] = {};
    // Relies on SetUp having closed any track.
    EXPECT_FALSE(vbmp3_decodeWave(pathIn(dir, "x.wav").c_str()) & 0xFFFF) << "no file is open";
    EXPECT_FALSE(vbmp3_encodeStart(pathIn(dir, "x.mp3").c_str()) & 0xFFFF) << "nothing opened for encoding";
    EXPECT_FALSE(vbmp3_encodeOpen(pathIn(dir, "missing.wav").c_str(), settings) & 0xFFFF);
    EXPECT_FALSE(vbmp3_encodeOpen(mp3.c_str(), settings) & 0xFFFF) << "an MP3 is no WAV source";
    EXPECT_FALSE(vbmp3_changeRmp(wav.c_str()) & 0xFFFF) << "a WAV is no MP3";
    EXPECT_FALSE(vbmp3_changeMp3(mp3.c_str()) & 0xFFFF) << "an MP3 is no RMP";
    EXPECT_FALSE(vbmp3_changeRmp(pathIn(dir, "missing.mp3").c_str()) & 0xFFFF);
    EXPECT_FALSE(lastError().empty());
    // Only the two sources remain, so a failed start creates no file.
    EXPECT_EQ(entriesIn(dir), 2);
}

TEST_F(Convert, EncodeStopRemovesThePartialOutput)
{
    EXPECT_TRUE(vbmp3_encodeStop() & 0xFFFF) << "a no-op when idle";
    const std::string wav = pathIn(dir, "long.wav");
    const std::string mp3 = pathIn(dir, "long.mp3");
    // Four minutes of sound, long enough for the encode to be still running at the checks below
    // and when it is stopped.
    ASSERT_TRUE(writeToneWav(wav, 440, 240.0, 44100, 2));
    int settings[4] = {};
    ASSERT_TRUE(vbmp3_encodeOpen(wav.c_str(), settings) & 0xFFFF);
    ASSERT_TRUE(vbmp3_encodeStart(mp3.c_str()) & 0xFFFF);
    ASSERT_EQ(vbmp3_getConvertState(nullptr), 1);
    EXPECT_FALSE(vbmp3_changeRmp(wav.c_str()) & 0xFFFF) << "one conversion at a time";
    // Gives the encoder time to begin its output, so there is something for the stop to remove.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    vbmp3_encodeStop();
    // Checked without waiting: when vbmp3_encodeStop returns, the conversion must be over and its
    // files gone.
    EXPECT_EQ(vbmp3_getConvertState(nullptr), 0);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(mp3)));
    EXPECT_EQ(entriesIn(dir), 1) << "no temporary file left behind";
}

} // namespace
