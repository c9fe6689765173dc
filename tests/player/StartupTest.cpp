/*
 * Runs the player's start-up and exit against folders laid out for each case. The usual path is to
 * write Setting.ini or data files into a program folder, build the program on it, run start-up,
 * then compare the result, the message boxes, the restored state and the files left on disk. Files
 * and callbacks must be in place before start-up runs, because it reads the stored values and
 * reports them through the callbacks while it runs. Table-driven tests build a new folder and
 * program for each row, so no row sees what another one saved. Where a start-up fails, the title
 * and lines of its message box are the evidence checked.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "AsUser.h"
#include "ProgramFixture.h"
#include "player/Monitor.h"

using namespace playertest;
using player::MainDisplay;
using player::Startup;
using settings::Options;
using settings::WindowPlaces;

namespace
{

// The six files a first start creates empty. The tests on unwritable files walk the same list, so
// a name added here is covered there too. Setting.ini is not among them, since start-up alone does
// not create it.
const QStringList DataFiles = {"AllList.dat", "Title.txt",     "Artist.txt",
                               "Album.txt",   "GenreList.dat", "CntFile.dat"};

} // namespace

TEST(StartupTest, FirstStartInAnEmptyFolder)
{
    ProgramFolder folder;
    Program p(folder);
    int effect = 0;
    // Hooked up before run(), because the effect is selected during start-up. The 0 it starts from
    // differs from the expected 1, so a callback that was not called shows up as a failure.
    p.startup.selectEffect = [&](int e) { effect = e; };
    // On failure the titles of the boxes shown are printed, as a box is how start-up tells why it
    // ended.
    ASSERT_EQ(p.startup.run(), Startup::Result::Running) << p.prompts.titles().join(',').toStdString();
    EXPECT_TRUE(p.player.monitor().isRunning());
    // A successful run() leaves the monitor running, so it is checked first and then stopped by
    // hand before the rest of the state is examined.
    p.player.monitor().stop();

    EXPECT_TRUE(p.prompts.boxes.isEmpty());
    for (const QString &name : DataFiles) {
        QFileInfo fi(folder.file(name));
        EXPECT_TRUE(fi.exists()) << name.toStdString();
        EXPECT_EQ(fi.size(), 0) << name.toStdString();
    }
    EXPECT_EQ(p.songs.count(), 0);
    // With nothing stored, repeat is the mode that comes on, and Image1 is the indicator that goes
    // with it.
    EXPECT_TRUE(p.options.isOn(Options::RepeatPlay));
    EXPECT_FALSE(p.options.isOn(Options::TrackPlay));
    EXPECT_FALSE(p.options.isOn(Options::RandomPlay));
    const MainDisplay::Record &r = p.player.display().record();
    EXPECT_TRUE(r.indicator[MainDisplay::Image1]);
    EXPECT_FALSE(r.indicator[MainDisplay::Image2]);
    EXPECT_FALSE(r.indicator[MainDisplay::Image3]);
    EXPECT_FALSE(r.indicator[MainDisplay::Image5]);
    // The offset counts down from full volume at 1.2 per percent, so 100 gives 0. Later tests use
    // the same scale: 35 gives 78 and 0 gives 120.
    EXPECT_EQ(p.state().LRDVolumeValue, 100);
    EXPECT_EQ(r.volumeOffset, 0);
    EXPECT_EQ(r.image4ToolTip, QStringLiteral("100"));
    EXPECT_EQ(r.muteColor, MainDisplay::Unmuted);
    EXPECT_EQ(effect, 1);
    EXPECT_EQ(p.settings.effects.EqualizerType, 1);
    EXPECT_TRUE(p.state().CurrentTrackPath.isEmpty());
    EXPECT_EQ(r.caption, QStringLiteral("Lirandel"));
    EXPECT_EQ(p.label(5), QStringLiteral("0000"));
    EXPECT_EQ(p.label(13), QStringLiteral("0000/0000"));
    EXPECT_EQ(p.label(16), QStringLiteral("Lirandel"));
    // Unused slots show placeholders numbered from 1, five for files and three for folders.
    EXPECT_EQ(p.recent.fileCaptions(), QStringList({"1 - NothingPath", "2 - NothingPath", "3 - NothingPath",
                                                    "4 - NothingPath", "5 - NothingPath"}));
    EXPECT_EQ(p.recent.folderCaptions(),
              QStringList({"1 - NothingFolder", "2 - NothingFolder", "3 - NothingFolder"}));
    for (auto w : {WindowPlaces::Property, WindowPlaces::Graphic, WindowPlaces::Tag, WindowPlaces::Version})
        EXPECT_EQ(p.places.openFlag(w), 0);
    // Must come before the SaveSettings() call below, which creates the file; the check proves
    // that start-up by itself wrote none.
    EXPECT_FALSE(QFileInfo::exists(folder.file("Setting.ini")));
    // mEditSave with no file open writes an empty CashPath.
    p.settings.SaveSettings();
    EXPECT_TRUE(folder.read("Setting.ini").contains("\r\nCashPath=\r\n"));
}

TEST(StartupTest, OnlyLeftoversOfTheProgramsOwnSavesGoAtStartUp)
{
    ProgramFolder folder;
    // Removal goes by the name's beginning, ".lirandel-save.", and by the place, directly in the
    // program folder. A random-looking ending such as ".Ab3dE9" is not enough by itself, and
    // neither is the name of a data file in front of it.
    const struct {
        const char *name;
        bool removed;
    } files[] = {
        {".lirandel-save.Ab3dE9", true},
        {".lirandel-save.zz0000", true},
        {"X.dat.backup", false},
        {"AllList.dat.backup", false},
        {"Setting.ini.old123", false},
        {"notes.txt.backup", false},
        {"readme.txt.backup", false},
        {"AllList.dat.Ab3dE9", false},          // what older saves left looks
                                                // like a user's copy
        {"songs/.lirandel-save.Ab3dE9", false}, // only in the program folder itself
    };
    // Created before the loop, because the last row writes its file inside this subfolder.
    QDir(folder.path()).mkdir(QStringLiteral("songs"));
    for (const auto &f : files)
        folder.write(QString::fromUtf8(f.name), "kept\r\n");
    Program p(folder);
    ASSERT_EQ(p.start(), Startup::Result::Running) << p.prompts.titles().join(',').toStdString();
    for (const auto &f : files) {
        EXPECT_EQ(QFileInfo::exists(folder.file(QString::fromUtf8(f.name))), !f.removed) << f.name;
        // A file that stays must also keep its bytes; being present would not show whether
        // start-up had rewritten it.
        if (!f.removed) {
            EXPECT_EQ(folder.read(QString::fromUtf8(f.name)), QByteArray("kept\r\n")) << f.name;
        }
    }
}

TEST(StartupTest, AMissingEngineEndsWithItsMessage)
{
    // Passing false gives a folder without the engine library, so start-up fails at loading it.
    ProgramFolder folder(false);
    Program p(folder);
    EXPECT_EQ(p.startup.run(), Startup::Result::Ended);
    // An ASSERT, not an EXPECT, because the next line indexes the list and an empty one must stop
    // the test here.
    ASSERT_EQ(p.prompts.boxes.size(), 1);
    const common::MessageBox &box = p.prompts.boxes[0];
    EXPECT_EQ(box.title, QStringLiteral("読み込みエラー"));
    EXPECT_EQ(box.lines,
              QStringList({"VBMP3の初期化に失敗しました", "VBMP3.dllを同フォルダに置いて下さい。"}));
    EXPECT_EQ(box.icon, common::MessageBox::Icon::Warning);
    EXPECT_EQ(box.buttons, common::MessageBox::Buttons::Ok);
    // No data file has appeared, which pins the order: the engine is loaded before the data files
    // are created.
    EXPECT_FALSE(QFileInfo::exists(folder.file("AllList.dat")));
    EXPECT_FALSE(p.player.monitor().isRunning());
}

TEST(StartupTest, ABrokenEngineFileEndsWithTheSameMessage)
{
    ProgramFolder folder(false);
    // The file exists under the name the engine is looked for but cannot be loaded. Finding the
    // file must therefore not count as success, and the user gets the same box as when it is
    // absent.
    folder.write(common::Engine::libraryFileName(), "not a library");
    Program p(folder);
    EXPECT_EQ(p.startup.run(), Startup::Result::Ended);
    EXPECT_EQ(p.prompts.titles(), QStringList({"読み込みエラー"}));
}

TEST(StartupTest, StoredMainWindowPlacesOutsideTheScreenMoveToZero)
{
    // Each coordinate is judged separately. 39999 stays while 40000 becomes 0, and anything below
    // zero becomes 0, even -0.5. Text that is no number also gives 0, as in the last row, where
    // "word" turns left into 0 while top keeps its 300.
    struct Case {
        const char *left, *top;
        double wantLeft, wantTop;
    } cases[] = {{"40000", "-15", 0, 0},
                 {"39999", "0", 39999, 0},
                 {"-0.5", "45000.5", 0, 0},
                 {"1230", "615", 1230, 615},
                 {"word", "300", 0, 300}};
    for (const Case &c : cases) {
        ProgramFolder folder;
        folder.write("Setting.ini", QByteArray("[LRD Setting]\r\nMainLeft=") + c.left +
                                        "\r\nMainTop=" + c.top + "\r\nPropertyLeft=50000\r\n");
        Program p(folder);
        ASSERT_EQ(p.start(), Startup::Result::Running);
        EXPECT_EQ(p.places.left(WindowPlaces::Main), c.wantLeft) << c.left;
        EXPECT_EQ(p.places.top(WindowPlaces::Main), c.wantTop) << c.top;
        EXPECT_EQ(p.places.left(WindowPlaces::Property), 50000); // only the main window is checked
    }
}

TEST(StartupTest, StoredPlayModesSettleToOneOrNone)
{
    // Exactly one stored mode is kept, none at all falls back to repeat, and two or more cancel
    // each other out. So True, True, False ends with all three off, not with the first one winning
    // and not with the repeat default.
    struct Case {
        const char *repeat, *track, *random;
        bool wantRepeat, wantTrack, wantRandom;
    } cases[] = {
        {"False", "False", "False", true, false, false}, {"False", "True", "False", false, true, false},
        {"False", "False", "True", false, false, true},  {"True", "True", "False", false, false, false},
        {"True", "True", "True", false, false, false},   {"False", "True", "True", false, false, false},
    };
    for (const Case &c : cases) {
        ProgramFolder folder;
        folder.write("Setting.ini", QByteArray("[LRD Option]\r\nRepeatPlay=") + c.repeat +
                                        "\r\nTrackPlay=" + c.track + "\r\nRandomPlay=" + c.random + "\r\n");
        Program p(folder);
        ASSERT_EQ(p.start(), Startup::Result::Running);
        const auto &ind = p.player.display().record().indicator;
        // Joins the three stored texts, for example "FalseTrueFalse", so that a failure names its
        // row.
        const std::string name = std::string(c.repeat) + c.track + c.random;
        EXPECT_EQ(p.options.isOn(Options::RepeatPlay), c.wantRepeat) << name;
        EXPECT_EQ(p.options.isOn(Options::TrackPlay), c.wantTrack) << name;
        EXPECT_EQ(p.options.isOn(Options::RandomPlay), c.wantRandom) << name;
        // The indicators are checked next to the options because both must settle together; a
        // display left at the stored values would show modes that are no longer on.
        EXPECT_EQ(ind[MainDisplay::Image1], c.wantRepeat) << name;
        EXPECT_EQ(ind[MainDisplay::Image2], c.wantTrack) << name;
        EXPECT_EQ(ind[MainDisplay::Image3], c.wantRandom) << name;
    }
}

TEST(StartupTest, StoredValuesAreRestored)
{
    ProgramFolder folder;
    folder.write(
        "Setting.ini",
        "[LRD Setting]\r\nProperty=1\r\nTag=1\r\n[LRD Option]\r\nLRDVolumeValue=35\r\n"
        "ESN=0\r\nEqualizerType=4\r\nENum=2\r\nTitleStop=True\r\nFadeIn=True\r\n"
        "FastGEValueLoad=1\r\nEcoValue=1,2,x,4,200,12.5,,-128, 9,7,6\r\nHisFileFrag=1\r\nHisFile01=/a.mp3\r\n"
        "HisFolderFrag=1\r\nHisFolder01=/m\r\n");
    Program p(folder);
    // The starting values are ones the stored settings do not contain, so a callback that is not
    // called cannot pass by accident. That matters most for speed, whose stored value is 0.
    int speed = -1, effect = 0, scheme = -1;
    QList<std::pair<int, int>> sliders;
    QList<WindowPlaces::Window> shown;
    p.startup.applyEffectSpeed = [&](int v) { speed = v; };
    p.startup.selectEffect = [&](int v) { effect = v; };
    p.startup.selectColourScheme = [&](int v) { scheme = v; };
    // Records each call in order, so skipped sliders show as gaps in the numbers. Of the stored
    // parts, "x", "200" and the empty one produce no call, "12.5" sets slider 5 to 12, " 9" is
    // read despite its leading space, and the eleventh part, 6, has no slider to go to. A skipped
    // part still uses up its position: the 4 after "x" goes to slider 3.
    p.startup.applyEqualizer = [&](int slider, int position) { sliders.append({slider, position}); };
    p.startup.showWindow = [&](WindowPlaces::Window w) { shown << w; };
    ASSERT_EQ(p.start(), Startup::Result::Running);
    EXPECT_EQ(speed, 0);
    EXPECT_EQ(effect, 4);
    EXPECT_EQ(scheme, 2);
    // Parts that are no whole number in -128..128, and those past the tenth,
    // leave their sliders alone.
    EXPECT_EQ(sliders,
              (QList<std::pair<int, int>>{{0, 1}, {1, 2}, {3, 4}, {5, 12}, {7, -128}, {8, 9}, {9, 7}}));
    // Only the windows whose stored flag is 1 are shown, Property before Tag.
    EXPECT_EQ(shown, QList<WindowPlaces::Window>({WindowPlaces::Property, WindowPlaces::Tag}));
    EXPECT_EQ(p.state().LRDVolumeValue, 35);
    // A volume of 35 is 65 below full, and 65 times 1.2 is 78.
    EXPECT_EQ(p.player.display().record().volumeOffset, 78);
    EXPECT_EQ(p.player.display().record().picture6ToolTip, QStringLiteral("35"));
    EXPECT_TRUE(p.player.titleScroll().TitleRestartPending);
    EXPECT_TRUE(p.player.display().record().indicator[MainDisplay::Image5]);
    // One stored entry replaces the first placeholder and is shown as the bare path without a
    // number; the other slots keep theirs.
    EXPECT_EQ(p.recent.fileCaptions(), QStringList({"/a.mp3", "2 - NothingPath", "3 - NothingPath",
                                                    "4 - NothingPath", "5 - NothingPath"}));
    EXPECT_EQ(p.recent.folderCaption(0), QStringLiteral("/m"));
}

TEST(StartupTest, AVolumeOffTheStepScaleIsBoundedToAStep)
{
    // The volume moves in steps of 5 from 0 to 100. A stored 33 becomes 35, -20 is raised to 0 and
    // 250 is lowered to 100. The offset follows the corrected volume, not the stored one: 33 gives
    // the 78 that belongs to 35.
    struct Case {
        const char *stored;
        int volume, offset;
    } cases[] = {{"33", 35, 78}, {"-20", 0, 120}, {"250", 100, 0}, {"0", 0, 120}};
    for (const Case &c : cases) {
        ProgramFolder folder;
        folder.write("Setting.ini", QByteArray("[LRD Option]\r\nLRDVolumeValue=") + c.stored + "\r\n");
        Program p(folder);
        ASSERT_EQ(p.start(), Startup::Result::Running);
        EXPECT_EQ(p.state().LRDVolumeValue, c.volume) << c.stored;
        EXPECT_EQ(p.player.display().record().volumeOffset, c.offset) << c.stored;
    }
}

TEST(StartupTest, CashModeReopensTheLastFileStoppedAndCountsIt)
{
    ProgramFolder folder;
    const QString song = folder.file("song.wav");
    ASSERT_TRUE(writeToneWav(song, 3));
    // CashMode=1 is what makes start-up open the path in CashPath; with 0 the same path is
    // ignored, as a later test shows.
    folder.write("Setting.ini", ("[LRD Option]\r\nCashMode=1\r\nCashPath=" + song + "\r\n").toUtf8());
    Program p(folder);
    ASSERT_EQ(p.start(), Startup::Result::Running);
    EXPECT_EQ(p.state().CurrentTrackPath, song);
    // The file is open but must not sound: the engine is at 0 and no play has been asked for.
    EXPECT_EQ(p.state().EngineState, 0);
    EXPECT_FALSE(p.state().PlayRequested);
    // Reopening at start-up counts as one opening, so the label already reads 1.
    EXPECT_EQ(p.label(15), QStringLiteral("001C"));
    // The caption takes the file's name without folder or extension.
    EXPECT_EQ(p.player.display().record().caption, QStringLiteral("Lirandel 【song】"));
}

// A file the engine refuses (here one above the highest rate it plays) is an
// ordinary open error as the cached file at start-up: the program runs on.
// (From the command line: the desktop tests.)
TEST(StartupTest, AFileTheEngineRefusesIsAnOpenErrorAsTheCachedFileAtStartUp)
{
    ProgramFolder folder;
    const QString found = folder.file("fast.wav");
    ASSERT_TRUE(testsupport::writeToneWav(found, 0.01, 768001));
    folder.write("Setting.ini", ("[LRD Option]\r\nCashMode=1\r\nCashPath=" + found + "\r\n").toUtf8());
    Program p(folder);
    // Still Running: unlike a missing engine or an unwritable data file, a cached file that fails
    // to open shows its box but does not end start-up.
    ASSERT_EQ(p.start(), Startup::Result::Running);
    EXPECT_EQ(p.prompts.titles(), QStringList{"オープンエラー"});
    // The refused path must not remain as the current track, and the caption stays the bare
    // program name.
    EXPECT_TRUE(p.state().CurrentTrackPath.isEmpty());
    EXPECT_EQ(p.player.display().record().caption, QStringLiteral("Lirandel"));
}

TEST(StartupTest, WithoutCashModeTheStoredFileIsForgotten)
{
    ProgramFolder folder;
    const QString song = folder.file("song.wav");
    ASSERT_TRUE(writeToneWav(song, 3));
    folder.write("Setting.ini", ("[LRD Option]\r\nCashMode=0\r\nCashPath=" + song + "\r\n").toUtf8());
    Program p(folder);
    ASSERT_EQ(p.start(), Startup::Result::Running);
    EXPECT_TRUE(p.state().CurrentTrackPath.isEmpty());
    // The count file exists but is empty, so the ignored file was not counted either.
    EXPECT_EQ(folder.read("CntFile.dat"), QByteArray());
}

TEST(StartupTest, CashModeWithoutAStoredFileOpensNothing)
{
    // An empty value and a missing key must behave alike: no file is opened and no error box
    // appears, since having no last file is an ordinary state.
    for (const char *stored : {"CashMode=1\r\nCashPath=\r\n", "CashMode=1\r\n"}) {
        ProgramFolder folder;
        folder.write("Setting.ini", QByteArray("[LRD Option]\r\n") + stored);
        Program p(folder);
        ASSERT_EQ(p.start(), Startup::Result::Running);
        EXPECT_TRUE(p.prompts.boxes.isEmpty()) << p.prompts.titles().join(',').toStdString();
        EXPECT_TRUE(p.state().CurrentTrackPath.isEmpty());
        // Finding nothing to open does not switch the mode off.
        EXPECT_TRUE(p.options.isOn(Options::CashMode));
        EXPECT_EQ(folder.read("CntFile.dat"), QByteArray());
        EXPECT_EQ(p.player.display().record().caption, QStringLiteral("Lirandel"));
    }
}

TEST(StartupTest, ARecentItemWhoseKeyIsMissingIsEmptyAndDoesNothing)
{
    ProgramFolder folder;
    // Both counts claim two entries, but HisFile02 and HisFolder01 are absent. A slot within the
    // count whose key is missing becomes an empty caption, while slots past the count keep their
    // placeholders.
    folder.write("Setting.ini", "[LRD Option]\r\nHisFileFrag=2\r\nHisFile01=/m/a.mp3\r\n"
                                "HisFolderFrag=2\r\nHisFolder02=/m\r\n");
    Program p(folder);
    ASSERT_EQ(p.start(), Startup::Result::Running);
    EXPECT_EQ(p.recent.fileCaptions(),
              QStringList({"/m/a.mp3", "", "3 - NothingPath", "4 - NothingPath", "5 - NothingPath"}));
    EXPECT_EQ(p.recent.folderCaptions(), QStringList({"", "/m", "3 - NothingFolder"}));
    // These indexes start at 0, so 1 is the second file and 0 the first folder, the two empty
    // items. Choosing them must be harmless: no box, no dialog and no change to the current track.
    p.opener.openRecentFile(1);
    p.opener.openRecentFolder(0);
    EXPECT_TRUE(p.prompts.boxes.isEmpty()) << p.prompts.titles().join(',').toStdString();
    EXPECT_TRUE(p.prompts.dialogs.isEmpty());
    EXPECT_TRUE(p.state().CurrentTrackPath.isEmpty());
    EXPECT_FALSE(p.state().HistoryTrackOpen);
}

TEST(StartupTest, RecentCountsAboveTheItemCountShiftNothing)
{
    ProgramFolder folder;
    const QString song = folder.file("song.wav");
    ASSERT_TRUE(writeToneWav(song, 1));
    // Both counts say 9, above the five file slots and three folder slots. All real slots are
    // filled, so any shift would be visible in the captions.
    folder.write("Setting.ini", "[LRD Option]\r\nHisFileFrag=9\r\nHisFolderFrag=9\r\nHisFile01=/1.mp3\r\n"
                                "HisFile02=/2.mp3\r\nHisFile03=/3.mp3\r\nHisFile04=/4.mp3\r\n"
                                "HisFile05=/5.mp3\r\nHisFolder01=/a\r\nHisFolder02=/b\r\nHisFolder03=/c\r\n");
    Program p(folder);
    ASSERT_EQ(p.start(), Startup::Result::Running);
    const QStringList files = p.recent.fileCaptions();
    const QStringList folders = p.recent.folderCaptions();
    EXPECT_EQ(files, QStringList({"/1.mp3", "/2.mp3", "/3.mp3", "/4.mp3", "/5.mp3"}));
    // Queued first, because openFile() takes its answer from the scripted prompts instead of a
    // real dialog.
    p.prompts.files.enqueue(song);
    p.opener.openFile();
    EXPECT_EQ(p.state().CurrentTrackPath, song);
    // The song does open, yet it is not added to the recent files: with the count already past the
    // last slot the lists stay as loaded, and the counts remain 9 instead of being corrected.
    EXPECT_EQ(p.recent.fileCaptions(), files);
    EXPECT_EQ(p.recent.folderCaptions(), folders);
    EXPECT_EQ(p.recent.HisFileFrag(), 9);
    EXPECT_EQ(p.recent.HisFolderFrag(), 9);
}

TEST(StartupTest, ADataFileBeyondItsLimitLoadsItsStartAndSaysSoOnce)
{
    struct Case {
        const char *file;
        const char *line; // one entry, written MaxEntries + 2 times
        // The number of entries that remain loaded, which differs by file: 32764 for the genre
        // list and 32767 for the other two.
        qsizetype kept;
    } cases[] = {{"Title.txt", "\"text\"", 32767},
                 {"GenreList.dat", "\"Rock\"", 32764},
                 {"CntFile.dat", "\"/m/a.mp3#%$,1\"", 32767}};
    for (const Case &c : cases) {
        ProgramFolder folder;
        QByteArray bytes;
        // Writes 32769 identical lines, two above the limit of the title and count files and five
        // above that of the genre list. Repeated lines count as separate entries, otherwise a
        // single one would be loaded.
        for (int i = 0; i < 32767 + 2; ++i)
            bytes += QByteArray(c.line) + "\r\n";
        folder.write(QString::fromLatin1(c.file), bytes);
        Program p(folder);
        ASSERT_EQ(p.start(), Startup::Result::Running) << c.file;
        // Several lines are over the limit, but the warning must appear once for the file, not
        // once for each line. Start-up still reaches Running with the entries that fit.
        ASSERT_EQ(p.prompts.boxes.size(), 1) << c.file;
        EXPECT_EQ(p.prompts.boxes[0].title, QStringLiteral("データファイル読み込み警告"));
        EXPECT_EQ(p.prompts.boxes[0].lines.first(),
                  QStringLiteral("[%1]に読み込める項目は%2件までです。").arg(c.file).arg(c.kept));
        // Each file fills a different list, so the size is taken from the list that belongs to the
        // row; anything other than the two names tested falls through to the play counts.
        const qsizetype loaded = QLatin1String(c.file) == QLatin1String("Title.txt")
                                     ? p.songs.titleSearch().history().size()
                                 : QLatin1String(c.file) == QLatin1String("GenreList.dat")
                                     ? p.songs.genreNames().size()
                                     : p.player.counts().PlayCountList().size();
        EXPECT_EQ(loaded, c.kept) << c.file;
    }
}

TEST(StartupTest, ExitSavesWithAppEndSaveClosesAndAsksToQuit)
{
    ProgramFolder folder;
    const QString song = folder.file("song.wav");
    ASSERT_TRUE(writeToneWav(song, 3));
    {
        // The inner scope destroys this program before a second one is built on the same folder.
        Program p(folder);
        ASSERT_EQ(p.start(), Startup::Result::Running);
        p.open(song);
        // One step down from the default 100 gives the 95 expected in the saved file, a value that
        // can only come from this session.
        p.player.transport().volumeDown();
        // Attached before the exit, since a spy records only signals sent after it is created.
        QSignalSpy quit(&p.startup, &Startup::quitRequested);
        p.startup.exitProgram();
        p.startup.exitProgram(); // a second close request changes nothing
        EXPECT_EQ(quit.count(), 1);
        // The track is closed by now, yet the file below still names it in CashPath. The settings
        // must therefore be saved before the track is closed; the other way round would store an
        // empty path.
        EXPECT_TRUE(p.state().CurrentTrackPath.isEmpty());
        const QByteArray ini = folder.read("Setting.ini");
        EXPECT_TRUE(ini.contains(("\r\nCashPath=" + song + "\r\n").toUtf8())) << ini.constData();
        EXPECT_TRUE(ini.contains("\r\nLRDVolumeValue=95\r\n"));
    }
    {
        // Removes what the first exit saved, so that a Setting.ini found at the end could only
        // come from this program. It also puts the options back to their defaults, where
        // AppEndSave is on, so the test has to turn it off itself.
        QFile::remove(folder.file("Setting.ini"));
        Program p(folder);
        ASSERT_EQ(p.start(), Startup::Result::Running);
        p.options.setOn(Options::AppEndSave, false);
        p.startup.exitProgram();
        EXPECT_FALSE(QFileInfo::exists(folder.file("Setting.ini")));
    }
}

// ---- read-only data files (as an unprivileged user: root writes anything)

// Whatever stands in a data file's place so that it cannot be opened for
// appending gets the read-only file's box and end; nothing blocks (a pipe
// opened for appending would wait for a reader for ever).
TEST(StartupTest, AFolderOrAPipeInADataFilesPlaceEndsStartUpLikeAReadOnlyFile)
{
    // Twelve runs, six files by two kinds, each in its own folder, so the blocked file is the only
    // one that can cause the failure.
    for (const QString &name : DataFiles) {
        for (const char *kind : {"folder", "pipe"}) {
            ProgramFolder folder;
            const QString path = folder.file(name);
            if (QByteArray(kind) == "folder")
                ASSERT_TRUE(QDir().mkdir(path));
            else
                ASSERT_EQ(mkfifo(QFile::encodeName(path).constData(), 0666), 0);
            Program p(folder);
            EXPECT_EQ(p.startup.run(), Startup::Result::Ended) << name.toStdString() << ' ' << kind;
            // One box only: start-up ends at the first file it cannot open instead of going on to
            // report more.
            ASSERT_EQ(p.prompts.boxes.size(), 1) << name.toStdString() << ' ' << kind;
            const common::MessageBox &box = p.prompts.boxes[0];
            EXPECT_EQ(box.title, QStringLiteral("リストファイル読み込みエラー"));
            // Only AllList.dat is named in the first line of its message; the other files share a
            // general wording.
            EXPECT_EQ(box.lines, QStringList({name == QLatin1String("AllList.dat")
                                                  ? "[AllList]ファイルを作成又は書き換えできません。"
                                                  : "ファイルを作成又は書き換えできません。",
                                              "読み取り専用になっている可能性があります。",
                                              "読み込み専用のチェックマークを外してください。"}))
                << name.toStdString() << ' ' << kind;
            EXPECT_EQ(box.icon, common::MessageBox::Icon::Warning);
            EXPECT_FALSE(p.player.monitor().isRunning());
        }
    }
}

TEST(StartupTest, ReadOnlyDataFilesEndStartUp)
{
    // Permission bits do not hold root back, so the checks below mean something only under an
    // ordinary user. When this reports true there is nothing left to do in this process.
    if (testsupport::rerunAsUser())
        return;
    struct Case {
        const char *file;
        const char *firstLine;
    } cases[] = {{"AllList.dat", "[AllList]ファイルを作成又は書き換えできません。"},
                 {"Title.txt", "ファイルを作成又は書き換えできません。"},
                 {"CntFile.dat", "ファイルを作成又は書き換えできません。"},
                 {"Album.txt", "ファイルを作成又は書き換えできません。"},
                 {"GenreList.dat", "ファイルを作成又は書き換えできません。"}};
    for (const Case &c : cases) {
        ProgramFolder folder;
        // Every data file exists and may be written, except the one made read-only.
        for (const QString &name : DataFiles) {
            // The file is written while it still has its usual permissions; made read-only first,
            // it could not be opened for writing here.
            folder.write(name, QByteArray());
            QFile::setPermissions(folder.file(name), name == QLatin1String(c.file)
                                                         ? QFileDevice::ReadOwner
                                                         : QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        }
        // The prompts and the shell are built by hand and handed to the program. They are declared
        // before it so that they are destroyed after it.
        testsupport::ScriptedPrompts prompts;
        testsupport::RecordingShell shell;
        program::ProgramLogic program(folder.path(), prompts, shell);
        // All six files exist beforehand, so being able to read a file is not enough: start-up
        // must notice that it cannot write to it, and end.
        EXPECT_EQ(program.startup.run(), Startup::Result::Ended) << c.file;
        ASSERT_EQ(prompts.boxes.size(), 1) << c.file;
        EXPECT_EQ(prompts.boxes[0].title, QStringLiteral("リストファイル読み込みエラー")) << c.file;
        EXPECT_EQ(prompts.boxes[0].lines,
                  (QStringList{QString::fromUtf8(c.firstLine),
                               QStringLiteral("読み取り専用になっている可能性があります。"),
                               QStringLiteral("読み込み専用のチェックマークを外してください。")}))
            << c.file;
    }
}
