// The byte form of the list files and how damaged files read.
#include <QFile>
#include <gtest/gtest.h>

#include "SongListFixture.h"
#include "songlist/ListFile.h"

using songlist::ListFile;
using songlist::SongEntry;
using songlist::SongList;
using namespace songlisttest;

TEST(ListFile, BlueSkyEntryIsThirtySevenBytes)
{
    // The name takes 8 + 2 quotes + CR LF = 12 bytes and the path 21 + 2 + 2 = 25, which makes 37.
    // Backslashes are written as they are, without escaping.
    const QByteArray bytes = ListFile::encode({SongEntry{"Blue Sky", "D:\\Music\\Blue Sky.mp3"}});
    EXPECT_EQ(bytes, QByteArray("\"Blue Sky\"\r\n\"D:\\Music\\Blue Sky.mp3\"\r\n"));
    EXPECT_EQ(bytes.size(), 37);
    EXPECT_EQ(ListFile::encode({}), QByteArray());
}

TEST(ListFile, DamagedFilesReadWhatTheyHold)
{
    const QByteArray sjisName = QByteArray("\x93\xfa\x96\x7b", 4); // 日本 in Shift_JIS
    const QByteArray hugeName(2 * 1024 * 1024, 'x');
    // An array keeps the inner NUL, and sizeof minus one leaves out just the terminator. A
    // QByteArray made from a plain C string would stop after the a.
    static const char nulBytes[] = "\"a\0b\"\r\n\"/m/a.mp3\"\r\n";
    struct Case {
        const char *what;
        QByteArray bytes;
        QList<SongEntry> expected;
    };
    // Fields are taken in pairs, a name and then a path. In the unterminated case the path ends
    // with its line, so "b" starts a new pair, finds no path and is dropped.
    const QList<Case> cases = {
        {"commas stay inside quotes", "\"a, b\"\r\n\"/m/a, b.mp3\"\r\n", {{"a, b", "/m/a, b.mp3"}}},
        {"LF alone ends lines too",
         "\"a\"\n\"/m/a.mp3\"\n\"b\"\n\"/m/b.mp3\"\n",
         {{"a", "/m/a.mp3"}, {"b", "/m/b.mp3"}}},
        {"an odd field count drops the name without a path",
         "\"a\"\r\n\"/m/a.mp3\"\r\n\"b\"\r\n",
         {{"a", "/m/a.mp3"}}},
        {"an unterminated quote runs to the end of its line",
         "\"a\"\r\n\"/m/a.mp3\r\n\"b\"\r\n",
         {{"a", "/m/a.mp3"}}},
        {"NUL bytes stay text",
         QByteArray(nulBytes, sizeof nulBytes - 1),
         {{QString::fromUtf8("a\0b", 3), "/m/a.mp3"}}},
        {"Shift_JIS from the older program",
         "\"" + sjisName + "\"\r\n\"C:\\" + sjisName + ".mp3\"\r\n",
         {{QString::fromUtf8("日本"), QString::fromUtf8("C:\\日本.mp3")}}},
        {"a huge line",
         "\"" + hugeName + "\"\r\n\"/m/x.mp3\"\r\n",
         {{QString::fromLatin1(hugeName), "/m/x.mp3"}}},
        {"unquoted fields split at commas", "a,/m/a.mp3\r\n", {{"a", "/m/a.mp3"}}},
    };
    for (const Case &c : cases) {
        const auto read = ListFile::parse(c.bytes, SongList::MaxEntries);
        EXPECT_EQ(read.entries, c.expected) << c.what;
        // Damage is not truncation: none of these inputs comes near MaxEntries, so the flag must
        // stay false.
        EXPECT_FALSE(read.truncated) << c.what;
    }
}

TEST(ListFile, WrittenListsReadBackExactly)
{
    // These depend on the quotes: a comma must not split a field, and the leading space and the
    // zeros of 007 must survive as text.
    const QList<SongEntry> entries = {{"Blue, Sky", "/m/Blue, Sky.mp3"},
                                      {" lead space", "/m/ lead space.wav"},
                                      {QString::fromUtf8("日本語"), QString::fromUtf8("/m/日本語.mp3")},
                                      {"007", "/m/007.mp3"}};
    EXPECT_EQ(ListFile::parse(ListFile::encode(entries), SongList::MaxEntries).entries, entries);
}
