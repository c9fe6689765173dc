// Creating and deleting genre lists: the names, GenreList.dat, the CList files
// and the frame's buttons.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <memory>

#include "AsUser.h"
#include "SongListFixture.h"
#include "songlist/GenreLists.h"

using common::Answer;
using songlist::GenreLists;
using songlist::SongList;
using namespace songlisttest;

// The genre commands work on the song list object of the fixture and ask through the same prompts.
// Genres take the view indexes from 3 up, in the order of GenreList.dat, so with Jazz and Rock
// loaded, Jazz is 3 and Rock is 4. A successful command has to keep the names in memory,
// GenreList.dat and the CList files in step, and the tests check these together.
class Genres : public SongListFixture
{
  protected:
    void SetUp() override
    {
        SongListFixture::SetUp();
        ASSERT_TRUE(songs->LoadAllSongs());
        genres = std::make_unique<GenreLists>(*songs, prompts);
    }
    // GenreList.dat as start-up reads it.
    void loadGenres(const QByteArray &bytes)
    {
        // A failed assertion returns from this helper only. Loading replaces the names in memory
        // with those in the file, so the two agree before a test changes either.
        ASSERT_TRUE(writeBytes(file("GenreList.dat"), bytes));
        ASSERT_TRUE(songs->loadGenreNames());
    }
    // Types the name, queues the reply to the confirmation and runs the command. If the name is
    // refused before the question is asked, the reply stays in the queue and the test has to clear
    // it.
    bool create(const QString &name, Answer answer = Answer::Yes)
    {
        genres->setText2(name);
        prompts.answers.enqueue(answer);
        return genres->createGenre();
    }
    // The index is a view index, not a position among the genres: 4 means the second genre. For a
    // fixed view no question is asked, so the queued reply goes unused.
    bool remove(int index, Answer answer = Answer::Yes)
    {
        genres->selectView(index);
        prompts.answers.enqueue(answer);
        return genres->deleteGenre();
    }

    std::unique_ptr<GenreLists> genres;
};

TEST_F(Genres, TypingEnablesAddAndSelectingAGenreEnablesDelete)
{
    songs->setGenreNames({"Rock"});
    EXPECT_FALSE(genres->display().command3Enabled);
    genres->setText2("R");
    EXPECT_TRUE(genres->display().command3Enabled);
    genres->setText2("");
    EXPECT_FALSE(genres->display().command3Enabled);
    EXPECT_EQ(genres->display().combo1Index, 0);
    // The fixed views 0 to 2 keep the button off and the first genre turns it on. The closing 0
    // checks that it also goes off again after having been on.
    for (int index : {0, 1, 2, 3, 0}) {
        genres->selectView(index);
        EXPECT_EQ(genres->display().command4Enabled, index == 3) << index;
    }
}

TEST_F(Genres, CreateAddsTheLastGenreWithAnEmptyListFile)
{
    loadGenres("\"Jazz\"\r\n\"Rock, Pop\"\r\n");
    // Another view than the default is chosen so that the check below can tell whether creating a
    // genre switched it.
    ASSERT_TRUE(songs->changeView(1));
    // The spaces around the name are trimmed before it is shown, stored or used in a file name.
    ASSERT_TRUE(create(QString::fromUtf8(" 邦楽 ")));
    ASSERT_EQ(prompts.boxes.size(), 1);
    EXPECT_EQ(prompts.boxes[0].title, "ジャンルリスト追加の確認");
    EXPECT_EQ(prompts.boxes[0].lines,
              QStringList{QString::fromUtf8("[ 邦楽 ]をジャンルリストに追加します。宜しいですか？")});
    EXPECT_EQ(prompts.boxes[0].icon, common::MessageBox::Icon::Question);
    EXPECT_EQ(songs->genreNames(), (QStringList{"Jazz", "Rock, Pop", QString::fromUtf8("邦楽")}));
    // The new name goes last, in quotes and as UTF-8 with CR LF. The quotes keep "Rock, Pop" a
    // single name in spite of its comma.
    EXPECT_EQ(readBytes(file("GenreList.dat")),
              "\"Jazz\"\r\n\"Rock, Pop\"\r\n\"" + QByteArray("邦楽") + "\"\r\n");
    const QFileInfo list(file(QString::fromUtf8("CList邦楽.dat")));
    EXPECT_TRUE(list.isFile());
    EXPECT_EQ(list.size(), 0);
    EXPECT_EQ(genres->display().text2, "");
    EXPECT_FALSE(genres->display().command3Enabled);
    EXPECT_EQ(songs->GenreViewIndex(), 1) << "the Song List's view does not change";

    // No writes nothing.
    EXPECT_FALSE(create("Blues", Answer::No));
    EXPECT_FALSE(QFile::exists(file("CListBlues.dat")));
    EXPECT_EQ(songs->genreNames().size(), 3);
    // After a No the typed text stays, whereas a completed add clears it and turns the button off.
    EXPECT_EQ(genres->display().text2, "Blues");
}

TEST_F(Genres, RefusedNamesSayWhyAndTouchNothing)
{
    loadGenres("\"Rock\"\r\n");
    const QString longest = QString(246, QLatin1Char('x')); // CList + 246 + .dat = 255 bytes
    // Each case pairs a typed name with the first line of the warning it must raise. An
    // ideographic space counts as blank, like a space or tab. Letter case is ignored when looking
    // for an existing genre, so rock clashes with Rock, and the message shows the trimmed name.
    // Length is measured in bytes: 83 characters of three bytes make 249, over the 246 left beside
    // CList and .dat.
    const struct {
        QString name;
        const char *firstLine;
    } cases[] = {
        {"", "ジャンル名を入力してください。"},
        {QString::fromUtf8(" \t　"), "ジャンル名を入力してください。"},
        {"a/b", "ジャンル名には次の文字は使えません。"},
        {"a\\b", "ジャンル名には次の文字は使えません。"},
        {"a:b", "ジャンル名には次の文字は使えません。"},
        {"a*b", "ジャンル名には次の文字は使えません。"},
        {"a?b", "ジャンル名には次の文字は使えません。"},
        {"a\"b", "ジャンル名には次の文字は使えません。"},
        {"a<b", "ジャンル名には次の文字は使えません。"},
        {"a>b", "ジャンル名には次の文字は使えません。"},
        {"a|b", "ジャンル名には次の文字は使えません。"},
        {"..\\..\\x", "ジャンル名には次の文字は使えません。"},
        {"a\nb", "ジャンル名には改行やタブなどの制御文字は使えません。"},
        {"a\tb", "ジャンル名には改行やタブなどの制御文字は使えません。"},
        {QString("a") + QChar(0) + "b", "ジャンル名には改行やタブなどの制御文字は使えません。"},
        {QString::fromUtf8("全てのジャンル"), "[ 全てのジャンル ]は固定のリストの名前です。"},
        {QString::fromUtf8("フォルダ内のサウンドファイル"),
         "[ フォルダ内のサウンドファイル ]は固定のリストの名前です。"},
        {QString::fromUtf8("最近登録した30曲"), "[ 最近登録した30曲 ]は固定のリストの名前です。"},
        {"rock", "[ rock ]は既にジャンルリストにあります。"},
        {" ROCK ", "[ ROCK ]は既にジャンルリストにあります。"},
        {longest + "x", "ジャンル名が長すぎます。"},
        {QString(83, QChar(0x3042)), "ジャンル名が長すぎます。"}, // 249 bytes of UTF-8
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        prompts.boxes.clear();
        EXPECT_FALSE(create(c.name));
        // The refusal came before the question, so the Yes queued by create is still waiting. It
        // is removed so that no later question can take it.
        prompts.answers.clear();
        ASSERT_EQ(prompts.boxes.size(), 1) << "refused before the confirmation";
        EXPECT_EQ(prompts.boxes[0].title, "ジャンルリスト追加の警告");
        EXPECT_EQ(prompts.boxes[0].icon, common::MessageBox::Icon::Warning);
        EXPECT_EQ(prompts.boxes[0].lines.first(), QString::fromUtf8(c.firstLine));
        EXPECT_EQ(songs->genreNames(), QStringList{"Rock"});
    }
    EXPECT_EQ(readBytes(file("GenreList.dat")), "\"Rock\"\r\n");
    // A refused name that had still produced its list file would push the number of files above
    // two.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot).size(), 2)
        << QDir(dir.path()).entryList().join(' ').toStdString();

    // The longest name that fits is taken.
    prompts.boxes.clear();
    // At 246 single-byte characters the file name is exactly 255 bytes; one more x was refused
    // above, so this pins the limit from both sides.
    EXPECT_TRUE(create(longest));
    EXPECT_TRUE(QFile::exists(file("CList" + longest + ".dat")));
}

TEST_F(Genres, EveryNameWhoseFileFitsKeepsItsSongsAcrossARestart)
{
    // The name whose list file ("CList" + name + ".dat") is `bytes` long,
    // made of `unit` as far as it goes.
    const auto nameFor = [](const QString &unit, int bytes) {
        QString name;
        // Whole units are added while the encoded file name still fits. For 長, three bytes each,
        // and a target of 248, the 9 bytes of CList and .dat leave 239, which takes 79 units or
        // 237 bytes.
        while (QFile::encodeName(GenreLists::listFileName(name + unit)).size() <= bytes)
            name += unit;
        // Single-byte letters fill the remainder that a wider unit cannot: two x for 長 at 248,
        // none at 249, where 80 units take up the 240 bytes exactly.
        while (QFile::encodeName(GenreLists::listFileName(name)).size() < bytes)
            name += QLatin1Char('x');
        return name;
    };
    const QList<songlist::SongEntry> stored = {{"One", "/m/one.mp3"}, {"Two", "/m/two.mp3"}};
    for (const QString &unit : {QStringLiteral("x"), QStringLiteral("長")}) {
        for (const int bytes : {248, 249, 255}) {
            const QString name = nameFor(unit, bytes);
            SCOPED_TRACE(std::to_string(bytes) + " bytes of " + unit.toStdString());
            ASSERT_EQ(QFile::encodeName(GenreLists::listFileName(name)).size(), bytes);
            ASSERT_TRUE(writeBytes(file("AllList.dat"), listBytes(stored)));
            // With no genres stored beforehand, the one created below becomes the first and gets
            // the view index FirstGenre.
            ASSERT_TRUE(writeBytes(file("GenreList.dat"), QByteArray()));
            resetList();
            ASSERT_TRUE(songs->LoadAllSongs());
            ASSERT_TRUE(songs->loadGenreNames());
            genres = std::make_unique<GenreLists>(*songs, prompts);
            prompts.boxes.clear();
            ASSERT_TRUE(create(name));
            const int view = SongList::FirstGenre;
            // Both songs copied from all songs and pasted into the genre.
            for (int i = 0; i < 2; ++i) {
                // The copy has to be taken in the all songs view, so each round goes there and
                // back. Clearing the selection before the paste puts the song at the end; with an
                // entry selected it would go in before that one and could turn the order round.
                ASSERT_TRUE(songs->changeView(SongList::AllSongs));
                songs->SelectEntry(i);
                songs->copySelected();
                ASSERT_TRUE(songs->changeView(view));
                songs->SelectEntry(-1);
                songs->paste();
            }
            ASSERT_EQ(songs->count(), 2);
            // Leaving the view saves it; then a restart reads it back.
            EXPECT_TRUE(songs->changeView(SongList::AllSongs));
            // The one box is the confirmation from create. A second would mean that a paste or the
            // save on leaving the view had raised a message.
            EXPECT_EQ(prompts.boxes.size(), 1) << prompts.titles().join(',').toStdString();
            resetList();
            ASSERT_TRUE(songs->LoadAllSongs());
            ASSERT_TRUE(songs->loadGenreNames());
            ASSERT_EQ(songs->genreNames(), QStringList{name});
            ASSERT_TRUE(songs->changeView(view));
            // Names and paths must both come back in the stored order, which shows that the list
            // file was written and found again under its long name.
            EXPECT_EQ(songs->entries(), stored);
            QFile::remove(file(GenreLists::listFileName(name)));
        }
        // One byte more names no file this system can hold: refused, saying why.
        const QString tooLong = nameFor(unit, 256);
        prompts.boxes.clear();
        EXPECT_FALSE(create(tooLong));
        prompts.answers.clear();
        ASSERT_EQ(prompts.boxes.size(), 1);
        EXPECT_EQ(prompts.boxes[0].lines, (QStringList{QStringLiteral("ジャンル名が長すぎます。"),
                                                       QStringLiteral("リストファイル名(CList + ジャンル名 + "
                                                                      ".dat)は255バイトまでです。")}));
    }
    // Names that begin with a dot are hidden on Unix, so the Hidden flag is needed for leftover
    // save files to be found at all.
    EXPECT_TRUE(QDir(dir.path())
                    .entryList({QStringLiteral(".lirandel-save.*")}, QDir::Files | QDir::Hidden)
                    .isEmpty());
}

TEST_F(Genres, ALeftoverListFileIsTakenNotEmptied)
{
    const QByteArray kept = listBytes({{"kept", "/m/kept.mp3"}});
    ASSERT_TRUE(writeBytes(file("CListRock.dat"), kept));
    // Creating the genre must not truncate a list file that is already there. Its song shows up as
    // soon as the new view 3 is opened.
    ASSERT_TRUE(create("Rock"));
    EXPECT_EQ(readBytes(file("CListRock.dat")), kept);
    ASSERT_TRUE(songs->changeView(3));
    EXPECT_EQ(songs->names(), QStringList{"kept"});
}

TEST_F(Genres, ACreateThatCannotWriteLeavesNoGenreBehind)
{
    // Both failures below are made with permission bits, which do not stop root.
    if (testsupport::rerunAsUser())
        return;
    loadGenres("\"Jazz\"\r\n");
    const QFile::Permissions open = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    // The folder cannot take the list file.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
    // A folder without write permission takes no new entries, although the files in it can still
    // be read. The command fails at the list file, before GenreList.dat is touched.
    EXPECT_FALSE(create("Rock"));
    // Write permission has to return before the second attempt, which is meant to get past the
    // list file and fail one step later.
    QFile::setPermissions(dir.path(), open);
    EXPECT_FALSE(QFile::exists(file("CListRock.dat")));
    // GenreList.dat cannot be rewritten: the list file just made goes again.
    QFile::setPermissions(file("GenreList.dat"), QFile::ReadOwner);
    // The folder is writable again, so swapping in a new file would get round the read-only bit on
    // Unix. The refusal expected here means that the permission of GenreList.dat itself counts.
    EXPECT_FALSE(create("Rock"));
    EXPECT_FALSE(QFile::exists(file("CListRock.dat")));

    // Neither failure may leave Rock in memory or on disk, or the two would disagree at the next
    // start.
    EXPECT_EQ(songs->genreNames(), QStringList{"Jazz"});
    EXPECT_EQ(readBytes(file("GenreList.dat")), "\"Jazz\"\r\n");
    QStringList titles;
    // Title and first line are joined so that one comparison covers the order as well: each
    // attempt asks first and then reports the file it failed on.
    for (const auto &b : prompts.boxes)
        titles << b.title + ": " + b.lines.first();
    EXPECT_EQ(titles,
              (QStringList{"ジャンルリスト追加の確認: [ Rock ]をジャンルリストに追加します。宜しいですか？",
                           "ジャンルリスト追加エラー: [ CListRock.dat ]を作成できません。",
                           "ジャンルリスト追加の確認: [ Rock ]をジャンルリストに追加します。宜しいですか？",
                           "ジャンルリスト追加エラー: [ GenreList.dat ]を書き込めません。"}));
    EXPECT_EQ(genres->display().text2, "Rock") << "the typed name stays for another try";
}

TEST_F(Genres, DeleteRemovesTheGenreAndItsFileDirectly)
{
    loadGenres("\"Jazz\"\r\n\"Rock\"\r\n\"Pop\"\r\n");
    for (const char *name : {"CListJazz.dat", "CListRock.dat", "CListPop.dat"})
        ASSERT_TRUE(writeBytes(file(name), listBytes({{"s", "/m/s.mp3"}})));
    // A del.txt left from the older program keeps nothing on disk.
    ASSERT_TRUE(writeBytes(file("del.txt"), "old"));

    // View 4 is the second genre, Rock. Answering No has to keep both the name and its list file.
    EXPECT_FALSE(remove(4, Answer::No));
    EXPECT_TRUE(QFile::exists(file("CListRock.dat")));
    EXPECT_EQ(songs->genreNames().size(), 3);

    ASSERT_TRUE(remove(4));
    EXPECT_EQ(prompts.boxes.last().title, "ジャンルリスト削除の確認");
    EXPECT_EQ(prompts.boxes.last().lines,
              QStringList{"[ Rock ]をジャンルリストから削除します。宜しいですか？"});
    EXPECT_EQ(songs->genreNames(), (QStringList{"Jazz", "Pop"}));
    // Only the deleted name leaves GenreList.dat. The others keep their order, so Pop moves from
    // view 5 to view 4.
    EXPECT_EQ(readBytes(file("GenreList.dat")), "\"Jazz\"\r\n\"Pop\"\r\n");
    EXPECT_FALSE(QFile::exists(file("CListRock.dat")));
    EXPECT_TRUE(QFile::exists(file("CListJazz.dat")));
    EXPECT_EQ(readBytes(file("del.txt")), "old");
    // The chosen view no longer exists under its old index, so the selection goes back to 0 and
    // the delete button turns off with it.
    EXPECT_EQ(genres->display().combo1Index, 0);
    EXPECT_FALSE(genres->display().command4Enabled);
    EXPECT_EQ(prompts.boxes.size(), 2);

    // A fixed view is never deleted.
    EXPECT_FALSE(remove(1));
    // The count is still two, one for the No and one for the Yes: selecting a fixed view ends the
    // command before any question.
    EXPECT_EQ(prompts.boxes.size(), 2);
}

TEST_F(Genres, DeleteWhileTheSongListShowsAnotherViewWarnsAndKeepsAll)
{
    loadGenres("\"Jazz\"\r\n\"Rock\"\r\n");
    ASSERT_TRUE(songs->changeView(3));
    // Deleting needs the Song List to show view 0, all songs. Leaving the genre for another fixed
    // view is not enough.
    ASSERT_TRUE(songs->changeView(1));
    EXPECT_FALSE(remove(4));
    // The confirmation comes first and the warning follows it, so a Yes does not carry the
    // deletion through.
    ASSERT_EQ(prompts.boxes.size(), 2);
    EXPECT_EQ(prompts.boxes[1].title, "ジャンルリスト削除の警告");
    EXPECT_EQ(prompts.boxes[1].lines,
              QStringList{"ジャンルリストの項目を[ 全てのジャンル ]に合わせて下さい。"});
    EXPECT_EQ(songs->genreNames(), (QStringList{"Jazz", "Rock"}));
    EXPECT_TRUE(QFile::exists(file("CListJazz.dat")));
    EXPECT_EQ(readBytes(file("GenreList.dat")), "\"Jazz\"\r\n\"Rock\"\r\n");
}

TEST_F(Genres, AHandEditedGenreListDeletesNothingOutsideTheProgramFolder)
{
    // The program folder is prog/; prog/CList/ and prog/CList../ make the
    // names below resolve, so a careless delete would reach victim.dat
    // beside prog/ and the file inside CList../.
    ASSERT_TRUE(QDir(dir.path()).mkpath("prog/CList"));
    ASSERT_TRUE(QDir(dir.path()).mkpath("prog/CList.."));
    ASSERT_TRUE(writeBytes(file("victim.dat"), "victim"));
    ASSERT_TRUE(writeBytes(file("prog/CList../x.dat"), "inside"));
    const QString prog = file("prog");
    ASSERT_TRUE(
        writeBytes(prog + "/GenreList.dat", "\"/../../victim\"\r\n\"../x\"\r\n\"Rock\"\r\n\"Rock\"\r\n"));
    ASSERT_TRUE(writeBytes(prog + "/CListRock.dat", "rock"));
    // A second list is set up on prog/ so that the parent folder, where victim.dat lies, is
    // outside its program folder and can still be inspected.
    SongList other(prog, prompts, shell);
    ASSERT_TRUE(other.LoadAllSongs());
    ASSERT_TRUE(other.loadGenreNames());
    GenreLists lists(other, prompts);
    // The names are loaded just as the file has them, path parts and duplicates included, so it is
    // the deletion that has to guard against them.
    ASSERT_EQ(other.genreNames(), (QStringList{"/../../victim", "../x", "Rock", "Rock"}));

    // Each round deletes view 3, the first genre left, so the two path-like names go first and
    // then one Rock. Put into a file name, "/../../victim" gives prog/CList/../../victim.dat,
    // which resolves to victim.dat beside prog/. The names must leave the list without those files
    // being removed.
    for (int i = 0; i < 3; ++i) {
        lists.selectView(3);
        prompts.answers.enqueue(Answer::Yes);
        EXPECT_TRUE(lists.deleteGenre()) << i;
        // The first Rock goes while the second still uses its file.
        EXPECT_TRUE(QFile::exists(prog + "/CListRock.dat")) << i;
    }
    EXPECT_EQ(readBytes(file("victim.dat")), "victim");
    EXPECT_EQ(readBytes(file("prog/CList../x.dat")), "inside");
    EXPECT_EQ(other.genreNames(), QStringList{"Rock"});
    EXPECT_EQ(readBytes(prog + "/GenreList.dat"), "\"Rock\"\r\n");
    lists.selectView(3);
    prompts.answers.enqueue(Answer::Yes);
    // No other genre uses CListRock.dat now, so this deletion takes the file along.
    EXPECT_TRUE(lists.deleteGenre());
    EXPECT_FALSE(QFile::exists(prog + "/CListRock.dat"));
}

TEST_F(Genres, AListFileThatCannotBeRemovedIsReported)
{
    loadGenres("\"Rock\"\r\n");
    // A folder with something in it, standing under the list file's name, cannot be removed as a
    // file. This makes the deletion fail for root too, so no change of user is needed.
    ASSERT_TRUE(QDir(dir.path()).mkpath("CListRock.dat/inside"));
    // The command still counts as done: the genre leaves the list, and the file that stayed behind
    // is reported in a second box after the confirmation.
    ASSERT_TRUE(remove(3));
    EXPECT_TRUE(songs->genreNames().isEmpty());
    ASSERT_EQ(prompts.boxes.size(), 2);
    EXPECT_EQ(prompts.boxes[1].title, "ジャンルリスト削除エラー");
    EXPECT_EQ(prompts.boxes[1].lines.last(), "[ CListRock.dat ]を削除できませんでした。");
}
