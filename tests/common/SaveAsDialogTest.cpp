// The one Save-As dialog: what it shows for each file type and owner, and how
// chooseTarget turns the typed name into the file to write.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "ScriptedPrompts.h"
#include "common/SaveAsDialog.h"

using common::Answer;
using common::FileDialog;
using common::SaveAsDialog;

namespace
{

// Two folders are needed because the answer depends on the place: a data file's name is refused in
// the program folder and accepted in the other one. gtest builds a new fixture for each test, so
// queues, boxes and files do not carry over.
class SaveAs : public ::testing::Test
{
  protected:
    // A fatal failure here makes gtest skip the test body, so no test runs on a folder that was
    // not created.
    void SetUp() override { ASSERT_TRUE(dir.isValid() && other.isValid()); }
    // The assertion leaves only this helper, not the calling test. The file is closed when f goes
    // out of scope, so it is on disk on return.
    void touch(const QString &path, const QByteArray &bytes = "old")
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
    }
    // Queues the typed name and runs the whole path from dialog to final name; an empty result
    // means there is nothing to write. If an overwrite question is expected, its answer must be
    // queued before this call.
    QString choose(const QString &typed, quint8 type = SaveAsDialog::Txt)
    {
        saveAs.SaveAsFileType = type;
        prompts.files.enqueue(typed);
        return saveAs.chooseTarget();
    }

    QTemporaryDir dir;   // the program folder
    QTemporaryDir other; // where the user keeps lists
    testsupport::ScriptedPrompts prompts;
    // Must stay below dir and prompts: members are built in the order of declaration, and this one
    // uses both.
    SaveAsDialog saveAs{dir.path(), prompts};
};

TEST_F(SaveAs, EachTypeAndOwnerShowsItsFilterAndWindow)
{
    const struct {
        quint8 type, owner;
        QStringList filters;
        FileDialog::Owner shownOver;
    } cases[] = {
        {0, 0, {"waveサウンド形式(*.wav) (*.wav)"}, FileDialog::Owner::MainWindow},
        {1, 0, {"MP3サウンド形式(*.mp3) (*.mp3)"}, FileDialog::Owner::MainWindow},
        {2, 1, {"テキスト文章形式(*.txt) (*.txt)"}, FileDialog::Owner::SongList},
        {3, 0, {"Windows Medea Player PlayList形式(*.m3u) (*.m3u)"}, FileDialog::Owner::MainWindow},
        {7, 9, {}, FileDialog::Owner::None},
    };
    // No file name is queued, so each dialog counts as cancelled and returns an empty path. The
    // last row shows that an unknown type and owner still open a dialog, with no filter and no
    // owner window.
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.type));
        prompts.dialogs.clear();
        saveAs.SaveAsFileType = c.type;
        saveAs.SaveAsOwner = c.owner;
        EXPECT_TRUE(saveAs.ShowSaveAsDialog().isEmpty()) << "cancelled";
        // Asserted, not just expected, because the next line indexes the list.
        ASSERT_EQ(prompts.dialogs.size(), 1);
        const FileDialog &d = prompts.dialogs[0];
        EXPECT_EQ(d.title, "名前付けて保存");
        EXPECT_EQ(d.filters, c.filters);
        EXPECT_EQ(d.filterIndex, 0);
        EXPECT_EQ(d.folder, dir.path());
        EXPECT_EQ(d.owner, c.shownOver);
        EXPECT_FALSE(d.confirmOverwrite) << "chooseTarget asks, about the final name";
        EXPECT_TRUE(d.defaultSuffix.isEmpty());
    }
}

TEST_F(SaveAs, TheChosenPathIsCutAtItsFirstNulAndKeptForTheMainWindow)
{
    // The file is never created, so the length of 300 does not meet any limit of the file system.
    const QString longName = other.filePath(QString(300, QLatin1Char('n')));
    saveAs.SaveAsOwner = SaveAsDialog::SongListWindow;
    prompts.files.enqueue(longName + QChar(0) + "rest");
    EXPECT_EQ(saveAs.ShowSaveAsDialog(), longName) << "no 250-character limit";
    EXPECT_TRUE(saveAs.SaveAsPath.isEmpty()) << "only the main window's commands keep it";
    saveAs.SaveAsOwner = SaveAsDialog::MainWindow;
    prompts.files.enqueue(other.filePath("song"));
    EXPECT_EQ(saveAs.ShowSaveAsDialog(), other.filePath("song"));
    EXPECT_EQ(saveAs.SaveAsPath, other.filePath("song"));
}

// Only the chosen type's own extension counts, in any letter case: list.TXT stays, while
// list.txt.m3u saved as text becomes list.txt.m3u.txt. Type 9 has no extension to add.
TEST_F(SaveAs, TheExtensionIsAddedOnlyWhenTheNameLacksIt)
{
    const struct {
        const char *typed;
        quint8 type;
        const char *written;
    } cases[] = {
        {"list", SaveAsDialog::Txt, "list.txt"},
        {"list.txt", SaveAsDialog::Txt, "list.txt"},
        {"list.TXT", SaveAsDialog::Txt, "list.TXT"},
        {"list.txt.m3u", SaveAsDialog::Txt, "list.txt.m3u.txt"},
        {"play", SaveAsDialog::M3u, "play.m3u"},
        {"play.m3u", SaveAsDialog::M3u, "play.m3u"},
        {"tone.mp3", SaveAsDialog::Wav, "tone.mp3.wav"},
        {"tone", SaveAsDialog::Mp3, "tone.mp3"},
        {"a.b c", SaveAsDialog::Txt, "a.b c.txt"},
        {"as-is", 9, "as-is"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(choose(other.filePath(c.typed), c.type), other.filePath(c.written));
    }
    // None of these targets exists, so there is neither a question nor a warning.
    EXPECT_TRUE(prompts.boxes.isEmpty());
}

TEST_F(SaveAs, TheProgramsDataFilesAreRefused)
{
    // The folder must exist both for the link and for the path that climbs out through
    // lists/../../.
    QDir(other.path()).mkdir("lists");
    const QString link = other.filePath("lists/history.txt");
    // The link has a harmless name but leads to a data file. The test never creates Title.txt, so
    // the refusal cannot depend on the target being there.
    ASSERT_TRUE(QFile::link(dir.filePath("Title.txt"), link));
    const struct {
        QString typed;
        quint8 type;
    } refused[] = {
        {dir.filePath("Title"), SaveAsDialog::Txt},
        {dir.filePath("title.TXT"), SaveAsDialog::Txt},
        {dir.filePath("Artist"), SaveAsDialog::Txt},
        {dir.filePath("Album.txt"), SaveAsDialog::Txt},
        {dir.filePath("del"), SaveAsDialog::Txt},
        {dir.filePath("Setting.ini"), 9},
        {dir.filePath("AllList.dat"), 9},
        {dir.filePath("CListRock.DAT"), 9},
        {other.filePath("lists/../../") + QDir(dir.path()).dirName() + "/Title", SaveAsDialog::Txt},
        {link, SaveAsDialog::Txt},
    };
    // The check works on the final name: Title becomes Title.txt and is then refused. The path
    // through ".." reaches the program folder because both temporary folders have the same parent.
    for (const auto &c : refused) {
        SCOPED_TRACE(c.typed.toStdString());
        prompts.boxes.clear();
        EXPECT_TRUE(choose(c.typed, c.type).isEmpty());
        ASSERT_EQ(prompts.boxes.size(), 1);
        EXPECT_EQ(prompts.boxes[0].title, "保存先の警告");
        EXPECT_TRUE(prompts.boxes[0].lines[0].endsWith("はLirandelのデータファイルです。"));
    }
    // Other names in the program folder, and the same names elsewhere, are fine.
    prompts.boxes.clear();
    // A whole name has to match, so My Titles.txt passes.
    EXPECT_EQ(choose(dir.filePath("My Titles")), dir.filePath("My Titles.txt"));
    EXPECT_EQ(choose(other.filePath("Title")), other.filePath("Title.txt"));
    EXPECT_EQ(choose(dir.filePath("songs.m3u"), SaveAsDialog::M3u), dir.filePath("songs.m3u"));
    EXPECT_TRUE(prompts.boxes.isEmpty());
}

TEST_F(SaveAs, AnExistingFileIsReplacedOnlyAfterYes)
{
    touch(other.filePath("list.txt"));
    // chooseTarget only decides and writes nothing, so the file is still there for the second
    // round.
    for (Answer answer : {Answer::No, Answer::Yes}) {
        prompts.boxes.clear();
        prompts.answers.enqueue(answer);
        // The question is about the name with its extension.
        EXPECT_EQ(choose(other.filePath("list")),
                  answer == Answer::Yes ? other.filePath("list.txt") : QString());
        ASSERT_EQ(prompts.boxes.size(), 1);
        EXPECT_EQ(prompts.boxes[0].title, "上書きの確認");
        EXPECT_EQ(
            prompts.boxes[0].lines,
            (QStringList{"[ " + other.filePath("list.txt") + " ]は既に存在します。", "置き換えますか？"}));
        EXPECT_EQ(prompts.boxes[0].buttons, common::MessageBox::Buttons::YesNo);
    }
    // A file named as typed but not as written is not asked about.
    touch(other.filePath("notes"));
    // The question follows the final name: notes exists, but notes.txt is what would be written.
    prompts.boxes.clear();
    EXPECT_EQ(choose(other.filePath("notes")), other.filePath("notes.txt"));
    EXPECT_TRUE(prompts.boxes.isEmpty());
    // A folder of that name is no file to replace.
    QDir(other.path()).mkdir("box.txt");
    // No answer is queued here because the folder leads to a warning, not to a yes or no question.
    EXPECT_TRUE(choose(other.filePath("box")).isEmpty());
    ASSERT_EQ(prompts.boxes.size(), 1);
    EXPECT_EQ(prompts.boxes[0].title, "保存先の警告");
}

} // namespace
