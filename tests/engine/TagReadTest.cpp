// Reading tags as other programs wrote them, the genre table, and damaged files.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <functional>

#include "TagTestFiles.h"
#include "TestSupport.h"
#include "ToneFiles.h"
#include "vbmp3.h"

using namespace enginetest;

namespace
{

// Eight characters of two bytes each, 16 bytes in all. Some of the second bytes are plain ASCII
// values (0x7B, 0x5E, 0x43, 0x67), so a reader that judges single bytes would take them for
// letters and signs.
const std::string kJapaneseSjis = "\x93\xFA\x96\x7B\x8C\xEA\x82\xCC\x83\x5E\x83\x43\x83\x67\x83\x8B";
const std::string kJapanese = "日本語のタイトル";
const std::string kArtistSjis = "\x89\xCC\x8E\xE8"; // 歌手
const std::string kArtist = "歌手";

// A new fixture is built for each test, so each has its own folder, which QTemporaryDir deletes
// afterwards. A fatal failure in SetUp keeps the test body from running, so the tests can rely on
// both sounds being there.
class TagRead : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        mp3 = pathIn(dir, "tone.mp3");
        ASSERT_TRUE(writeToneMp3(mp3, 440, 0.5, 44100, 2, 128));
        wav = pathIn(dir, "tone.wav");
        ASSERT_TRUE(writeToneWav(wav, 440, 0.2, 22050, 1));
    }
    // A RIFF/WAVE file with extra chunks after its own.
    std::string wavWith(const std::string &chunks)
    {
        // The RIFF size in bytes 4 to 7 counts what follows the first 8 bytes, so it has to grow
        // with the appended chunks: 1000 bytes plus 62 more store 1054. With the old size the new
        // chunks would lie outside the RIFF form.
        std::string bytes = readBytes(wav);
        bytes += chunks;
        const std::string size = le32(static_cast<uint32_t>(bytes.size() - 8));
        bytes.replace(4, 4, size);
        return bytes;
    }
    QTemporaryDir dir;
    std::string mp3;
    std::string wav;
};

// The build function returns the bytes of a whole file and puts both texts in exactly as given, so
// one set of raw texts can be tried in every place.
struct LegacyCase {
    const char *what;
    std::function<std::string(const std::string &mpeg, const std::string &wavBytes, const std::string &title,
                              const std::string &artist)>
        build;
};

// Every place where old tools left 8-bit text: ID3v1, Latin-1 ID3v2 frames,
// the INFO list of WAV and RMP, and the IID3 copy inside an RMP.
const LegacyCase kLegacyPlaces[] = {
    {"mp3 id3v1", [](auto &mpeg, auto &, auto &t, auto &a) { return mpeg + id3v1(t, a); }},
    {"mp3 id3v2.3 latin-1 frames",
     [](auto &mpeg, auto &, auto &t, auto &a) {
         return id3v23Latin1({{"TIT2", t}, {"TPE1", a}}) + mpeg;
     }},
    {"rmp info",
     [](auto &mpeg, auto &, auto &t, auto &a) {
         return rmpFile(mpeg, infoList({{"INAM", t}, {"IART", a}}));
     }},
    {"rmp iid3 only",
     [](auto &mpeg, auto &, auto &t, auto &a) {
         // There is no INAM or IART here, so the texts can come only from the 128-byte ID3v1
         // block, which infoList stores without an added NUL.
         return rmpFile(mpeg, infoList({{"IID3", id3v1(t, a)}}));
     }},
};

// The Latin-1 words test the other side of the choice: 0xE9 can begin a Shift_JIS pair, but at the
// end of "Caf\xE9" no second byte follows, so it has to be read as é.
TEST_F(TagRead, ShiftJisBytesReadAsJapaneseAndLatin1StaysLatin1)
{
    const std::string mpeg = readBytes(mp3);
    for (const LegacyCase &c : kLegacyPlaces) {
        // Both tuples must have the same type for the braced list to work in a range-for, so the
        // second one spells out std::string; bare literals would make it a tuple of const char *.
        for (const auto &[title, artist, wantTitle, wantArtist] :
             {std::tuple{kJapaneseSjis, kArtistSjis, kJapanese, kArtist},
              std::tuple{std::string("Caf\xE9"), std::string("Bj\xF6rk"), std::string("Café"),
                         std::string("Björk")}}) {
            // The extension names no format, so the MP3 and RMP cases have to be told apart by
            // their contents.
            const std::string path = pathIn(dir, "legacy.bin");
            ASSERT_TRUE(writeBytes(path, c.build(mpeg, {}, title, artist)));
            TagInfo tag{};
            ASSERT_TRUE(vbmp3_getFileTagInfoEX(path.c_str(), &tag) & 0xFFFF) << c.what;
            EXPECT_EQ(std::string(tag.Title), wantTitle) << c.what;
            EXPECT_EQ(std::string(tag.Artist), wantArtist) << c.what;
        }
    }
}

// The title is Shift_JIS and the artist Latin-1 within one list, so the encoding has to be settled
// for each field and not once for the file.
TEST_F(TagRead, WavInfoListInShiftJis)
{
    const std::string path = pathIn(dir, "info.wav");
    ASSERT_TRUE(
        writeBytes(path, wavWith(infoList({{"INAM", kJapaneseSjis}, {"IART", "Caf\xE9"}, {"IPRT", "3"}}))));
    TagInfo tag{};
    ASSERT_TRUE(vbmp3_getFileTagInfoEX(path.c_str(), &tag) & 0xFFFF);
    EXPECT_EQ(std::string(tag.Title), kJapanese);
    EXPECT_EQ(std::string(tag.Artist), "Café");
    EXPECT_EQ(tag.TrackNumber, 3);
}

// Two fields are converted on the way: the full date in ICRD is cut to its year, "1999", and the
// genre name "Rock" is also turned into its number, 17.
TEST_F(TagRead, RmpInfoFieldsAndGenre)
{
    const std::string path = pathIn(dir, "full.rmp");
    ASSERT_TRUE(writeBytes(path, rmpFile(readBytes(mp3), infoList({{"INAM", "Title"},
                                                                   {"IART", "Artist"},
                                                                   {"IPRD", "Album"},
                                                                   {"ICMT", "Comment"},
                                                                   {"ICRD", "1999-04-01"},
                                                                   {"IGNR", "Rock"},
                                                                   {"IPRT", "12"}}))));
    TagInfo tag{};
    ASSERT_TRUE(vbmp3_getFileTagInfoEX(path.c_str(), &tag) & 0xFFFF);
    EXPECT_STREQ(tag.Title, "Title");
    EXPECT_STREQ(tag.Artist, "Artist");
    EXPECT_STREQ(tag.Album, "Album");
    EXPECT_STREQ(tag.Comment, "Comment");
    EXPECT_STREQ(tag.Year, "1999");
    EXPECT_EQ(tag.GenreNumber, 17);
    EXPECT_STREQ(tag.GenreName, "Rock");
    EXPECT_EQ(tag.TrackNumber, 12);
}

// A tag that yields a genre but no title and no track still counts as found: the read succeeds,
// with an empty title and track 0.
TEST(TagFixture, RmpFromAnOldToolReadsItsInfoList)
{
    LIRANDEL_NEED_FIXTURES();
    const QString fixtures = testsupport::fixturesDir();
    const std::string path = QDir(fixtures).filePath("mpeg2.rmp").toStdString();
    TagInfo tag{};
    ASSERT_TRUE(vbmp3_getFileTagInfoEX(path.c_str(), &tag) & 0xFFFF);
    // The file's INFO list holds its genre; its IID3 copy holds only the number.
    EXPECT_STREQ(tag.GenreName, "A Cappella");
    EXPECT_EQ(tag.GenreNumber, 123);
    EXPECT_STREQ(tag.Title, "");
    EXPECT_EQ(tag.TrackNumber, 0);
}

// Names end at 191. From 192 to 255 the call still succeeds and gives "Unknown", as 255 is what
// ID3v1 files use for no genre.
TEST(TagGenre, NamesFromTheTable)
{
    const std::pair<int, const char *> named[] = {{0, "Blues"},        {1, "Classic Rock"}, {17, "Rock"},
                                                  {123, "A Cappella"}, {191, "Psybient"},   {192, "Unknown"},
                                                  {255, "Unknown"}};
    for (const auto &[number, name] : named) {
        TagInfo tag{};
        tag.GenreNumber = number;
        EXPECT_TRUE(vbmp3_getGenre(&tag) & 0xFFFF) << number;
        EXPECT_STREQ(tag.GenreName, name) << number;
    }
    // Outside 0 to 255 the call fails but still fills in the name. The record starts zeroed, so
    // "Unknown" can only have been written by the call.
    for (int outside : {-1, 256, 100000}) {
        TagInfo tag{};
        tag.GenreNumber = outside;
        EXPECT_FALSE(vbmp3_getGenre(&tag) & 0xFFFF) << outside;
        EXPECT_STREQ(tag.GenreName, "Unknown");
    }
}

TEST_F(TagRead, DamagedAndForeignFilesAreRefused)
{
    std::string random(4096, '\0');
    // A fixed seed gives the same bytes in each run. The product wraps at 32 bits, and the top
    // byte is taken because the low bits of such a generator repeat after short periods; the first
    // byte is 0xD3.
    uint32_t x = 12345;
    for (char &c : random) {
        x = x * 1103515245 + 12345;
        c = static_cast<char>(x >> 24);
    }
    const std::string mpeg = readBytes(mp3);
    // The length 10 is given because the literal holds NUL bytes that would end it early. Each
    // size byte carries 7 bits, so four times 0x7F claims 268435455 bytes in a file of 2014.
    const std::string hugeId3 = std::string("ID3\x04\x00\x00\x7F\x7F\x7F\x7F", 10) + "TIT2";
    // Each oversized chunk claims 1 GiB (1u << 30). In the WAV case wavWith still sets a true RIFF
    // size, so only the list's own sizes are wrong; in the first RMP case the INFO list lies
    // inside the range that the data chunk claims.
    const std::pair<const char *, std::string> cases[] = {
        {"empty", ""},
        {"random bytes", random},
        {"a truncated mp3 without tag", mpeg.substr(0, 1000)},
        {"an id3v2 tag claiming more than the file", hugeId3 + mpeg.substr(0, 2000)},
        {"a wav whose info list claims more than the file",
         wavWith("LIST" + le32(1u << 30) + "INFOINAM" + le32(6) + "Title")},
        {"an rmp whose data chunk claims more than the file",
         "RIFF" + le32(100) + "RMP3data" + le32(1u << 30) + mpeg.substr(0, 500) + infoList({{"INAM", "x"}})},
        {"an rmp whose info list claims more than the file",
         rmpFile(mpeg.substr(0, 500)) + "LIST" + le32(1u << 30) + "INFOINAM" + le32(2) + "x"},
    };
    for (const auto &[what, bytes] : cases) {
        const std::string path = pathIn(dir, "bad.mp3");
        ASSERT_TRUE(writeBytes(path, bytes));
        TagInfo tag{};
        EXPECT_FALSE(vbmp3_getFileTagInfoEX(path.c_str(), &tag) & 0xFFFF) << what;
    }
    TagInfo tag{};
    EXPECT_FALSE(vbmp3_getFileTagInfoEX(pathIn(dir, "missing.mp3").c_str(), &tag) & 0xFFFF);
    // The buffer starts zeroed, so a non-empty message shows that the failed read of the missing
    // file left an error text to fetch.
    char message[256] = {};
    EXPECT_TRUE(vbmp3_getLastError(message, sizeof message) & 0xFFFF);
    EXPECT_STRNE(message, "");
}

} // namespace
