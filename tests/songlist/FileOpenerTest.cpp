// The main window's open commands and the recent menus they fill.
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "SongListFixture.h"
#include "settings/Options.h"
#include "settings/RecentMenus.h"
#include "songlist/FileOpener.h"
#include "songlist/ListFile.h"
#include "songlist/PlayerPort.h"

using settings::Options;
using settings::RecentMenus;
using songlist::FileOpener;
using songlist::ListFile;
using songlist::SongEntry;
using namespace songlisttest;

namespace
{

// The player's shared state as the open commands leave it; OpenTrack records
// what the state was when it ran.
struct RecordingPlayer : songlist::PlayerPort {
    // One string serves as both sides of the track path: the opener sets it, and OpenTrack copies
    // it into the opened list.
    QString path;
    int engineState = 0;
    bool openPending = false, playRequested = false, historyTrackOpen = false, historyFolderMode = false;
    QStringList opened;
    // One flag per OpenTrack call, in the same order as the opened paths.
    QList<bool> pendingAtOpen;
    QString CurrentTrackPath() const override { return path; }
    void setCurrentTrackPath(const QString &p) override { path = p; }
    void OpenTrack() override
    {
        opened << path;
        // The flag is true only if, at the moment of the call, an open was pending, no play was
        // requested and the engine state was 0. The values left afterwards could not show this, as
        // the opener changes them again.
        pendingAtOpen << (openPending && !playRequested && engineState == 0);
    }
    void setEngineState(int s) override { engineState = s; }
    void setOpenPending(bool on) override { openPending = on; }
    void setPlayRequested(bool on) override { playRequested = on; }
    void setHistoryTrackOpen(bool on) override { historyTrackOpen = on; }
    bool HistoryFolderMode() const override { return historyFolderMode; }
    void setHistoryFolderMode(bool on) override { historyFolderMode = on; }
};

} // namespace

// These tests run the opener against a recording player and real recent menus. The fixture writes
// no AllList.dat, so the all songs view starts empty. Paths such as /m/a.mp3 need not exist,
// because the recorded player opens nothing.
class Opening : public SongListFixture
{
  protected:
    void SetUp() override
    {
        SongListFixture::SetUp();
        // Unused menu items must carry their placeholder captions, such as "3 - NothingPath",
        // because tests compare them and also pick one to see that nothing opens.
        recent.applyPlaceholders();
        songs->LoadAllSongs();
        // Tests change the options and the player after this point, so the opener has to work on
        // these same objects and not on values read at construction.
        opener = std::make_unique<FileOpener>(*songs, options, recent, prompts, shell, player);
    }
    // Runs one open through the dialog with the answer queued beforehand. Calling openFile without
    // a queued answer stands for a cancelled dialog.
    void open(const QString &path)
    {
        prompts.files.enqueue(path);
        opener->openFile();
    }

    Options options;
    RecentMenus recent;
    RecordingPlayer player;
    // Declared after the objects it is given, so it is destroyed before them.
    std::unique_ptr<FileOpener> opener;
};

TEST_F(Opening, OpenSetsTheSharedStateAroundOpenTrack)
{
    // Set beforehand so that the opener has to clear it: pendingAtOpen can be true only if the
    // play request was off when OpenTrack ran. It must be on again afterwards.
    player.playRequested = true;
    open("/m/a.mp3");
    ASSERT_EQ(prompts.dialogs.size(), 1);
    EXPECT_EQ(prompts.dialogs[0].title, "開く");
    EXPECT_EQ(prompts.dialogs[0].filters, FileOpener::openFilters());
    // These filters offer mp1 and mp2 files, which the Song List's own add dialog does not.
    EXPECT_EQ(prompts.dialogs[0].filters,
              QStringList({"再生可能なファイル形式(mp1/mp2/mp3/wav/rmp) "
                           "(*.mp1;*.mp2;*.mp3;*.wav;*.rmp;*.flac;*.ogg;*.oga;*.opus)",
                           "MPEG Audio形式(mp1/mp2/mp3/rmp) (*.mp1;*.mp2;*.mp3;*.rmp)",
                           "waveサウンド形式(*.wav) (*.wav)",
                           "FLAC/Ogg Vorbis/Opus形式(flac/ogg/oga/opus) (*.flac;*.ogg;*.oga;*.opus)"}));
    EXPECT_EQ(player.opened, QStringList{"/m/a.mp3"});
    EXPECT_EQ(player.pendingAtOpen, QList<bool>{true});
    EXPECT_FALSE(player.openPending);
    EXPECT_EQ(player.engineState, 1);
    EXPECT_TRUE(player.playRequested);
    opener->openFile(); // cancelled
    EXPECT_EQ(player.opened.size(), 1);
}

TEST_F(Opening, SixOpensInARowKeepTheLastFive)
{
    // The menu holds five files, oldest first, so the sixth open pushes out f1. The folder menu
    // holds three and does not merge repeats: six opens from /m fill all three with the same
    // folder.
    for (int i = 1; i <= 6; ++i)
        open(QStringLiteral("/m/f%1.mp3").arg(i));
    EXPECT_EQ(recent.fileCaptions(),
              (QStringList{"/m/f2.mp3", "/m/f3.mp3", "/m/f4.mp3", "/m/f5.mp3", "/m/f6.mp3"}));
    // The count of filled items stops at the menu's size, 5 here and 3 for folders, however many
    // opens follow.
    EXPECT_EQ(recent.HisFileFrag(), 5);
    EXPECT_EQ(recent.folderCaptions(), (QStringList{"/m", "/m", "/m"}));
    EXPECT_EQ(recent.HisFolderFrag(), 3);
}

TEST_F(Opening, OneFileTwiceFillsTwoItems)
{
    open("/m/same.mp3");
    open("/m/same.mp3");
    EXPECT_EQ(recent.fileCaptions(), (QStringList{"/m/same.mp3", "/m/same.mp3", "3 - NothingPath",
                                                  "4 - NothingPath", "5 - NothingPath"}));
    EXPECT_EQ(recent.HisFileFrag(), 2);
}

TEST_F(Opening, RecentFileOpensWithoutReorderingAndPlaceholdersDoNothing)
{
    open("/m/a.mp3");
    open("/m/b.mp3");
    opener->openRecentFile(2); // "3 - NothingPath"
    EXPECT_EQ(player.opened.size(), 2);
    EXPECT_FALSE(player.historyTrackOpen);
    // Indexes run from the oldest item, so 0 is a.mp3 although b.mp3 was opened later. Opening it
    // must not move it to the end.
    opener->openRecentFile(0);
    EXPECT_EQ(player.opened.last(), "/m/a.mp3");
    EXPECT_TRUE(player.historyTrackOpen);
    EXPECT_EQ(recent.fileCaptions().mid(0, 2), (QStringList{"/m/a.mp3", "/m/b.mp3"}));
}

TEST_F(Opening, RecentFolderStartsTheDialogThereAndRecordsNoFolder)
{
    open("/one/a.mp3");
    opener->openRecentFolder(1); // placeholder: nothing
    EXPECT_EQ(prompts.dialogs.size(), 1);
    opener->openRecentFolder(0); // cancelled: the mode stays
    EXPECT_TRUE(opener->HistoryFolderMode());
    ASSERT_EQ(prompts.dialogs.size(), 2);
    EXPECT_EQ(prompts.dialogs[1].folder, "/one");
    // The cancelled dialog left the mode on, so this one still starts in /one. Choosing a file
    // then ends the mode: b.mp3 is recorded as a file but /two is not recorded as a folder. The
    // next open runs without the mode and does record /two.
    open("/two/b.mp3"); // the plain dialog, still in the recent folder's mode
    EXPECT_EQ(prompts.dialogs[2].folder, "/one");
    EXPECT_FALSE(opener->HistoryFolderMode());
    EXPECT_EQ(recent.HisFolderFrag(), 1);
    EXPECT_EQ(recent.HisFileFrag(), 2);
    open("/two/b.mp3");
    EXPECT_EQ(recent.folderCaptions().mid(0, 2), (QStringList{"/one", "/two"}));
}

TEST_F(Opening, AutomaticAdditionOnlyIntoTheAllSongsView)
{
    options.setOn(Options::FileOpenAutoAdd, true);
    open("/m/Blue Sky.mp3");
    EXPECT_EQ(songs->entries(), (QList<SongEntry>{{"Blue Sky", "/m/Blue Sky.mp3"}}));
    // Saved at once: an exit saves no list.
    EXPECT_EQ(readBytes(file("AllList.dat")), listBytes({{"Blue Sky", "/m/Blue Sky.mp3"}}));
    songs->setGenreNames({"Rock"});
    ASSERT_TRUE(songs->changeView(3));
    // Outside the all songs view the option adds nothing to the list shown, yet both recent menus
    // still record the open.
    open("/m/other.mp3");
    EXPECT_EQ(songs->count(), 0);
    EXPECT_EQ(recent.HisFileFrag(), 2);
    EXPECT_EQ(recent.HisFolderFrag(), 2);
}

TEST_F(Opening, FolderViewFill)
{
    const QByteArray before = listBytes({{"old", "/o/old.mp3"}});
    ASSERT_TRUE(writeBytes(file("FolderList.dat"), before));
    QDir(dir.path()).mkdir("songs");
    QDir(dir.path()).mkdir("empty");
    QDir(dir.path()).mkdir("texts");
    // Only a.mp3 and b.WAV qualify. The .mp2 file and the mixed-case .Wav are passed over, as in
    // addFolder.
    for (const char *name : {"songs/a.mp3", "songs/b.WAV", "songs/c.mp2", "songs/d.Wav", "texts/x.txt"})
        writeBytes(file(name), "x");

    prompts.folders.enqueue(file("empty"));
    opener->fillFolderView();
    EXPECT_EQ(readBytes(file("FolderList.dat")), before) << "an empty folder keeps the file";

    prompts.folders.enqueue(file("songs"));
    opener->fillFolderView();
    EXPECT_EQ(ListFile::read(file("FolderList.dat"), 100).entries,
              (QList<SongEntry>{{"a", file("songs/a.mp3")}, {"b", file("songs/b.WAV")}}));
    EXPECT_TRUE(player.opened.isEmpty());

    // A folder with files but no sound file differs from an empty folder: the list is written with
    // nothing in it instead of being kept.
    prompts.folders.enqueue(file("texts"));
    opener->fillFolderView();
    EXPECT_EQ(QFileInfo(file("FolderList.dat")).size(), 0) << "no sound file empties it";
    EXPECT_TRUE(prompts.boxes.isEmpty());

    // A folder list read only in part is still replaced by the next scan:
    // it is the program's own list of a folder, not the user's.
    ASSERT_TRUE(writeBytes(file("FolderList.dat"), before + "\"a name without its path\"\r\n"));
    // The last name has no path after it, so this read meets an incomplete list. The refill must
    // still replace it with the two songs, without a message.
    ListFile::read(file("FolderList.dat"), 100);
    prompts.folders.enqueue(file("songs"));
    opener->fillFolderView();
    EXPECT_EQ(ListFile::read(file("FolderList.dat"), 100).entries.size(), 2);
    EXPECT_TRUE(prompts.boxes.isEmpty());

    // While the folder view is on screen its file must not be refilled. The warning comes before
    // the browser, so the queued folder is still there at the end.
    ASSERT_TRUE(songs->changeView(1));
    prompts.folders.enqueue(file("songs"));
    opener->fillFolderView();
    ASSERT_EQ(prompts.titles(), QStringList{"サウンドファイルを開く警告"});
    EXPECT_EQ(prompts.folders.size(), 1) << "no folder browser was shown";
}

TEST_F(Opening, AssociatedProgramGetsTheCurrentFile)
{
    opener->openWithAssociatedProgram();
    EXPECT_TRUE(shell.opened.isEmpty());
    // Only the path is set and no track is opened, so the command depends on the current path
    // alone; while it was empty, nothing was started.
    player.path = "/m/a.mp3";
    opener->openWithAssociatedProgram();
    EXPECT_EQ(shell.opened, QStringList{"/m/a.mp3"});
}
