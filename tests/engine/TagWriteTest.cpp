// Writing tags: what is written reads back, ID3v1 carries Japanese as Shift_JIS,
// and a write that fails leaves the file as it was.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "AsUser.h"
#include "TagTestFiles.h"
#include "ToneFiles.h"
#include "vbmp3.h"

using namespace enginetest;

namespace
{

// Written out as bytes so that the ID3v1 check compares with fixed values and does not depend on a
// converter.
const std::string kJapaneseSjis = "\x93\xFA\x96\x7B\x8C\xEA\x82\xCC\x83\x5E\x83\x43\x83\x67\x83\x8B";

// The position of a kind is the number shown in failure messages: 0 is Mp3, 3 is Rmp.
enum class Kind { Mp3, Mp2, Wav, Rmp };

// Returns the path of the new sound, or an empty string when writing it failed. An Rmp is made
// from a finished MP3, whose bytes rmpFile wraps in a RIFF form, so source.mp3 stays in the folder
// beside it.
std::string makeSound(const QTemporaryDir &dir, Kind kind)
{
    const std::string mp3 = pathIn(dir, "source.mp3");
    switch (kind) {
    case Kind::Mp3:
        return writeToneMp3(mp3, 440, 0.5, 44100, 2, 128) ? mp3 : std::string();
    case Kind::Mp2: {
        const std::string mp2 = pathIn(dir, "tone.mp2");
        return writeToneMp2(mp2, 440, 0.5, 44100, 2, 192) ? mp2 : std::string();
    }
    case Kind::Wav: {
        const std::string wav = pathIn(dir, "tone.wav");
        return writeToneWav(wav, 440, 0.3, 44100, 2) ? wav : std::string();
    }
    case Kind::Rmp: {
        const std::string rmp = pathIn(dir, "tone.rmp");
        return writeToneMp3(mp3, 440, 0.5, 44100, 2, 128) && writeBytes(rmp, rmpFile(readBytes(mp3)))
                   ? rmp
                   : std::string();
    }
    }
    return {};
}

struct Texts {
    const char *what;
    std::string title, artist, album, comment;
};

const Texts kTexts[] = {
    {"japanese", "日本語のタイトル", "歌手の名前", "アルバム", "コメントです"},
    {"latin-1", "Café au lait", "Björk", "Åsa", "Crème brûlée"},
    {"ascii", "Title", "Artist", "Album", "Comment"},
};

// Each of the twelve pairs of format and text set gets its own folder, so no tag from an earlier
// round can be read back by mistake.
TEST(TagWrite, WrittenTagsReadBackInEveryFormat)
{
    ASSERT_TRUE(vbmp3_init() & 0xFFFF);
    for (Kind kind : {Kind::Mp3, Kind::Mp2, Kind::Wav, Kind::Rmp}) {
        for (const Texts &t : kTexts) {
            QTemporaryDir dir;
            const std::string path = makeSound(dir, kind);
            ASSERT_FALSE(path.empty());
            // paddedTag fills the fields with spaces, and the year has one of its own. The
            // comparisons below are exact, so they fail if that padding comes back with the texts.
            const TagInfo in = paddedTag(t.title, t.artist, t.album, "2001 ", t.comment, 17, 7);
            ASSERT_TRUE(vbmp3_setTagInfoEX(path.c_str(), &in, 1, 1) & 0xFFFF) << t.what;
            TagInfo out{};
            ASSERT_TRUE(vbmp3_getFileTagInfoEX(path.c_str(), &out) & 0xFFFF) << t.what;
            const std::string where =
                std::string(t.what) + " in kind " + std::to_string(static_cast<int>(kind));
            EXPECT_EQ(std::string(out.Title), t.title) << where;
            EXPECT_EQ(std::string(out.Artist), t.artist) << where;
            EXPECT_EQ(std::string(out.Album), t.album) << where;
            EXPECT_EQ(std::string(out.Comment), t.comment) << where;
            EXPECT_STREQ(out.Year, "2001") << where;
            EXPECT_EQ(out.GenreNumber, 17) << where;
            // The record passed in has no genre name, only the number 17, so the name must come
            // from the number.
            EXPECT_STREQ(out.GenreName, "Rock") << where;
            EXPECT_EQ(out.TrackNumber, 7) << where;
            // Opening the file again shows that adding the tag left it a sound the engine can
            // still read.
            TrackInfo info{};
            EXPECT_TRUE(vbmp3_open(path.c_str(), &info) & 0xFFFF) << where << ": still plays";
            vbmp3_close();
        }
    }
}

TEST(TagWrite, Id3v1HoldsJapaneseAsShiftJis)
{
    QTemporaryDir dir;
    const std::string path = makeSound(dir, Kind::Mp3);
    // Twenty kanji: 40 bytes of Shift_JIS, cut to the 30 of the field on a character.
    const std::string longTitle = "一二三四五六七八九十一二三四五六七八九十";
    const TagInfo in = paddedTag(longTitle, "日本語のタイトル", "", "", "", 0, 0);
    // The last two arguments switch ID3v1 and ID3v2 on or off. With ID3v2 off, the title read back
    // below is the shortened one from the 128-byte block.
    ASSERT_TRUE(vbmp3_setTagInfoEX(path.c_str(), &in, 1, 0) & 0xFFFF);

    const std::string bytes = readBytes(path);
    ASSERT_GE(bytes.size(), 128u);
    const std::string tag = bytes.substr(bytes.size() - 128);
    ASSERT_EQ(tag.substr(0, 3), "TAG");
    // The artist begins at byte 33, after the 3 bytes of "TAG" and the 30 of the title.
    EXPECT_EQ(tag.substr(33, kJapaneseSjis.size()), kJapaneseSjis) << "artist field in Shift_JIS";

    TagInfo out{};
    ASSERT_TRUE(vbmp3_getFileTagInfoEX(path.c_str(), &out) & 0xFFFF);
    // The 30-byte field holds 15 kanji of two bytes each. The record read back is UTF-8, where
    // each of them takes three bytes, hence 15 * 3 = 45.
    EXPECT_EQ(std::string(out.Title), longTitle.substr(0, 15 * 3));
    EXPECT_EQ(std::string(out.Artist), "日本語のタイトル");
    EXPECT_EQ(out.GenreNumber, 0);
}

// The second write replaces the whole first tag: a field of spaces only counts as empty and
// removes the old text, and track 0 removes the number. Genre -1 is the exception and leaves the
// stored 80 alone.
TEST(TagWrite, EmptyFieldsAreRemovedAndAnUnknownGenreKept)
{
    QTemporaryDir dir;
    const std::string path = makeSound(dir, Kind::Mp3);
    TagInfo first = paddedTag("Title", "Artist", "Album", "1999", "Comment", 80, 3);
    ASSERT_TRUE(vbmp3_setTagInfoEX(path.c_str(), &first, 1, 1) & 0xFFFF);
    // The editor sends -1 when no genre is selected.
    TagInfo second = paddedTag("New", "", "", "", "", -1, 0);
    ASSERT_TRUE(vbmp3_setTagInfoEX(path.c_str(), &second, 1, 1) & 0xFFFF);
    TagInfo out{};
    ASSERT_TRUE(vbmp3_getFileTagInfoEX(path.c_str(), &out) & 0xFFFF);
    EXPECT_STREQ(out.Title, "New");
    EXPECT_STREQ(out.Artist, "");
    EXPECT_STREQ(out.Year, "");
    EXPECT_EQ(out.TrackNumber, 0);
    EXPECT_EQ(out.GenreNumber, 80);
}

// Permission bits do not hold back root, so the checks below mean something only when run as an
// ordinary user.
TEST(TagWrite, FailedWriteLeavesTheFileByteIdentical)
{
    if (testsupport::rerunAsUser())
        return;
    QTemporaryDir dir;
    // A read-only song, in a read-only folder and in a writable one (the
    // writable song in a read-only folder is tagged where it is).
    for (const bool folderReadOnly : {true, false}) {
        const QString roDir = QDir(dir.path()).filePath(folderReadOnly ? "readonly" : "writable");
        ASSERT_TRUE(QDir().mkdir(roDir));
        const std::string tagged = QDir(roDir).filePath("tagged.mp3").toStdString();
        ASSERT_TRUE(writeToneMp3(tagged, 440, 0.5, 44100, 2, 128));
        const TagInfo original = paddedTag("Original", "Artist", "", "", "", 0, 1);
        ASSERT_TRUE(vbmp3_setTagInfoEX(tagged.c_str(), &original, 1, 1) & 0xFFFF);
        // In the writable folder, a new copy could still be renamed over this song, since that
        // needs rights on the folder only. The write must fail there too, so the song's own mode
        // has to be respected.
        QFile::setPermissions(QString::fromStdString(tagged), QFileDevice::ReadOwner);
        // Without write permission no temporary file can be made beside the song; the execute bit
        // stays so that the song can still be reached.
        if (folderReadOnly)
            QFile::setPermissions(roDir, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        const std::string before = readBytes(tagged);
        const TagInfo changed = paddedTag("Changed", "Changed", "", "", "", 1, 1);
        EXPECT_FALSE(vbmp3_setTagInfoEX(tagged.c_str(), &changed, 1, 1) & 0xFFFF) << folderReadOnly;
        EXPECT_TRUE(readBytes(tagged) == before) << folderReadOnly << ": the file is as it was";
        EXPECT_EQ(QDir(roDir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 1);
        // The folder gets its write permission back first, because removing the song changes the
        // folder. Both must be gone by the end, as the last check counts what is left in dir.
        QFile::setPermissions(roDir,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QFile::setPermissions(QString::fromStdString(tagged),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QFile::remove(QString::fromStdString(tagged));
        QDir().rmdir(roDir);
    }

    // Files that are no sound TagLib could put a tag on.
    std::string noise(3000, '\0');
    // 251 is prime, so the bytes run through 0 to 250 in a mixed order (0, 138, 25, ...) and then
    // repeat. 0xFF never occurs, so the noise cannot hold the start of an MPEG frame.
    for (size_t i = 0; i < noise.size(); ++i)
        noise[i] = static_cast<char>((i * 7919) % 251);
    // The explicit length 16 keeps the NUL bytes of the RIFF size. That header breaks off right
    // after the name of its fmt chunk, so it describes no sound.
    for (const std::string &bytes : {std::string(), noise, std::string("RIFF\x10\0\0\0WAVEfmt ", 16)}) {
        const std::string path = pathIn(dir, "foreign.mp3");
        ASSERT_TRUE(writeBytes(path, bytes));
        const TagInfo tag = paddedTag("Title", "", "", "", "", 1, 1);
        EXPECT_FALSE(vbmp3_setTagInfoEX(path.c_str(), &tag, 1, 1) & 0xFFFF) << bytes.size();
        EXPECT_EQ(readBytes(path), bytes);
    }
    // The song folders were removed in the loop above and foreign.mp3 is overwritten in each
    // round, so it is the one entry that may remain.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 1)
        << "no temporary file left behind";
}

} // namespace
