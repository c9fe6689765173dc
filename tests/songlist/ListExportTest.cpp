// Exporting the current view: the name list and the m3u list, their exact
// bytes, the confirmation, and what happens to the target file.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include "AsUser.h"
#include "SongListFixture.h"
#include "common/SaveAsDialog.h"
#include "settings/Options.h"
#include "songlist/ListExport.h"

using common::Answer;
using common::FileDialog;
using settings::Options;
using songlist::ListExport;
using songlist::SongEntry;
using namespace songlisttest;

// Adds to the base fixture a view of two entries, a save dialog and the export object. The list,
// the dialog and the exporter share one `prompts`, so a single script answers them all and its
// record shows the order of their questions. Targets go into `out`, apart from the program folder
// `dir`.
class Exports : public SongListFixture
{
  protected:
    void SetUp() override
    {
        // The base SetUp makes `songs`, which the lines below dereference, so it has to run first.
        SongListFixture::SetUp();
        ASSERT_TRUE(out.isValid());
        // The second entry has a comma in its name and its path, so the byte checks would show an
        // export that quoted or split at one.
        ASSERT_TRUE(writeBytes(file("AllList.dat"), listBytes({{"Blue Sky", "/m/Blue Sky.mp3"},
                                                               {"two, three", "/m/two, three.wav"}})));
        ASSERT_TRUE(songs->LoadAllSongs());
        saveAs = std::make_unique<common::SaveAsDialog>(dir.path(), prompts);
        exports = std::make_unique<ListExport>(*songs, options, *saveAs, prompts);
    }
    // Yes to the confirmation, `typed` in the dialog, then `answers` to any
    // later question.
    void answer(const QString &typed, std::initializer_list<Answer> later = {})
    {
        // The confirmation's Yes must go in before the later answers: they share one queue, and an
        // export asks for confirmation before it opens the dialog or questions the target.
        prompts.answers.enqueue(Answer::Yes);
        prompts.files.enqueue(typed);
        for (Answer a : later)
            prompts.answers.enqueue(a);
    }

    QTemporaryDir out;
    Options options;
    std::unique_ptr<common::SaveAsDialog> saveAs;
    // Members are destroyed in reverse order, so the exporter goes before the dialog, options and
    // list it was given.
    std::unique_ptr<ListExport> exports;
};

TEST_F(Exports, NameExportWritesTheViewAsShownWithOrWithoutNumbers)
{
    // An edit not yet saved is exported as shown.
    songs->dropFiles({touched(QString::fromUtf8("m/日本語の歌.mp3"))});
    EXPECT_TRUE(options.isOn(Options::ListIndexNumber)) << "on by default";
    answer(out.filePath("list.txt"));
    exports->mFileSongAsSave();
    EXPECT_EQ(readBytes(out.filePath("list.txt")),
              "0001 Blue Sky\r\n0002 two, three\r\n0003 " + QByteArray("日本語の歌") + "\r\n");
    // The typed name already ends in .txt, so the extension is not added a second time.
    EXPECT_FALSE(QFile::exists(out.filePath("list.txt.txt")));
    // A single box means the confirmation alone: list.txt did not exist yet, so there was no
    // question about replacing it.
    ASSERT_EQ(prompts.boxes.size(), 1);
    EXPECT_EQ(prompts.boxes[0].title, "リスト項目の確認");
    EXPECT_EQ(prompts.boxes[0].lines,
              (QStringList{"[ 全てのジャンル ]のリスト項目曲名が保存されます。", "宜しいですか？"}));
    EXPECT_EQ(prompts.boxes[0].icon, common::MessageBox::Icon::Question);
    ASSERT_EQ(prompts.dialogs.size(), 1);
    EXPECT_EQ(prompts.dialogs[0].owner, FileDialog::Owner::MainWindow);
    EXPECT_EQ(prompts.dialogs[0].filters, QStringList{"テキスト文章形式(*.txt) (*.txt)"});
    EXPECT_EQ(saveAs->SaveAsPath, out.filePath("list.txt"));

    // The Song List's button, the option off: the names alone.
    options.setOn(Options::ListIndexNumber, false);
    // Typed without an extension, the name becomes plain.txt.
    answer(out.filePath("plain"));
    exports->Command5();
    EXPECT_EQ(readBytes(out.filePath("plain.txt")),
              "Blue Sky\r\ntwo, three\r\n" + QByteArray("日本語の歌") + "\r\n");
    EXPECT_EQ(prompts.dialogs[1].owner, FileDialog::Owner::SongList);
    EXPECT_EQ(saveAs->SaveAsPath, out.filePath("list.txt")) << "kept from the main window's command";
}

TEST_F(Exports, M3uExportWritesThePathsAloneAndNeverNumbers)
{
    // With the option on, the missing numbers below come from the m3u form itself and not from the
    // setting.
    ASSERT_TRUE(options.isOn(Options::ListIndexNumber));
    answer(out.filePath("play"));
    exports->mFilem3uSave();
    // Just the path and CR LF for each entry: no header line and no names.
    EXPECT_EQ(readBytes(out.filePath("play.m3u")), "/m/Blue Sky.mp3\r\n/m/two, three.wav\r\n");
    ASSERT_EQ(prompts.dialogs.size(), 1);
    EXPECT_EQ(prompts.dialogs[0].filters, QStringList{"Windows Medea Player PlayList形式(*.m3u) (*.m3u)"});
    EXPECT_EQ(prompts.dialogs[0].owner, FileDialog::Owner::MainWindow);
}

TEST_F(Exports, AnEmptyGenreViewExportsAnEmptyFileAfterNamingTheView)
{
    songs->setGenreNames({"Rock"});
    // Genre views start at 3, so 3 is the first name set above.
    ASSERT_TRUE(songs->changeView(3));
    answer(out.filePath("rock"));
    exports->mFileSongAsSave();
    EXPECT_EQ(prompts.boxes[0].lines.first(), "[ Rock ]のリスト項目曲名が保存されます。");
    // A missing file also reports size 0, so its existence is checked separately.
    const QFileInfo written(out.filePath("rock.txt"));
    EXPECT_TRUE(written.isFile());
    EXPECT_EQ(written.size(), 0);
}

TEST_F(Exports, NoCancelAndRefusalsWriteNothing)
{
    const QByteArray history = "\"search\"\r\n";
    ASSERT_TRUE(writeBytes(file("Title.txt"), history));
    ASSERT_TRUE(writeBytes(out.filePath("kept.txt"), "old"));
    // Joining the names catches a file created or removed; the contents of kept.txt and Title.txt
    // are compared separately below.
    const auto filesIn = [](const QString &path) { return QDir(path).entryList(QDir::Files).join(' '); };
    const QString before = filesIn(out.path()), programBefore = filesIn(dir.path());

    prompts.answers.enqueue(Answer::No); // the confirmation
    exports->mFileSongAsSave();
    EXPECT_TRUE(prompts.dialogs.isEmpty()) << "No ends before the dialog";
    prompts.answers.enqueue(Answer::Yes); // the confirmation, then Cancel in the dialog
    exports->mFilem3uSave();
    answer(out.filePath("kept"), {Answer::No}); // No to replacing kept.txt
    exports->Command5();
    // This becomes Title.txt in the program folder. It is refused with a warning box and not
    // offered for replacing, so one Yes is all the script needs.
    answer(file("Title"));
    exports->mFileSongAsSave();

    EXPECT_EQ(filesIn(out.path()), before);
    EXPECT_EQ(filesIn(dir.path()), programBefore);
    EXPECT_EQ(readBytes(out.filePath("kept.txt")), "old");
    EXPECT_EQ(readBytes(file("Title.txt")), history);
    // Four exports give four confirmations; the third adds the replace question and the fourth the
    // refusal.
    EXPECT_EQ(prompts.titles(), (QStringList{"リスト項目の確認", "リスト項目の確認", "リスト項目の確認",
                                             "上書きの確認", "リスト項目の確認", "保存先の警告"}));

    // Yes replaces it.
    answer(out.filePath("kept.txt"), {Answer::Yes});
    exports->Command5();
    EXPECT_EQ(readBytes(out.filePath("kept.txt")), "0001 Blue Sky\r\n0002 two, three\r\n");
}

TEST_F(Exports, ATargetThatCannotBeWrittenSaysSoAndKeepsTheOldFile)
{
    // Permission bits do not hold back root, so the checks below mean something only for an
    // ordinary user. When the helper returns true, this process skips them.
    if (testsupport::rerunAsUser())
        return;
    const QString target = out.filePath("locked.txt");
    ASSERT_TRUE(writeBytes(target, "old bytes\r\n"));
    // Only the file is locked. Its folder stays writable, so renaming a new file over it would
    // still work; the export has to respect the file's own mode.
    QFile::setPermissions(target, QFile::ReadOwner);
    answer(target, {Answer::Yes});
    exports->mFileSongAsSave();
    EXPECT_EQ(readBytes(target), "old bytes\r\n");
    // Hidden files are listed too, so a leftover temporary file with a leading dot would be found.
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"locked.txt"})
        << "no scrap left beside it";
    // The confirmation, the replace question, then the error.
    ASSERT_EQ(prompts.boxes.size(), 3);
    EXPECT_EQ(prompts.boxes[2].title, "リスト保存エラー");
    EXPECT_EQ(prompts.boxes[2].lines, (QStringList{"[ " + target + " ]に書き込めません。",
                                                   "読み取り専用になっている可能性があります。"}));
    EXPECT_EQ(prompts.boxes[2].icon, common::MessageBox::Icon::Warning);

    // A folder that went away meanwhile.
    answer(out.filePath("gone/list"));
    // The folder `gone` was never made. The export must fail and not create it.
    exports->mFilem3uSave();
    EXPECT_FALSE(QFileInfo::exists(out.filePath("gone")));
    EXPECT_EQ(prompts.boxes.last().title, "リスト保存エラー");
    EXPECT_EQ(prompts.boxes.last().lines.value(1), "保存先のフォルダがない可能性があります。");
}

TEST_F(Exports, ATargetOfTheLongestNameIsReplacedAndOneLongerSaysWhy)
{
    // 251 bytes of name and ".txt": as long as a file name can be.
    QString name;
    // In UTF-8 the character takes 3 bytes. The loop stops at 83 of them, 249 bytes, as one more
    // with ".txt" would make 256. The next loop adds two x, giving 251 and, with ".txt", 255.
    while (QFile::encodeName(name + QStringLiteral("長.txt")).size() <= 255)
        name += QStringLiteral("長");
    while (QFile::encodeName(name + QStringLiteral(".txt")).size() < 255)
        name += QLatin1Char('x');
    const QString target = out.filePath(name + QStringLiteral(".txt"));
    ASSERT_TRUE(writeBytes(target, "old bytes\r\n"));
    answer(target, {Answer::Yes});
    exports->mFileSongAsSave();
    // At 255 bytes there is no room for a temporary name made by adding to the target's, yet
    // replacing must still work. On failure the box titles are printed.
    EXPECT_TRUE(readBytes(target).endsWith("two, three\r\n")) << prompts.titles().join(',').toStdString();
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);

    prompts.boxes.clear();
    // One byte more makes 256, over the limit.
    answer(out.filePath(name + QStringLiteral("x.txt")));
    exports->mFileSongAsSave();
    ASSERT_FALSE(prompts.boxes.isEmpty());
    EXPECT_EQ(prompts.boxes.last().title, "リスト保存エラー");
    EXPECT_EQ(prompts.boxes.last().lines.value(1), "ファイル名が長すぎます。");
}

TEST(ExportBytes, NumbersKeepFourDigitsAndGrowPastThem)
{
    QList<SongEntry> many;
    // 10000 is the smallest count that needs a fifth digit.
    for (int i = 0; i < 10000; ++i)
        many.append({QStringLiteral("s"), QStringLiteral("/m/s.mp3")});
    // Splitting at the line feed leaves the CR on each line; index i holds number i + 1.
    const QList<QByteArray> lines = ListExport::nameBytes(many, true).split('\n');
    EXPECT_EQ(lines[0], "0001 s\r");
    EXPECT_EQ(lines[9998], "9999 s\r");
    EXPECT_EQ(lines[9999], "10000 s\r");
    // No entries give no bytes at all, not a lone line end.
    EXPECT_TRUE(ListExport::nameBytes({}, true).isEmpty());
    EXPECT_TRUE(ListExport::m3uBytes({}).isEmpty());
}
