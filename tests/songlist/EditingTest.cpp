// The Song List window's editing commands.
#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QSignalSpy>
#include <QUrl>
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
// An assertion failing in this helper ends only the helper, so the test body would carry on
// without the file. The parent folder must already exist, since opening a file for writing creates
// no folders.
void touch(const QString &path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}
} // namespace

// Each test starts in the all songs view with a, b and c at indexes 0 to 2 and nothing selected.
// Added entries therefore begin at index 3, which is why many checks look at mid(3). The list has
// no sound files behind it: the /m/ paths only need to come back as they were stored.
class Editing : public SongListFixture
{
  protected:
    void SetUp() override
    {
        SongListFixture::SetUp();
        ASSERT_TRUE(writeBytes(file("AllList.dat"),
                               listBytes({{"a", "/m/a.mp3"}, {"b", "/m/b.mp3"}, {"c", "/m/c.mp3"}})));
        songs->LoadAllSongs();
    }
};

TEST_F(Editing, AddSongAppendsSelectsAndRecordsIt)
{
    // The file is never created, so addSongs has to take the chosen path by its extension without
    // looking for it on disk.
    const QString path = file("Blue Sky.mp3");
    prompts.fileLists.enqueue({path});
    // The callback supplies the folder in which the dialog starts; the check on the recorded
    // dialog below shows that its answer is passed through unchanged.
    songs->addSongsStartFolder = [] { return QStringLiteral("/fast/dir"); };
    songs->addSongs();
    ASSERT_EQ(prompts.dialogs.size(), 1);
    EXPECT_EQ(prompts.dialogs[0].title, "開く");
    EXPECT_EQ(prompts.dialogs[0].folder, "/fast/dir");
    // The described filters keep their texts; the lossless and open formats
    // join the first and have a line of their own.
    EXPECT_EQ(prompts.dialogs[0].filters,
              QStringList(
                  {"再生可能な全てのファイル形式(mp3/wav/rmp) (*.mp3;*.wav;*.rmp;*.flac;*.ogg;*.oga;*.opus)",
                   "MP3サウンド形式(*.mp3/*.rmp) (*.mp3;*.rmp)", "waveサウンド形式(*.wav) (*.wav)",
                   "FLAC/Ogg Vorbis/Opus形式(flac/ogg/oga/opus) (*.flac;*.ogg;*.oga;*.opus)"}));
    EXPECT_EQ(songs->count(), 4);
    // The entry's name is the file name without its folder and extension, and the space inside it
    // stays.
    EXPECT_EQ(songs->entries().last(), (SongEntry{"Blue Sky", path}));
    EXPECT_EQ(songs->selectedIndex(), 3);
    EXPECT_TRUE(songs->display().command6Enabled);
    EXPECT_TRUE(songs->display().command11Enabled);
    EXPECT_EQ(songs->display().label2, path);
    // The counter shows the selected position counted from one, then the total, so index 3 of four
    // entries gives 0004/0004.
    EXPECT_EQ(songs->counterText(), "0004/0004");
    EXPECT_EQ(ListFile::read(file("His30List.dat"), 100).entries, (QList<SongEntry>{{"Blue Sky", path}}));

    // Several files from one dialog: each is added and recorded as one add
    // would be; the last stays selected; an unsupported one is refused alone.
    prompts.fileLists.enqueue({"/m/x.wav", "/m/notes.txt", "/m/y.RMP", "/m/z.flac", "/m/v.Opus"});
    songs->addSongs();
    // Four of the five files arrive: notes.txt drops out without stopping those after it, and .RMP
    // and .Opus show that letter case does not matter here. Blue Sky sits at index 3, so the new
    // names start at 4 and the last is at 7.
    EXPECT_EQ(songs->names().mid(4), (QStringList{"x", "y", "z", "v"}));
    EXPECT_EQ(songs->selectedIndex(), 7);
    EXPECT_EQ(songs->counterText(), "0008/0008");
    EXPECT_EQ(prompts.boxes.size(), 1);
    // The recent list grows at its end, oldest first, and keeps the paths with the letter case
    // they were chosen with.
    EXPECT_EQ(ListFile::read(file("His30List.dat"), 100).entries, (QList<SongEntry>{{"Blue Sky", path},
                                                                                    {"x", "/m/x.wav"},
                                                                                    {"y", "/m/y.RMP"},
                                                                                    {"z", "/m/z.flac"},
                                                                                    {"v", "/m/v.Opus"}}));
}

TEST_F(Editing, AddSongCancelledOrUnsupportedAddsNothing)
{
    songs->addSongs(); // cancelled: no answer queued
    prompts.fileLists.enqueue({"/m/notes.txt"});
    songs->addSongs();
    EXPECT_EQ(songs->count(), 3);
    // Two calls but one message: cancelling the dialog is silent, and only the unsupported
    // extension is reported.
    EXPECT_EQ(prompts.boxes.size(), 1);
    EXPECT_EQ(prompts.boxes[0].lines,
              QStringList{"指定させたファイルは拡張子がサポートされてないファイルです。"});
    // A missing file and an empty one both pass; the check fails only if something was recorded.
    EXPECT_FALSE(QFile::exists(file("His30List.dat")) && QFileInfo(file("His30List.dat")).size() > 0);
}

TEST_F(Editing, AddFolderTakesMp3AndWavAsWrittenAndKeepsTheSelection)
{
    QDir(dir.path()).mkdir("music");
    const QString music = file("music");
    // Of these only a.mp3, b.MP3 and e.wav are taken. The extension has to be all lower or all
    // upper case, so c.Mp3 stays out, and .rmp is skipped although addSongs accepts it.
    for (const char *name : {"a.mp3", "b.MP3", "c.Mp3", "d.wma", "e.wav", "f.mp2", "g.rmp"})
        touch(music + "/" + name);
    // A folder whose name ends in .mp3 must not be mistaken for a sound file.
    QDir(music).mkdir("sub.mp3");
    songs->SelectEntry(1);
    prompts.folders.enqueue(music);
    songs->addFolder();
    // The second a and b come from the scanned folder; an entry is not refused because its name is
    // already in the list.
    EXPECT_EQ(songs->names(), (QStringList{"a", "b", "c", "a", "b", "e"}));
    EXPECT_EQ(songs->paths().mid(3), (QStringList{music + "/a.mp3", music + "/b.MP3", music + "/e.wav"}));
    EXPECT_EQ(songs->selectedIndex(), 1);
    // The selection stays on the second entry while the total is refreshed from 3 to 6.
    EXPECT_EQ(songs->counterText(), "0002/0006");
    // Unlike addSongs, adding a folder records nothing in the recent list.
    EXPECT_FALSE(QFile::exists(file("His30List.dat")));
}

TEST_F(Editing, AddFolderWithNothingToTakeChangesNothing)
{
    QDir(dir.path()).mkdir("empty");
    touch(file("plain.txt"));
    songs->SelectEntry(0);
    // Four answers that yield no song: no path at all, a folder without files, a folder that does
    // not exist, and a path that names a plain file. Each must leave the list and the counter
    // alone, and none may raise a message.
    for (const QString &folder : {QString(), file("empty"), file("missing"), file("plain.txt")}) {
        prompts.folders.enqueue(folder);
        songs->addFolder();
        EXPECT_EQ(songs->count(), 3) << folder.toStdString();
        EXPECT_EQ(songs->counterText(), "0001/0003") << folder.toStdString();
    }
    EXPECT_TRUE(prompts.boxes.isEmpty());
}

TEST_F(Editing, AnUnreadableFolderAddsNothing)
{
    // Permission bits do not hold back root, who could list the locked folder anyway. When the
    // helper returns true, the rest of the body is skipped.
    if (testsupport::rerunAsUser())
        return;
    QDir(dir.path()).mkdir("locked");
    touch(file("locked/a.mp3"));
    // An empty permission set takes away reading and entering, so the folder exists but its
    // contents cannot be listed.
    QFile::setPermissions(file("locked"), QFileDevice::Permissions());
    prompts.folders.enqueue(file("locked"));
    songs->addFolder();
    // The rights are given back before the check, so that the folder can be emptied and removed
    // once the test is over.
    QFile::setPermissions(file("locked"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(songs->count(), 3);
}

TEST_F(Editing, DropTakesSoundFilesByTheirExactExtension)
{
    QDir(dir.path()).mkdir("folder.mp3");
    songs->SelectEntry(0);
    QSignalSpy counter(songs.get(), &SongList::counterChanged);
    QStringList dropped;
    // From this group y.mp, z.rmp and v.MP2 are taken. The set differs from the one for addFolder:
    // .mp2 and .rmp count here, while .mp1 does not, and mixed case such as .Mp3 is refused.
    for (const char *name : {"d/x.mp1", "d/y.mp", "d/z.rmp", "d/w.Mp3", "d/v.MP2", "d/readme.txt"})
        dropped << touched(name);
    // A file URL is accepted and stored as a local path. The folder, the web address, the name
    // ending in a space and the missing file are left out, so a drop needs an existing local file,
    // unlike addSongs.
    dropped << file("folder.mp3") << QUrl::fromLocalFile(touched("d/u v.WAV")).toString()
            << "http://host/s.mp3" << touched("d/t.mp3 ") << file("d/missing.mp3");
    songs->dropFiles(dropped);
    EXPECT_EQ(songs->names().mid(3), (QStringList{"y", "z", "v", "u v"}));
    EXPECT_EQ(songs->paths().last(), file("d/u v.WAV"));
    EXPECT_EQ(songs->selectedIndex(), 0);
    EXPECT_EQ(counter.count(), 0) << "a drop leaves the counter as it was";
    EXPECT_FALSE(QFile::exists(file("His30List.dat")));
}

TEST_F(Editing, DropTakesWhatAUriListCarries)
{
    QMimeData mime;
    touched("d/one.mp3");
    touched(QString::fromUtf8("d/two 曲.wav"));
    // The list is built by hand to fix its encoding: each line ends in CR LF, %20 stands for the
    // space and %E6%9B%B2 for the three UTF-8 bytes of 曲. The stored path must be the decoded one.
    mime.setData("text/uri-list", QUrl::fromLocalFile(file("d")).toEncoded() + "/one.mp3\r\n" +
                                      QUrl::fromLocalFile(file("d")).toEncoded() +
                                      "/two%20%E6%9B%B2.wav\r\n");
    ASSERT_TRUE(mime.hasUrls());
    songs->dropUrls(mime.urls());
    EXPECT_EQ(songs->names().mid(3), (QStringList{"one", QString::fromUtf8("two 曲")}));
    EXPECT_EQ(songs->paths().last(), file(QString::fromUtf8("d/two 曲.wav")));
}

TEST_F(Editing, DeleteRemovesTheSelectedEntryOnly)
{
    // With nothing selected the command is a no-op, so all three entries are still there.
    songs->deleteSelected();
    EXPECT_EQ(songs->count(), 3);
    songs->SelectEntry(1);
    songs->deleteSelected();
    EXPECT_EQ(songs->names(), (QStringList{"a", "c"}));
    EXPECT_EQ(songs->paths(), (QStringList{"/m/a.mp3", "/m/c.mp3"}));
    // The selection is dropped instead of moving to a neighbour, which is why both buttons go off,
    // the path label empties and the counter's first half returns to 0000.
    EXPECT_EQ(songs->selectedIndex(), -1);
    EXPECT_FALSE(songs->display().command6Enabled);
    EXPECT_FALSE(songs->display().command11Enabled);
    EXPECT_EQ(songs->display().label2, "");
    EXPECT_EQ(songs->counterText(), "0000/0002");
}

TEST_F(Editing, ClearAsksFirst)
{
    prompts.answers.enqueue(common::Answer::No);
    songs->clearAll();
    EXPECT_EQ(songs->count(), 3);
    ASSERT_EQ(prompts.boxes.size(), 1);
    EXPECT_EQ(prompts.boxes[0].title, "Song Listフォーマットの確認");
    EXPECT_EQ(prompts.boxes[0].buttons, common::MessageBox::Buttons::YesNo);

    songs->SelectEntry(0);
    // The spy is attached after the selection is made, so the single signal counted below can only
    // come from clearAll.
    QSignalSpy counter(songs.get(), &SongList::counterChanged);
    prompts.answers.enqueue(common::Answer::Yes);
    songs->clearAll();
    EXPECT_EQ(songs->count(), 0);
    // The cleared counter has five zeros after the slash, where counted totals have four digits.
    // The signal carries the same text.
    EXPECT_EQ(songs->counterText(), "0000/00000");
    ASSERT_EQ(counter.count(), 1);
    EXPECT_EQ(counter[0][0].toString(), "0000/00000");
    EXPECT_FALSE(songs->display().command6Enabled);
    EXPECT_EQ(songs->display().label2, "");
    // SetUp wrote three entries of 17 bytes each, so 51 bytes on disk mean that only the list in
    // memory was emptied.
    EXPECT_EQ(QFileInfo(file("AllList.dat")).size(), 3 * 17) << "the file changes only when saved";
}

TEST_F(Editing, MoveUpAndDownSwapWithTheNeighbour)
{
    struct Case {
        int select;
        bool up;
        QStringList names;
        int selected;
    };
    // The first row covers moves with nowhere to go: the top entry up, the last entry down, and no
    // selection. The second row holds real swaps: moving index 2 up turns a, b, c into a, c, b and
    // the selection follows c to index 1.
    const QList<Case> cases = {
        {0, true, {"a", "b", "c"}, 0}, {2, false, {"a", "b", "c"}, 2}, {-1, true, {"a", "b", "c"}, -1},
        {2, true, {"a", "c", "b"}, 1}, {1, false, {"a", "c", "b"}, 2}, {0, false, {"b", "a", "c"}, 1},
    };
    for (const Case &c : cases) {
        // Every case starts from the order in AllList.dat. A swap is not saved by itself, so
        // resetting and loading again undoes the one before.
        resetList();
        songs->LoadAllSongs();
        songs->SelectEntry(c.select);
        c.up ? songs->moveUp() : songs->moveDown();
        EXPECT_EQ(songs->names(), c.names) << c.select << c.up;
        EXPECT_EQ(songs->selectedIndex(), c.selected) << c.select << c.up;
        // The path has to travel with its name; after index 2 moves up, the selected path is
        // /m/c.mp3. The guard keeps -1 from being used as an index into the names.
        if (c.selected >= 0) {
            EXPECT_EQ(songs->selectedPath(), "/m/" + c.names[c.selected] + ".mp3");
        }
    }
}

TEST_F(Editing, CopyInOneGenrePasteInAnother)
{
    songs->setGenreNames({"Rock", "Jazz"});
    // Views 0 to 2 are the fixed lists and genres follow from 3, so Rock is view 3 and Jazz is
    // view 4.
    ASSERT_TRUE(songs->changeView(3));
    const QString riff = touched("r/riff.mp3");
    songs->dropFiles({riff});
    songs->SelectEntry(0);
    EXPECT_FALSE(songs->display().command12Enabled);
    songs->copySelected();
    EXPECT_TRUE(songs->display().command12Enabled);

    ASSERT_TRUE(songs->changeView(4));
    const QString one = touched("j/one.mp3"), two = touched("j/two.mp3");
    songs->dropFiles({one, two});
    EXPECT_TRUE(songs->display().command12Enabled) << "paste survives the view change";
    songs->SelectEntry(1);
    songs->paste();
    // A paste goes in before the selected entry. The selection stays on two, whose index therefore
    // moves from 1 to 2.
    EXPECT_EQ(songs->names(), (QStringList{"one", "riff", "two"}));
    EXPECT_EQ(songs->paths(), (QStringList{one, riff, two}));
    EXPECT_EQ(songs->selectedIndex(), 2);
    EXPECT_EQ(songs->selectedPath(), two);
    EXPECT_EQ(songs->counterText(), "0002/0002") << "a paste does not refresh the counter";

    // Without a selection the paste goes to the end. The copied entry is still available, so one
    // copy serves several pastes.
    songs->SelectEntry(-1);
    songs->paste();
    EXPECT_EQ(songs->names().last(), "riff");
}

TEST_F(Editing, RecentViewRefusesPasteButTakesAndSavesDrops)
{
    ASSERT_TRUE(songs->changeView(2));
    const QString first = touched("d/first.mp3");
    songs->dropFiles({first});
    songs->SelectEntry(0);
    songs->copySelected();
    EXPECT_FALSE(songs->display().command12Enabled) << "a copy in the recent view enables no paste";

    ASSERT_TRUE(songs->changeView(0));
    // This copy is made where copying does enable paste, so the refusal below comes from the
    // recent view and not from having nothing to paste.
    songs->SelectEntry(0);
    songs->copySelected();
    ASSERT_TRUE(songs->changeView(2));
    songs->paste();
    EXPECT_EQ(songs->names(), QStringList{"first"});
    const QString dropped = touched("d/dropped.wav");
    songs->dropFiles({dropped});
    // Leaving the view is what writes His30List.dat; the file is compared only after this change.
    ASSERT_TRUE(songs->changeView(0));
    EXPECT_EQ(readBytes(file("His30List.dat")), listBytes({{"first", first}, {"dropped", dropped}}));
}

TEST_F(Editing, PlayHandsThePathOverSavesAndHides)
{
    QStringList played;
    songs->playPath = [&](const QString &path) { played << path; };
    QSignalSpy hidden(songs.get(), &SongList::hideRequested);
    songs->playSelected();
    EXPECT_TRUE(played.isEmpty()) << "nothing selected";
    // Entry c moves up to index 1 and stays selected, so playing hands over its path, and the
    // saved file must show the new order a, c, b.
    songs->SelectEntry(2);
    songs->moveUp();
    songs->playSelected();
    EXPECT_EQ(played, QStringList{"/m/c.mp3"});
    EXPECT_EQ(hidden.count(), 1);
    EXPECT_EQ(readBytes(file("AllList.dat")),
              listBytes({{"a", "/m/a.mp3"}, {"c", "/m/c.mp3"}, {"b", "/m/b.mp3"}}));
}

TEST_F(Editing, EndingWithoutTheMainScreenButtonLosesTheEdits)
{
    const QString added = touched("d/new.mp3");
    songs->dropFiles({added});
    resetList(); // the program ended from the main window
    songs->LoadAllSongs();
    EXPECT_EQ(songs->count(), 3);
    songs->dropFiles({added});
    // This is the step that saves. The first round skipped it and lost the dropped entry on
    // reloading; the second keeps it.
    songs->mainScreen();
    resetList();
    songs->LoadAllSongs();
    EXPECT_EQ(songs->names().last(), "new");
}

TEST_F(Editing, DoubleClickOnThePathStripOpensTheFolder)
{
    // With no selection there is no path to take a folder from, and the shell is not called.
    songs->openSelectedFolder();
    EXPECT_TRUE(shell.opened.isEmpty());
    songs->SelectEntry(1);
    songs->openSelectedFolder();
    EXPECT_EQ(shell.opened, QStringList{"/m"});
}
