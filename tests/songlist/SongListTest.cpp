// The views, their files and the selection behaviour.
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include "AsUser.h"
#include "SongListFixture.h"
#include "songlist/ListFile.h"

using songlist::ListFile;
using songlist::SongEntry;
using songlist::SongList;
using namespace songlisttest;

namespace
{
// Counting starts at 0, so numbered(3) gives song0 to song2 and index 2 is the third entry. The
// files behind the paths are not created, which a stored list allows while a drop does not.
QList<SongEntry> numbered(int n, const QString &folder = QStringLiteral("/m"))
{
    QList<SongEntry> out;
    for (int i = 0; i < n; ++i)
        out.append({QStringLiteral("song%1").arg(i), QStringLiteral("%1/song%2.mp3").arg(folder).arg(i)});
    return out;
}
} // namespace

TEST_F(SongListFixture, MissingAllListGivesEmptyViewAndEmptyFile)
{
    // A missing list file counts as success: the load returns true, shows no box and leaves a file
    // of zero bytes behind.
    ASSERT_TRUE(songs->LoadAllSongs());
    EXPECT_EQ(songs->count(), 0);
    EXPECT_EQ(songs->counterText(), "0000/0000");
    ASSERT_TRUE(QFile::exists(file("AllList.dat")));
    EXPECT_EQ(QFileInfo(file("AllList.dat")).size(), 0);
    EXPECT_TRUE(prompts.boxes.isEmpty());
}

TEST_F(SongListFixture, LoadsAllSongsAndCountsThem)
{
    ASSERT_TRUE(writeBytes(file("AllList.dat"), listBytes(numbered(123))));
    // The spy is attached before the load, so it proves that 123 entries send one signal and not
    // one each.
    QSignalSpy counter(songs.get(), &SongList::counterChanged);
    ASSERT_TRUE(songs->LoadAllSongs());
    EXPECT_EQ(songs->count(), 123);
    // Selected position, then total, each padded to four digits; 0000 stands for no selection.
    EXPECT_EQ(songs->counterText(), "0000/0123");
    ASSERT_EQ(counter.count(), 1);
    EXPECT_EQ(counter[0][0].toString(), "0000/0123");
    EXPECT_EQ(songs->GenreViewIndex(), 0);
    EXPECT_EQ(songs->GenreViewName(), "");
}

TEST_F(SongListFixture, MoreThanTheLimitLoadsTheFirstAndSaysSoOnce)
{
    // Three entries over the limit. As names count from 0, the last one kept is song followed by
    // MaxEntries - 1, which shows that the surplus is cut from the end.
    ASSERT_TRUE(writeBytes(file("AllList.dat"), listBytes(numbered(SongList::MaxEntries + 3))));
    ASSERT_TRUE(songs->LoadAllSongs());
    EXPECT_EQ(songs->count(), SongList::MaxEntries);
    EXPECT_EQ(songs->entries().last().name, QStringLiteral("song%1").arg(SongList::MaxEntries - 1));
    EXPECT_EQ(prompts.titles(), QStringList{"リスト読み込み警告"});
    // A full list takes no more, and says so.
    songs->dropFiles({touched("extra.mp3")});
    EXPECT_EQ(songs->count(), SongList::MaxEntries);
    // One box from the load and one from the refused drop.
    EXPECT_EQ(prompts.boxes.size(), 2);
}

TEST_F(SongListFixture, AListReadInPartIsNotRewrittenWithLessWithoutAYes)
{
    // 40 000 entries, and a list whose last entry lost its path.
    const QByteArray many = listBytes(numbered(40000));
    // A name line with no path line after it: three whole pairs and half of a fourth.
    const QByteArray damaged = listBytes(numbered(3)) + "\"song3\"\r\n";
    for (const QByteArray &stored : {many, damaged}) {
        // The size tells in a failure message which of the two stored lists was being tried.
        SCOPED_TRACE(stored.size());
        ASSERT_TRUE(writeBytes(file("AllList.dat"), stored));
        // A new list object, so that the answer given in the first pass does not count for the
        // second.
        resetList();
        prompts.boxes.clear();
        ASSERT_TRUE(songs->LoadAllSongs());
        songs->setGenreNames({"Rock"});
        // Left unchanged, nothing is written and nothing asked.
        ASSERT_TRUE(songs->changeView(3));
        // Compared as a bool, so that a failure does not print the bytes of 40 000 entries.
        EXPECT_TRUE(readBytes(file("AllList.dat")) == stored);
        ASSERT_TRUE(songs->changeView(SongList::AllSongs));
        // Coming back has read the file again, and reading may warn. Counting from here leaves
        // just the boxes that the change of view causes.
        const qsizetype warned = prompts.boxes.size();
        // Changed: leaving asks; a no keeps the file and the view, saying why.
        songs->SelectEntry(0);
        songs->deleteSelected();
        prompts.answers.clear();
        prompts.answers << common::Answer::No;
        EXPECT_FALSE(songs->changeView(3));
        // The question, then the box saying why nothing was written.
        ASSERT_EQ(prompts.boxes.size(), warned + 2);
        EXPECT_EQ(prompts.boxes[warned].title, QStringLiteral("データファイル保存の確認"));
        EXPECT_EQ(
            prompts.boxes[warned + 1].lines,
            (QStringList{QStringLiteral("リストファイルを書き込めません。"),
                         QStringLiteral("一部しか読み込めなかったファイルなので、残りの項目が消えないよう"
                                        "上書きしませんでした。")}));
        EXPECT_EQ(songs->GenreViewIndex(), SongList::AllSongs);
        EXPECT_TRUE(readBytes(file("AllList.dat")) == stored) << "the file holds what it held";
        // Asked once: the next try says no again without asking.
        EXPECT_FALSE(songs->changeView(3));
        // One more box, the refusal alone; a repeated question would have made it two.
        EXPECT_EQ(prompts.boxes.size(), warned + 3);
    }
    // A yes writes what the list holds.
    ASSERT_TRUE(writeBytes(file("AllList.dat"), many));
    resetList();
    ASSERT_TRUE(songs->LoadAllSongs());
    songs->setGenreNames({"Rock"});
    songs->SelectEntry(0);
    songs->deleteSelected();
    prompts.answers.clear();
    prompts.answers << common::Answer::Yes;
    // With a Yes the file is cut down to what was loaded, less the deleted entry.
    EXPECT_TRUE(songs->changeView(3));
    resetList();
    ASSERT_TRUE(songs->LoadAllSongs());
    // Read back by a fresh list: MaxEntries were loaded and one deleted. The entries past the
    // limit are gone from the file, which is the loss the question is there to prevent.
    EXPECT_EQ(songs->count(), SongList::MaxEntries - 1);
}

TEST_F(SongListFixture, SelectionFollowsIntoPathsCounterAndButtons)
{
    ASSERT_TRUE(writeBytes(file("AllList.dat"), listBytes(numbered(120))));
    songs->LoadAllSongs();
    // Attached after the load, so the load's own signal is not counted and the single one below
    // belongs to the selection.
    QSignalSpy counter(songs.get(), &SongList::counterChanged);
    songs->SelectEntry(2);
    EXPECT_EQ(songs->selectedIndex(), 2);
    EXPECT_EQ(songs->selectedPath(), "/m/song2.mp3");
    EXPECT_EQ(songs->display().label2, "/m/song2.mp3");
    // Index 2 is shown as position 3.
    EXPECT_EQ(songs->counterText(), "0003/0120");
    EXPECT_TRUE(songs->display().command6Enabled);
    EXPECT_TRUE(songs->display().command11Enabled);
    EXPECT_EQ(songs->display().list1ToolTip, ""); // the file no longer exists: no tag
    ASSERT_EQ(counter.count(), 1);
    EXPECT_EQ(counter[0][0].toString(), "0003/0120");

    // Index -1 clears the selection, and with it the path, the label, the position and both
    // buttons.
    songs->SelectEntry(-1);
    EXPECT_EQ(songs->selectedPath(), "");
    EXPECT_EQ(songs->display().label2, "");
    EXPECT_EQ(songs->counterText(), "0000/0120");
    EXPECT_FALSE(songs->display().command6Enabled);
    EXPECT_FALSE(songs->display().command11Enabled);
}

TEST_F(SongListFixture, SelectionShowsTheTagArtistAsToolTip)
{
    common::Engine *engine = sharedEngine();
    // Both writing the tag and reading it for the tool tip need the real engine.
    ASSERT_TRUE(engine) << engineProblem();
    const QString wav = file("tagged.wav");
    ASSERT_TRUE(writeToneWav(wav, 0.2));
    TagInfo tag{};
    // The field's own size is passed along, so the text is set within the room the tag has for it.
    common::Engine::setText(tag.Title, sizeof tag.Title, "Title");
    common::Engine::setText(tag.Artist, sizeof tag.Artist, QString::fromUtf8("歌手 Artist"));
    ASSERT_TRUE(engine->setTagInfoEX(wav, tag, true, true));
    // The fixture's list starts empty, so the dropped file is entry 0.
    songs->dropFiles({wav});
    songs->SelectEntry(0);
    EXPECT_EQ(songs->display().list1ToolTip, QString::fromUtf8("歌手 Artist"));
}

TEST_F(SongListFixture, ViewChangeSavesTheGenreAndLoadsTheNext)
{
    ASSERT_TRUE(writeBytes(file("AllList.dat"), listBytes(numbered(2))));
    songs->LoadAllSongs();
    songs->setGenreNames({"Rock", QString::fromUtf8("邦楽")});
    // Genre views are numbered from 3 in the order of the names: 3 is Rock, 4 the second name.
    // View 0 is all songs and uses AllList.dat.
    ASSERT_TRUE(songs->changeView(3));
    EXPECT_EQ(songs->count(), 0);
    EXPECT_EQ(songs->GenreViewName(), "Rock");
    // Entering a genre without a file creates it at once, before any song is added.
    EXPECT_TRUE(QFile::exists(file("CListRock.dat")));
    const QString one = touched("r/one.mp3"), two = touched("r/two, three.wav");
    songs->dropFiles({one, two});
    songs->SelectEntry(1);

    // Leaving the view is what saves the two dropped songs. The names written are the file names
    // without folder and last extension; the comma stays.
    ASSERT_TRUE(songs->changeView(0));
    EXPECT_EQ(readBytes(file("CListRock.dat")), listBytes({{"one", one}, {"two, three", two}}));
    EXPECT_EQ(songs->names(), (QStringList{"song0", "song1"}));
    // Index 1 exists in the new view as well, but a selection is not carried from one view to
    // another.
    EXPECT_EQ(songs->selectedIndex(), -1);
    EXPECT_EQ(songs->display().label2, "");
    EXPECT_EQ(songs->counterText(), "0000/0002");
    EXPECT_FALSE(songs->display().command6Enabled);
    EXPECT_FALSE(songs->display().command11Enabled);

    ASSERT_TRUE(songs->changeView(4));
    EXPECT_TRUE(QFile::exists(file(QString::fromUtf8("CList邦楽.dat"))));
    // Returning reads the genre from its file, so this checks the round trip and not just the
    // bytes.
    ASSERT_TRUE(songs->changeView(3));
    EXPECT_EQ(songs->names(), (QStringList{"one", "two, three"}));
}

TEST_F(SongListFixture, RecentViewDisablesTheAddButtons)
{
    songs->LoadAllSongs();
    // View 2 is entered from view 0 and from view 1, then left for each of them, so the buttons
    // have to come back on as well as go off.
    for (int view : {2, 1, 2, 0}) {
        ASSERT_TRUE(songs->changeView(view));
        EXPECT_EQ(songs->display().command1Enabled, view != 2) << view;
        EXPECT_EQ(songs->display().command2Enabled, view != 2) << view;
    }
    // The commands follow their buttons: nothing is asked or added in that view.
    ASSERT_TRUE(songs->changeView(2));
    // Queued so that a command that did ask would find an answer and add something; the folder
    // answer must still be waiting afterwards.
    prompts.fileLists.enqueue({"/m/a.mp3"});
    prompts.folders.enqueue(dir.path());
    songs->addSongs();
    songs->addFolder();
    EXPECT_TRUE(prompts.dialogs.isEmpty());
    EXPECT_EQ(prompts.folders.size(), 1);
    EXPECT_EQ(songs->count(), 0);
}

TEST_F(SongListFixture, GenreNamesThatReachOutsideTheFolderNameNoFile)
{
    songs->LoadAllSongs();
    songs->setGenreNames({"../evil", "a/b"});
    // Each refused genre costs one box and leaves the list in the view it was in.
    EXPECT_FALSE(songs->changeView(3));
    EXPECT_FALSE(songs->changeView(4));
    EXPECT_EQ(songs->GenreViewIndex(), 0);
    EXPECT_EQ(prompts.boxes.size(), 2);
    EXPECT_FALSE(QFile::exists(dir.filePath("../CList../evil.dat")));
}

TEST_F(SongListFixture, RecentSongsKeepTheNewestThirtyPairs)
{
    struct Case {
        int stored;
        int expectedPairs;
    };
    // Below 30 stored pairs the new one is simply added: 29 become 30. From 30 on, one old pair
    // goes for the one added, so 30 stay 30 and 32 stay 32: a longer file is not trimmed down to
    // 30.
    for (const Case c : {Case{0, 1}, Case{29, 30}, Case{30, 30}, Case{32, 32}}) {
        ASSERT_TRUE(writeBytes(file("His30List.dat"), listBytes(numbered(c.stored))));
        songs->RecordRecentSong("new", "/m/new.mp3");
        const auto read = ListFile::read(file("His30List.dat"), SongList::MaxEntries).entries;
        ASSERT_EQ(read.size(), c.expectedPairs) << c.stored;
        EXPECT_EQ(read.last(), (SongEntry{"new", "/m/new.mp3"})) << c.stored;
        if (c.stored >= 30) {
            // song0 was dropped and song1 is now first, for 30 and for 32 stored pairs alike.
            EXPECT_EQ(read.first().name, "song1") << "the oldest pair went, once";
        }
    }
}

TEST_F(SongListFixture, ReadOnlyAllListEndsTheLoad)
{
    // Root could write to the file regardless of its mode, and the load would then not fail.
    if (testsupport::rerunAsUser())
        return;
    ASSERT_TRUE(writeBytes(file("AllList.dat"), listBytes(numbered(3))));
    QFile::setPermissions(file("AllList.dat"), QFile::ReadOwner);
    // The list could still be read; lacking write access is enough to make the load fail.
    EXPECT_FALSE(songs->LoadAllSongs());
}

TEST_F(SongListFixture, AViewWhoseFileCannotBeWrittenIsNotLeft)
{
    if (testsupport::rerunAsUser())
        return;
    songs->LoadAllSongs();
    songs->setGenreNames({"Rock"});
    ASSERT_TRUE(songs->changeView(3));
    songs->dropFiles({touched("r/kept.mp3")});
    QFile::setPermissions(file("CListRock.dat"), QFile::ReadOwner);
    // The folder is locked too, so the file cannot be replaced through a new one either. The
    // execute bit stays, as without it the files inside could not be reached at all.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
    EXPECT_FALSE(songs->changeView(0));
    // Restored before any check, so that the temporary folder can be removed even if an assertion
    // ends the test.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(songs->GenreViewIndex(), 3);
    // The unsaved song is still in the list: a failed save must not lead on to loading the next
    // view.
    EXPECT_EQ(songs->names(), QStringList{"kept"});
    ASSERT_EQ(prompts.boxes.size(), 1);
    EXPECT_EQ(prompts.boxes[0].lines.first(), "リストファイルを書き込めません。");
}

TEST_F(SongListFixture, RefreshSavesTheViewThenReadsItBackKeepingTheSelection)
{
    songs->LoadAllSongs();
    songs->setGenreNames({"Rock"});
    ASSERT_TRUE(songs->changeView(3));
    const QString one = touched("r/one.mp3"), two = touched("r/two, three.wav");
    songs->dropFiles({one, two});
    songs->SelectEntry(1);
    // Attached late, so the resets of the earlier view changes are not counted.
    QSignalSpy reset(songs.get(), &SongList::entriesReset);
    // The order matters: the dropped songs are in memory only, and reading before saving would
    // lose them.
    ASSERT_TRUE(songs->refreshView());
    EXPECT_EQ(readBytes(file("CListRock.dat")), listBytes({{"one", one}, {"two, three", two}}));
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(songs->names(), (QStringList{"one", "two, three"}));
    // Unlike a change of view, a refresh keeps the selected index.
    EXPECT_EQ(songs->selectedIndex(), 1);
    EXPECT_EQ(songs->counterText(), "0002/0002");
    EXPECT_EQ(songs->GenreViewIndex(), 3);
    EXPECT_TRUE(prompts.boxes.isEmpty());
}

TEST_F(SongListFixture, RefreshOfAViewThatCannotBeWrittenKeepsWhatIsInMemory)
{
    if (testsupport::rerunAsUser())
        return;
    ASSERT_TRUE(writeBytes(file("AllList.dat"), listBytes(numbered(1))));
    songs->LoadAllSongs();
    songs->dropFiles({touched("r/unsaved.mp3")});
    // Only the file is read-only here, its folder stays writable; the save must fail all the same
    // and not swap in a new file.
    QFile::setPermissions(file("AllList.dat"), QFile::ReadOwner);
    EXPECT_FALSE(songs->refreshView());
    // After the failed save the file is not read back, as that would drop the unsaved song; disk
    // and memory now differ.
    EXPECT_EQ(songs->names(), (QStringList{"song0", "unsaved"}));
    EXPECT_EQ(readBytes(file("AllList.dat")), listBytes(numbered(1)));
    ASSERT_EQ(prompts.boxes.size(), 1);
    EXPECT_EQ(prompts.boxes[0].lines.first(), "リストファイルを書き込めません。");
}
