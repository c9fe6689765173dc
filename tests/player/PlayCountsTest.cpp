/*
 * Checks how play counts are raised, kept in order, limited and written to disk. An entry is one
 * text: the path, the mark #%$, a comma and the number. The list runs from the path played longest
 * ago to the latest. The fixture's tests mostly write a file, load it, count plays and compare the
 * list in memory with the file on disk. Number formatting and a folder that does not exist are
 * tested without the fixture.
 */
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "ScriptedPrompts.h"
#include "common/DataFile.h"
#include "player/PlayCounts.h"

using player::PlayCounts;

namespace
{

struct PlayCountsTest : ::testing::Test {
    QTemporaryDir dir;
    // Built from dir.path(), so dir has to stay declared above it.
    PlayCounts counts{dir.path()};
    // Replaces the file and loads it, so entries are given without their quotes. A failed ASSERT
    // leaves only this helper; the calling test runs on.
    void store(const QStringList &entries)
    {
        ASSERT_TRUE(common::DataFile::writeQuotedLines(counts.filePath(), entries));
        ASSERT_TRUE(counts.load());
    }
};

} // namespace

// Playing a raises it from 2 to 3 and puts it behind b, and the new path follows with 1. Both the
// list and the file have to show that order.
TEST_F(PlayCountsTest, CountsMoveTheEntryToTheEnd)
{
    store({"/m/a.mp3#%$,2", "/m/b.mp3#%$,7"});
    EXPECT_EQ(counts.CountPlay(QStringLiteral("/m/a.mp3")), 3);
    EXPECT_EQ(counts.CountPlay(QStringLiteral("/m/new.mp3")), 1);
    EXPECT_EQ(counts.PlayCountList(), QStringList({"/m/b.mp3#%$,7", "/m/a.mp3#%$,3", "/m/new.mp3#%$,1"}));
    EXPECT_EQ(common::DataFile::readLines(counts.filePath()),
              QStringList({"\"/m/b.mp3#%$,7\"", "\"/m/a.mp3#%$,3\"", "\"/m/new.mp3#%$,1\""}));
}

TEST_F(PlayCountsTest, OnlyTheWholePathMatchesWithTheFileSystemsCaseRule)
{
    // The first entry merely begins with the path counted next. Matching on the beginning would
    // find its 4 and return 5 instead of 1.
    store({"/m/a.mp3.bak#%$,4", "/M/A.MP3#%$,9"});
    EXPECT_EQ(counts.CountPlay(QStringLiteral("/m/a.mp3")), 1);
    EXPECT_EQ(counts.count(QStringLiteral("/m/a.mp3.bak")), 4);
#ifndef Q_OS_WIN
    EXPECT_EQ(counts.count(QStringLiteral("/M/A.MP3")), 9);
    EXPECT_EQ(counts.count(QStringLiteral("/m/a.mp3")), 1);
#endif
}

TEST_F(PlayCountsTest, DamagedCountsRestartAtZero)
{
    // The expected results fit adding one first and then rounding halves to the even number: 1.5
    // becomes 2.5 and gives 2, while 2.5 becomes 3.5 and gives 4. A number that cannot be read
    // gives 0, not 1, and the largest int stays where it is instead of overflowing.
    struct Case {
        const char *stored;
        int next;
    } cases[] = {{"/x#%$,abc", 0},
                 {"/x#%$,", 0},
                 {"/x#%$,1.5", 2},
                 {"/x#%$,2.5", 4},
                 {"/x#%$,2147483647", 2147483647}};
    for (const Case &c : cases) {
        counts.clear();
        store({QString::fromUtf8(c.stored)});
        EXPECT_EQ(counts.CountPlay(QStringLiteral("/x")), c.next) << c.stored;
    }
}

// Entries are stored one to a line, so a line break in a path would split its entry. Such a path
// reports 1 each time but is not stored. The last one even imitates an entry's ending, and the
// count of 2 for a.mp3 must survive it.
TEST_F(PlayCountsTest, APathWithALineBreakIsNotCounted)
{
    store({"/m/a.mp3#%$,2"});
    for (const char *path : {"/m/two\nlines.mp3", "/m/a.mp3\r", "/m/a.mp3\n#%$,9"}) {
        EXPECT_FALSE(PlayCounts::canCount(QString::fromUtf8(path))) << path;
        EXPECT_EQ(counts.CountPlay(QString::fromUtf8(path)), 1) << path;
    }
    EXPECT_EQ(counts.PlayCountList(), QStringList({"/m/a.mp3#%$,2"}));
    EXPECT_EQ(common::DataFile::readLines(counts.filePath()), QStringList({"\"/m/a.mp3#%$,2\""}));
}

TEST_F(PlayCountsTest, AFullListMakesRoomWithTheCountPlayedLongestAgo)
{
    QStringList full;
    for (int i = 0; i < PlayCounts::MaxEntries; ++i)
        full << QStringLiteral("/m/%1.mp3#%$,3").arg(i);
    store(full);
    EXPECT_FALSE(counts.loadWasCut());
    // Raising a path already in the full list needs no room, so nothing is dropped. Only the new
    // path after it pushes out the first entry, /m/0.mp3, which then counts 0 and leaves /m/1.mp3
    // in front.
    EXPECT_EQ(counts.CountPlay(QStringLiteral("/m/5.mp3")), 4) << "a counted path keeps its place";
    EXPECT_EQ(counts.PlayCountList().size(), PlayCounts::MaxEntries);
    EXPECT_EQ(counts.CountPlay(QStringLiteral("/m/new.mp3")), 1);
    EXPECT_EQ(counts.PlayCountList().size(), PlayCounts::MaxEntries);
    EXPECT_EQ(counts.count(QStringLiteral("/m/0.mp3")), 0);
    EXPECT_EQ(counts.PlayCountList().first(), QStringLiteral("/m/1.mp3#%$,3"));
    // What was written is what the next start reads, whole.
    PlayCounts again(dir.path());
    ASSERT_TRUE(again.load());
    EXPECT_FALSE(again.loadWasCut());
    EXPECT_EQ(again.PlayCountList(), counts.PlayCountList());
}

// With no answer queued the prompts say No and the list stays. A Yes empties only the list in
// memory; the file still holds its old line afterwards.
TEST_F(PlayCountsTest, ClearingAsksAndTouchesNoFile)
{
    store({"/m/a.mp3#%$,2"});
    testsupport::ScriptedPrompts prompts;
    EXPECT_FALSE(counts.mEditPlayCountAllCrear(prompts)); // No
    EXPECT_EQ(counts.PlayCountList().size(), 1);
    prompts.answers.enqueue(common::Answer::Yes);
    EXPECT_TRUE(counts.mEditPlayCountAllCrear(prompts));
    EXPECT_TRUE(counts.PlayCountList().isEmpty());
    EXPECT_EQ(common::DataFile::readLines(counts.filePath()), QStringList({"\"/m/a.mp3#%$,2\""}));
}

TEST(PlayCountsTextTest, AtLeastThreeDigits)
{
    // Short numbers are padded with zeros to three digits, longer ones are not cut.
    EXPECT_EQ(PlayCounts::countText(7), QStringLiteral("007C"));
    EXPECT_EQ(PlayCounts::countText(1234), QStringLiteral("1234C"));
}

// Neither loading nor saving can work here, yet the second play returns 2: the count goes on from
// memory.
TEST(PlayCountsFailureTest, AnUnwritableFileKeepsTheCountInMemory)
{
    PlayCounts counts(QStringLiteral("/nonexistent/program/folder"));
    EXPECT_FALSE(counts.load());
    EXPECT_EQ(counts.CountPlay(QStringLiteral("/m/a.mp3")), 1);
    EXPECT_EQ(counts.CountPlay(QStringLiteral("/m/a.mp3")), 2);
    EXPECT_EQ(counts.PlayCountList(), QStringList({"/m/a.mp3#%$,2"}));
}

TEST_F(PlayCountsTest, DamagedFilesLoadWhatTheyHold)
{
    QFile f(counts.filePath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // LF alone, a Shift_JIS path from the older program, a NUL byte, an
    // unquoted line and an unterminated quote at the end.
    static const char bytes[] = "\"/m/a.mp3#%$,2\"\n\"/m/\x93\xfa\x96\x7b.mp3#%$,5\"\r\n\"/m/"
                                "n\0ul#%$,1\"\r\n/m/plain#%$,3\r\n\"/m/cut#%$,9";
    // The length comes from the array, since the text has a NUL in its middle where a string
    // function would stop. The 1 taken off is the terminator.
    f.write(bytes, sizeof bytes - 1);
    f.close();
    ASSERT_TRUE(counts.load());
    EXPECT_EQ(counts.count(QStringLiteral("/m/a.mp3")), 2);
    EXPECT_EQ(counts.CountPlay(QStringLiteral("/m/a.mp3")), 3);
    // The last line lacks its closing quote but is still read with its 9, so this play makes 10.
    EXPECT_EQ(counts.CountPlay(QStringLiteral("/m/cut")), 10);
    EXPECT_EQ(counts.count(QStringLiteral("/m/日本.mp3")), 5);
    // A lower bound: a.mp3, the Japanese path, plain and cut make four, and whether the entry with
    // the NUL is kept is left open.
    EXPECT_GE(counts.PlayCountList().size(), 4);
    // The rewrite is whole quoted lines again.
    for (const QString &line : common::DataFile::readLines(counts.filePath()))
        EXPECT_TRUE(line.startsWith(QLatin1Char('"')) && line.endsWith(QLatin1Char('"')))
            << line.toStdString();
}
