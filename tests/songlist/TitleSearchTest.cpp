// Title search: the wrap-around order and the history in Title.txt.
#include <QFile>
#include <gtest/gtest.h>

#include "AsUser.h"
#include "SongListFixture.h"

using songlist::SongEntry;
using songlist::TitleSearch;
using Match = songlist::TitleSearch::Match;
using namespace songlisttest;

// Searches a list of three songs, Blue, blue moon and Green, and checks the entry found, the
// selection it leaves and the history of search texts kept in Title.txt. SetUp writes and loads
// the song list, then loads the history, so each test starts with nothing selected and no texts
// remembered. A search starts from the list's current selection and moves it, so the order of
// searches within a test matters.
class Searching : public SongListFixture
{
  protected:
    void SetUp() override
    {
        SongListFixture::SetUp();
        ASSERT_TRUE(writeBytes(file("AllList.dat"), listBytes({{"Blue", "/m/Blue.mp3"},
                                                               {"blue moon", "/m/blue moon.mp3"},
                                                               {"Green", "/m/Green.mp3"}})));
        songs->LoadAllSongs();
        ASSERT_TRUE(search().load());
    }
    // Asks the present SongList each time and keeps no reference, because resetList() puts a new
    // one in its place.
    TitleSearch &search() { return songs->titleSearch(); }
};

TEST_F(Searching, PrefixSearchWrapsRoundTheList)
{
    struct Step {
        QString text;
        Match match;
        int expected;
    };
    // The steps form one chain, each starting after the entry the last one selected. "BL" finds 0,
    // then 1, then wraps past Green to 0, ignoring case. "blue" as a whole title skips "blue
    // moon", and from 0 it comes full circle to 0 again. An empty text matches every entry and so
    // steps 1, 2, 0. After "nothing" there is no selection, and "G" searches from the front.
    const QList<Step> steps = {
        {"BL", Match::Prefix, 0},       {"BL", Match::Prefix, 1},    {"BL", Match::Prefix, 0},
        {"BLUE MOON", Match::Whole, 1}, {"blue", Match::Whole, 0},   {"blue", Match::Whole, 0},
        {"", Match::Prefix, 1},         {"", Match::Prefix, 2},      {"", Match::Prefix, 0},
        {"gr", Match::Prefix, 2},       {"Green", Match::Prefix, 2}, {"nothing", Match::Prefix, -1},
        {"G", Match::Prefix, 2},
    };
    for (const Step &s : steps) {
        EXPECT_EQ(search().search(s.text, s.match), s.expected) << s.text.toStdString();
        EXPECT_EQ(songs->selectedIndex(), s.expected) << s.text.toStdString();
    }
}

TEST_F(Searching, NoMatchClearsTheSelectionAndDisablesPlay)
{
    // Something is selected first, so the checks below see it being cleared.
    songs->SelectEntry(0);
    EXPECT_EQ(search().search("zzz", Match::Prefix), -1);
    EXPECT_EQ(songs->selectedIndex(), -1);
    EXPECT_FALSE(songs->display().command6Enabled);
    EXPECT_EQ(songs->display().label2, "");
}

TEST_F(Searching, EmptyTextLeavesTheHistory)
{
    search().search("", Match::Prefix);
    // An empty text does move the selection, but it is no search text worth remembering.
    EXPECT_TRUE(search().history().isEmpty());
    EXPECT_EQ(QFileInfo(file("Title.txt")).size(), 0);
}

TEST_F(Searching, HistoryKeepsOneSpellingMostRecentFirst)
{
    search().search("ABC", Match::Prefix);
    search().search("blue", Match::Prefix);
    search().search("abc", Match::Prefix);
    // "abc" matches the older "ABC" regardless of case, so that entry moves to the top in its
    // first spelling. No song starts with "ABC": texts that find nothing are remembered too.
    EXPECT_EQ(search().history(), (QStringList{"ABC", "blue"}));
    EXPECT_EQ(readBytes(file("Title.txt")), QByteArray("\"ABC\"\r\n\"blue\"\r\n"));
}

TEST_F(Searching, FirstSearchIntoAnEmptyHistoryIsSaved)
{
    search().search("Blue", Match::Prefix);
    EXPECT_EQ(readBytes(file("Title.txt")), QByteArray("\"Blue\"\r\n"));
}

TEST_F(Searching, HistoryComesBackAsTyped)
{
    // Texts that a looser reader would change: leading zeros, a comma, leading blanks and letters
    // outside ASCII.
    for (const char *text : {"007", "red,blue", "  spaced", "日本語"})
        search().search(QString::fromUtf8(text), Match::Prefix);
    const QStringList typed = search().history();
    // The new SongList starts with no memory of the searches, so what it returns has come from
    // Title.txt.
    resetList();
    ASSERT_TRUE(songs->titleSearch().load());
    EXPECT_EQ(songs->titleSearch().history(), typed);
    EXPECT_EQ(typed, (QStringList{QString::fromUtf8("日本語"), "  spaced", "red,blue", "007"}));
}

TEST_F(Searching, OlderUnquotedHistoryStillReads)
{
    // The last line starts with a quote but does not end with one, so it is not a quoted entry and
    // its quotes belong to the text.
    ASSERT_TRUE(writeBytes(file("Title.txt"), "red,blue\r\n  lead\r\n\"quoted\" tail\r\n"));
    resetList();
    ASSERT_TRUE(songs->titleSearch().load());
    // Each line is one search text, commas and all.
    EXPECT_EQ(songs->titleSearch().history(), (QStringList{"red,blue", "  lead", "\"quoted\" tail"}));
}

TEST_F(Searching, ClearingTheHistoryEmptiesTheFile)
{
    search().search("Blue", Match::Prefix);
    search().clearHistory();
    EXPECT_TRUE(search().history().isEmpty());
    EXPECT_EQ(QFileInfo(file("Title.txt")).size(), 0);
}

TEST_F(Searching, ReadOnlyHistoryAtASearchSaysSoAndKeepsTheItems)
{
    if (testsupport::rerunAsUser())
        return;
    search().search("one", Match::Prefix);
    QFile::setPermissions(file("Title.txt"), QFile::ReadOwner);
    // With the folder locked too, the history can be neither overwritten nor replaced by a new
    // file.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
    search().search("two", Match::Prefix);
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The failed save does not undo the search: "two" stays in memory while the file still holds
    // only "one".
    EXPECT_EQ(search().history(), (QStringList{"two", "one"}));
    ASSERT_EQ(prompts.boxes.size(), 1);
    EXPECT_EQ(prompts.boxes[0].title, "Lirandel");
    EXPECT_EQ(prompts.boxes[0].lines, (QStringList{"リストファイルを書き込めません。",
                                                   "読み取り専用になっている可能性があります。"}));
    EXPECT_EQ(readBytes(file("Title.txt")), QByteArray("\"one\"\r\n"));
}

TEST_F(Searching, ReadOnlyHistoryAtStartUpEndsTheLoad)
{
    if (testsupport::rerunAsUser())
        return;
    QFile::setPermissions(file("Title.txt"), QFile::ReadOwner);
    // At load time a read-only history is an error, even though it could be read.
    EXPECT_FALSE(search().load());
}
