// Damaged and foreign files: refused with a message, or played as far as they
// are valid; never a crash, a hang or unbounded memory.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>

#include "PlaybackHelpers.h"

namespace enginetest
{
namespace
{

// Either leaves the open result unchecked but not what follows: a refusal must still leave a
// message and state 0, and a file that opens must still play to its end within the limits.
enum class Expect { Refused, Plays, Either };

// Packs the value with its lowest byte first, as RIFF sizes are stored: 0x7FFFFFF0 gives F0 FF FF
// 7F. The string is built from a list of four chars, so zero bytes count too and le32(0) is four
// bytes long, not empty.
std::string le32(uint32_t v)
{
    return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
                       static_cast<char>((v >> 16) & 0xFF), static_cast<char>(v >> 24)};
}

std::string mp3Bytes(const std::string &scratch, double seconds = 2.0)
{
    writeToneMp3(scratch, 440, seconds);
    return readBytes(scratch);
}

std::string wavBytes(const std::string &scratch)
{
    writeToneWav(scratch, 440, 1.0);
    return readBytes(scratch);
}

// The offset of a chunk's id in a RIFF file.
size_t chunkAt(const std::string &riff, const char *id)
{
    // The search starts behind the 12-byte RIFF header. Callers add a field offset to the result
    // without testing for npos, so the chunk must be there.
    return riff.find(id, 12);
}

struct BadCase {
    const char *name;
    // Makes the file's bytes; scratch is a path it may use for a valid file.
    std::function<std::string(const std::string &scratch)> bytes;
    Expect expect;
};

const BadCase kCases[] = {
    {"empty", [](auto &) { return std::string(); }, Expect::Refused},
    {"one_byte", [](auto &) { return std::string("\xFF"); }, Expect::Refused},
    {"random_small", [](auto &) { return randomBytes(700, 1); }, Expect::Refused},
    {"random_large", [](auto &) { return randomBytes(300000, 2); }, Expect::Refused},
    {"random_after_sync", [](auto &) { return "\xFF\xFB\x90\x64" + randomBytes(50000, 3); }, Expect::Refused},
    {"text", [](auto &) { return std::string(5000, 'a'); }, Expect::Refused},
    {"mp3_truncated_half",
     [](auto &s) {
         auto b = mp3Bytes(s);
         // The cut lies 77 bytes past the middle and takes no notice of frame borders, so the last
         // frame may be incomplete.
         return b.substr(0, b.size() / 2 + 77);
     },
     Expect::Plays},
    {"mp3_only_headers", [](auto &s) { return mp3Bytes(s).substr(0, 600); }, Expect::Either},
    {"mp3_garbage_in_the_middle",
     [](auto &s) {
         auto b = mp3Bytes(s);
         // 3000 bytes replace 3000 bytes, so the file keeps its length and valid frames stand on
         // both sides of the damage.
         return b.replace(b.size() / 3, 3000, randomBytes(3000, 4));
     },
     Expect::Plays},
    {"id3v2_size_beyond_file",
     [](auto &s) { return std::string("ID3\x03\x00\x00\x7F\x7F\x7F\x7F", 10) + mp3Bytes(s); }, Expect::Plays},
    {"id3v2_only",
     [](auto &) { return std::string("ID3\x03\x00\x00\x00\x00\x10\x00", 10) + std::string(2048, '\0'); },
     Expect::Refused},
    {"wav_header_only", [](auto &s) { return wavBytes(s).substr(0, 44); }, Expect::Refused},
    {"wav_truncated",
     [](auto &s) {
         auto b = wavBytes(s);
         return b.substr(0, b.size() / 3);
     },
     Expect::Plays},
    {"wav_data_size_lies",
     [](auto &s) {
         auto b = wavBytes(s);
         // The size field follows the four-byte id. It now claims almost 2 GiB, while the file
         // holds one second of sound.
         return b.replace(chunkAt(b, "data") + 4, 4, le32(0x7FFFFFF0));
     },
     Expect::Plays},
    {"wav_riff_size_lies", [](auto &s) { return wavBytes(s).replace(4, 4, le32(0xFFFFFFF0)); },
     Expect::Plays},
    {"wav_zero_channels",
     [](auto &s) {
         auto b = wavBytes(s);
         // In the fmt chunk, id and size take 8 bytes and the format tag 2, so the channel count
         // is at 10 and the sample rate at 12.
         return b.replace(chunkAt(b, "fmt ") + 10, 2, std::string(2, '\0'));
     },
     Expect::Refused},
    {"wav_zero_rate",
     [](auto &s) {
         auto b = wavBytes(s);
         return b.replace(chunkAt(b, "fmt ") + 12, 4, le32(0));
     },
     Expect::Refused},
    {"wav_fmt_size_beyond_file",
     [](auto &s) {
         auto b = wavBytes(s);
         return b.replace(chunkAt(b, "fmt ") + 4, 4, le32(0x7FFFFFF0));
     },
     Expect::Either},
    {"rmp_data_size_beyond_file",
     [](auto &s) {
         const auto mp3 = mp3Bytes(s);
         // The MP3 data starts at offset 20: 12 bytes of RIFF header, then the data chunk's id and
         // size. Both sizes reach far beyond the end.
         return "RIFF" + le32(0x7FFFFFF0) + "RMP3" + "data" + le32(0x7FFFFFF0) + mp3;
     },
     Expect::Plays},
    {"rmp_without_data", [](auto &) { return "RIFF" + le32(4) + "RMP3"; }, Expect::Refused},
    {"rmp_random_data",
     [](auto &) { return "RIFF" + le32(20012) + "RMP3data" + le32(20000) + randomBytes(20000, 5); },
     Expect::Refused},
};

class BadInputTest : public EngineTest, public ::testing::WithParamInterface<BadCase>
{
};

TEST_P(BadInputTest, IsRefusedOrPlaysWhatIsValid)
{
    const BadCase &c = GetParam();
    // Each case gets the ending .mp3, the WAV and RMP ones too, so the name is no help in telling
    // the format.
    const std::string file = path(std::string(c.name) + ".mp3");
    ASSERT_TRUE(writeBytes(file, c.bytes(path("scratch"))));
    TrackInfo info{};
    const bool opened = ok(vbmp3_open(file.c_str(), &info));
    if (c.expect == Expect::Refused) {
        EXPECT_FALSE(opened);
    }
    if (c.expect == Expect::Plays) {
        EXPECT_TRUE(opened);
    }
    if (!opened) {
        char message[256] = {};
        EXPECT_TRUE(ok(vbmp3_getLastError(message, sizeof message)));
        EXPECT_GT(std::strlen(message), 0u);
        int p = -1;
        EXPECT_EQ(vbmp3_getState(&p), 0);
        return;
    }
    EXPECT_GE(info.Channels, 1);
    EXPECT_LE(info.Channels, 2);
    // The valid sources last one or two seconds, so a length taken from a false size field would
    // show here.
    EXPECT_LE(info.TotalSeconds, 3);
    vbmp3_play();
    // The wait has a limit, so playback that never ends fails the test instead of blocking the
    // run.
    EXPECT_TRUE(waitForState(0, 20000));
    EXPECT_LE(vbmp3_getTotalSamples(), 3 * 48000);
}

// The case names become test names, so they must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Files, BadInputTest, ::testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(EngineTest, MissingFileIsRefusedWithAMessage)
{
    TrackInfo info{};
    EXPECT_FALSE(ok(vbmp3_open(path("nothing-here.mp3").c_str(), &info)));
    char message[256] = {};
    EXPECT_TRUE(ok(vbmp3_getLastError(message, sizeof message)));
    EXPECT_FALSE(ok(vbmp3_open("", &info)));
    EXPECT_FALSE(ok(vbmp3_open(dir.path().toUtf8().constData(), &info))); // a folder
}

} // namespace
} // namespace enginetest
