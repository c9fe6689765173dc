// The Edit menu's history deletes: what they empty, what they never touch,
// and that the emptied histories stay empty at the next start.
#include <QFile>
#include <gtest/gtest.h>

#include "AsUser.h"
#include "ProgramFixture.h"
#include "songlist/TitleSearch.h"

using common::Answer;
using namespace playertest;

namespace
{

// HisFileFrag counts two files, yet a third key is stored beyond that count, and the last line has
// no equals sign. The delete has to blank the leftover HisFile03 too and pass the odd line
// through.
const QByteArray Settings = "[LRD Setting]\r\nMainLeft=120\r\n[LRD Option]\r\nESN=1\r\nHisFileFrag=2\r\n"
                            "HisFile01=/m/a.mp3\r\nHisFile02=/m/b.mp3\r\nHisFile03=/m/old.mp3\r\n"
                            "HisFolderFrag=1\r\nHisFolder01=/m\r\nOdd line kept\r\n";
// The history keys stay in place with blank values and both counters become 0. The tests compare
// whole files, so a changed line order, line ending or neighbouring key such as ESN fails as well.
const QByteArray EmptiedSettings =
    "[LRD Setting]\r\nMainLeft=120\r\n[LRD Option]\r\nESN=1\r\nHisFileFrag=0\r\n"
    "HisFile01=\r\nHisFile02=\r\nHisFile03=\r\n"
    "HisFolderFrag=0\r\nHisFolder01=\r\nOdd line kept\r\n";
// The files no history delete may touch.
const char *const Kept[] = {"AllList.dat", "His30List.dat", "CntFile.dat", "GenreList.dat", "CListRock.dat"};

// Starts each test from a program folder with filled histories. The files have to exist before
// start(), which reads them into the models the tests look at.
class Histories : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        folder.write("Title.txt", "\"blue\"\r\n\"red\"\r\n");
        folder.write("Artist.txt", "\"Someone\"\r\n");
        folder.write("Album.txt", "\"Something\"\r\n");
        folder.write("Setting.ini", Settings);
        folder.write("AllList.dat", "\"a\"\r\n\"/m/a.mp3\"\r\n");
        folder.write("His30List.dat", "\"a\"\r\n\"/m/a.mp3\"\r\n");
        folder.write("CntFile.dat", "\"/m/a.mp3\"\r\n\"3\"\r\n");
        folder.write("GenreList.dat", "\"Rock\"\r\n");
        folder.write("CListRock.dat", "\"b\"\r\n\"/m/b.mp3\"\r\n");
        // Taken before the program starts, so expectKept() also notices a change made by the start
        // itself.
        for (const char *name : Kept)
            kept.append(folder.read(name));
        ASSERT_EQ(p->start(), player::Startup::Result::Running);
        ASSERT_EQ(p->recent.HisFileFrag(), 2);
    }
    // Relies on SetUp having appended the contents in the order of Kept, so that index i means the
    // same file in both.
    void expectKept()
    {
        for (int i = 0; i < int(std::size(Kept)); ++i)
            EXPECT_EQ(folder.read(Kept[i]), kept[i]) << Kept[i];
    }

    // Declared before p because p is built from it, and because members are destroyed in reverse
    // order: the program goes first, its folder after it.
    ProgramFolder folder;
    std::unique_ptr<Program> p = std::make_unique<Program>(folder);
    QList<QByteArray> kept;
};

TEST_F(Histories, AllHistoriesGoAfterYesAndStayGoneAtTheNextStart)
{
    p->prompts.answers.enqueue(Answer::No);
    p->logic.histories.mEditAllHystoryFileDelete();
    ASSERT_EQ(p->prompts.boxes.size(), 1);
    EXPECT_EQ(p->prompts.boxes[0].title, "履歴の消去");
    EXPECT_EQ(p->prompts.boxes[0].buttons, common::MessageBox::Buttons::YesNo);
    // Two entries, as Title.txt was written with two lines: a No leaves the memory alone, and the
    // next check shows the same for the settings file.
    EXPECT_EQ(p->songs.titleSearch().history().size(), 2);
    EXPECT_EQ(folder.read("Setting.ini"), Settings);

    // The boxes are not cleared in between, so the total of 2 below is one question for each call
    // and no third box.
    p->prompts.answers.enqueue(Answer::Yes);
    p->logic.histories.mEditAllHystoryFileDelete();
    EXPECT_EQ(p->prompts.boxes.size(), 2) << "no error box";
    EXPECT_TRUE(p->songs.titleSearch().history().isEmpty());
    EXPECT_TRUE(p->tagEditor.artistHistory().isEmpty());
    EXPECT_TRUE(p->tagEditor.albumHistory().isEmpty());
    EXPECT_EQ(p->recent.HisFileFrag(), 0);
    EXPECT_EQ(p->recent.HisFolderFrag(), 0);
    EXPECT_EQ(p->recent.fileCaption(0), "1 - NothingPath");
    EXPECT_EQ(p->recent.folderCaption(0), "1 - NothingFolder");
    for (const char *name : {"Title.txt", "Artist.txt", "Album.txt"})
        EXPECT_TRUE(folder.read(name).isEmpty()) << name;
    EXPECT_EQ(folder.read("Setting.ini"), EmptiedSettings) << "only the history keys change";
    expectKept();
    // AllList.dat holds two quoted lines, a name and a path, which make up one song.
    EXPECT_EQ(p->songs.count(), 1);

    // Without the reset the new program would be built while the old one still lived on the same
    // folder, since the assignment destroys the old one last.
    p.reset();
    p = std::make_unique<Program>(folder);
    ASSERT_EQ(p->start(), player::Startup::Result::Running);
    EXPECT_TRUE(p->songs.titleSearch().history().isEmpty());
    EXPECT_TRUE(p->tagEditor.artistHistory().isEmpty());
    EXPECT_EQ(p->recent.fileCaption(0), "1 - NothingPath");
    EXPECT_EQ(p->recent.folderCaption(0), "1 - NothingFolder");
    EXPECT_EQ(p->settings.effects.ESN, 1);
}

TEST_F(Histories, TheTitleHistoryGoesAloneAndOnlyAfterYes)
{
    p->logic.histories.mEditTitleHystoryDelete(); // the box's default answer is No
    ASSERT_EQ(p->prompts.boxes.size(), 1);
    EXPECT_EQ(p->prompts.boxes[0].lines, QStringList{"曲名検索の履歴を消去します,宜しいですか？"});
    EXPECT_EQ(p->songs.titleSearch().history(), (QStringList{"blue", "red"}));
    EXPECT_EQ(folder.read("Title.txt"), "\"blue\"\r\n\"red\"\r\n");

    p->prompts.answers.enqueue(Answer::Yes);
    p->logic.histories.mEditTitleHystoryDelete();
    EXPECT_TRUE(p->songs.titleSearch().history().isEmpty());
    EXPECT_TRUE(folder.read("Title.txt").isEmpty());
    EXPECT_EQ(folder.read("Artist.txt"), "\"Someone\"\r\n");
    EXPECT_EQ(folder.read("Setting.ini"), Settings);
    EXPECT_EQ(p->recent.HisFileFrag(), 2);
    expectKept();
}

TEST_F(Histories, FilesThatCannotBeEmptiedAreNamedInOneBox)
{
    // File permissions do not stop root from writing, so the failures below could not be provoked
    // in a root process. When the helper returns true, this run leaves the body here.
    if (testsupport::rerunAsUser())
        return;
    QFile::setPermissions(folder.file("Artist.txt"), QFile::ReadOwner);
    QFile::setPermissions(folder.file("Setting.ini"), QFile::ReadOwner);
    p->prompts.answers.enqueue(Answer::Yes);
    p->logic.histories.mEditAllHystoryFileDelete();
    // Box 0 is the question and box 1 the report: two failed files still share one error box,
    // which lists them by name between its fixed first and last lines.
    ASSERT_EQ(p->prompts.boxes.size(), 2);
    EXPECT_EQ(p->prompts.boxes[1].title, "履歴消去エラー");
    EXPECT_EQ(p->prompts.boxes[1].lines,
              (QStringList{"次のファイルの履歴を消去できませんでした。", "Artist.txt", "Setting.ini",
                           "読み取り専用になっている可能性があります。"}));
    EXPECT_EQ(folder.read("Artist.txt"), "\"Someone\"\r\n");
    EXPECT_EQ(folder.read("Setting.ini"), Settings);
    // A file that fails does not hold up the others: the writable Title.txt is emptied all the
    // same.
    EXPECT_TRUE(folder.read("Title.txt").isEmpty());
}

} // namespace
