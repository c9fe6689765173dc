// Files from outside: what the command line's texts name, what folders and m3u
// lists stand for, and where the songs go whichever view the Song List shows.
#include <QDir>
#include <QUrl>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "ProgramFixture.h"
#include "mediabus/OutsideFiles.h"
#include "songlist/FolderScan.h"
#include "songlist/ListFile.h"
#include "songlist/M3uList.h"

using mediabus::OutsideFiles;
using playertest::Program;
using songlist::SongList;
using testsupport::ProgramFolder;

namespace
{

// Keeps the order and any repeats, so the comparisons below check both.
QStringList pathsOf(const QList<songlist::SongEntry> &entries)
{
    QStringList out;
    for (const auto &e : entries)
        out.append(e.path);
    return out;
}

} // namespace

// Each text is resolved alone against /work/here. A relative name is joined to that folder and
// cleaned of dot segments, so ../up/./x.mp3 becomes /work/up/x.mp3, while blanks, commas, quotes
// and line breaks stay as they are. Only a file: URL is percent-decoded: %20 becomes a blank and
// %0A a line break. A URL with another host, like an empty text, gives nothing.
TEST(OutsideFiles, CommandLineTextsAreTakenAsTheNamesTheyAre)
{
    const struct {
        QString arg;
        QString path; // empty: nothing
    } cases[] = {
        {QStringLiteral("song.mp3"), QStringLiteral("/work/here/song.mp3")},
        {QStringLiteral(" blank at both ends.wav "), QStringLiteral("/work/here/ blank at both ends.wav ")},
        {QStringLiteral("a,b \"c\" 'd'.mp3"), QStringLiteral("/work/here/a,b \"c\" 'd'.mp3")},
        {QStringLiteral("line\nbreak.mp3"), QStringLiteral("/work/here/line\nbreak.mp3")},
        {QStringLiteral("../up/./x.mp3"), QStringLiteral("/work/up/x.mp3")},
        {QStringLiteral("/abs/日本語.mp3"), QStringLiteral("/abs/日本語.mp3")},
        {QStringLiteral("file:///abs/%E6%97%A5%20a%2Cb%22%0A.mp3"), QStringLiteral("/abs/日 a,b\"\n.mp3")},
        {QStringLiteral("file:///abs/100%25.mp3"), QStringLiteral("/abs/100%.mp3")},
        {QStringLiteral("%41.mp3"), QStringLiteral("/work/here/%41.mp3")}, // a plain name is not decoded
        {QStringLiteral("file://otherhost/x.mp3"), QString()},
        {QString(), QString()},
    };
    for (const auto &c : cases) {
        const QStringList got = OutsideFiles::resolve({c.arg}, QStringLiteral("/work/here"));
        // An empty path in the table means an empty list, not a list holding one empty string.
        EXPECT_EQ(got, c.path.isEmpty() ? QStringList() : QStringList{c.path}) << c.arg.toStdString();
    }
}

TEST(OutsideFiles, FoldersAndPlayListsStandForTheirSongs)
{
    ProgramFolder f;
    QDir(f.path()).mkpath(QStringLiteral("d/sub"));
    for (const char *n : {"d/b.mp3", "d/A.WAV", "d/c.Mp3", "d/notes.txt", "d/sub/deep.mp3", "one.Mp3",
                          "x.rmp", "list entry.wav", "日本/曲.mp2"}) {
        // The parent is made before the file, since nothing above has made the folder 日本.
        QDir(f.path()).mkpath(QFileInfo(f.file(QString::fromUtf8(n))).path());
        f.write(QString::fromUtf8(n), "data");
    }
    // Fully encoded, the address is plain ASCII, so the list's reader has to undo the percent
    // signs to find 曲.mp2.
    const QString entryUrl =
        QUrl::fromLocalFile(f.file(QStringLiteral("日本/曲.mp2"))).toString(QUrl::FullyEncoded);
    // One list with many kinds of line: a byte order mark, both line endings, blanks around a
    // name, a file: URL, a text file, a missing song, an empty line, a web address and a folder.
    // Only list entry.wav and 曲.mp2 come out of it; the folder d named inside the list is not
    // opened up.
    f.write(QStringLiteral("l.M3U"), "\xEF\xBB\xBF#EXTM3U\r\n#EXTINF:3,list entry\r\n  list entry.wav  \r\n" +
                                         entryUrl.toUtf8() +
                                         "\nd/notes.txt\nmissing.mp3\n\nhttp://h/s.mp3\n" +
                                         f.file(QStringLiteral("d")).toUtf8() + "\n");
    // The older program's lists are Shift_JIS: 曲.mp2 in that code page.
    f.write(QStringLiteral("sjis.m3u"), QByteArray("\x93\xfa\x96\x7b/\x8b\xc8.mp2\r\n"));

    // Songs come out in the order of the arguments, each folder or list replaced in place by what
    // it holds. Repeats are kept: 曲.mp2 appears twice because both lists name it. From d, c.Mp3 is
    // left out although one.Mp3, named directly, is taken, and sub/deep.mp3 is left out because
    // subfolders are not entered.
    const OutsideFiles::Expanded e = OutsideFiles::expand(
        {f.file(QStringLiteral("d")), f.file(QStringLiteral("one.Mp3")), f.file(QStringLiteral("l.M3U")),
         f.file(QStringLiteral("sjis.m3u")), f.file(QStringLiteral("gone.mp3")),
         f.file(QStringLiteral("d/notes.txt")), f.file(QStringLiteral("x.rmp"))});
    // The folder by the "Folder..." rule (its own files, mp3/MP3/wav/WAV, by
    // name); a named file of any sound extension in any case; the lists'
    // entries that are sound files here.
    EXPECT_EQ(pathsOf(e.songs),
              QStringList({f.file(QStringLiteral("d/A.WAV")), f.file(QStringLiteral("d/b.mp3")),
                           f.file(QStringLiteral("one.Mp3")), f.file(QStringLiteral("list entry.wav")),
                           f.file(QStringLiteral("日本/曲.mp2")), f.file(QStringLiteral("日本/曲.mp2")),
                           f.file(QStringLiteral("x.rmp"))}));
    // Index 3 follows the two songs of d and one.Mp3. The #EXTINF title and the file's base name
    // are both "list entry", so the expected name fits either source.
    EXPECT_EQ(e.songs[3].name, QStringLiteral("list entry"));
    // Only names given directly are reported. The list's missing.mp3 is dropped without a word,
    // and d/notes.txt is here once, for the argument and not for the list's line.
    EXPECT_EQ(e.refused,
              QStringList({f.file(QStringLiteral("gone.mp3")), f.file(QStringLiteral("d/notes.txt"))}));
}

TEST(OutsideFiles, APlayListThatIsNoFileIsNeverWaitedFor)
{
    ProgramFolder f;
    const QString fifo = f.file(QStringLiteral("pipe.m3u"));
    // Opening a pipe to read normally blocks until some process opens it to write, so a reader
    // that treated this as a plain file would hang the test instead of failing it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_TRUE(songlist::M3uList::read(fifo, 10).isEmpty()); // returns at once: nobody writes the pipe
    const OutsideFiles::Expanded e = OutsideFiles::expand({fifo});
    EXPECT_TRUE(e.songs.isEmpty());
    EXPECT_EQ(e.refused, QStringList{fifo});
}

// The order of the members matters: p is built on folder, and outside, built from parts of p, is
// destroyed before them.
struct OutsideOpen : ::testing::Test {
    ProgramFolder folder;
    Program p{folder};
    std::unique_ptr<OutsideFiles> outside;
    QStringList songs;
    void SetUp() override
    {
        ASSERT_EQ(p.start(), player::Startup::Result::Running);
        outside = std::make_unique<OutsideFiles>(p.player, p.songs, p.opener, p.prompts);
        // The first name carries a comma, both kinds of quotes, a blank and a Japanese character,
        // so every test that opens it also checks that such a name survives.
        for (const char *n : {"one, \"1\" '1' 日.wav", "two.wav"}) {
            songs.append(folder.file(QString::fromUtf8(n)));
            ASSERT_TRUE(testsupport::writeToneWav(songs.last(), 1));
        }
    }
    // Reads the list from disk, not from the running program, so it shows what has been saved at
    // that moment.
    QStringList stored()
    {
        return pathsOf(songlist::ListFile::read(folder.file(QStringLiteral("AllList.dat")), 100).entries);
    }
};

TEST_F(OutsideOpen, TheFirstSongPlaysAndAllJoinTheAllSongsListAtOnce)
{
    p.options.setOn(settings::Options::OpenFileFastPlay, false); // the user asked for it: it plays anyway
    p.engine.setOutput("null"); // in real time, so the one-second song still plays when looked at
    outside->open(songs);
    EXPECT_EQ(p.state().CurrentTrackPath, songs[0]);
    EXPECT_EQ(p.state().EngineState, 1);
    EXPECT_TRUE(p.state().PlayRequested);
    // The whole opening counts as one play of the first song.
    EXPECT_EQ(p.player.counts().count(songs[0]), 1);
    EXPECT_EQ(p.recent.fileCaption(0), songs[0]);
    EXPECT_EQ(p.recent.folderCaption(0), folder.path());
    EXPECT_EQ(p.songs.paths(), songs);
    EXPECT_EQ(stored().size(), 2); // an exit now loses nothing
    EXPECT_EQ(p.songs.selectedIndex(), 0);
    p.sequencer.next(); // goes on with the songs that came with it
    EXPECT_EQ(p.state().CurrentTrackPath, songs[1]);
    EXPECT_TRUE(p.prompts.boxes.isEmpty());
}

TEST_F(OutsideOpen, WhileAnotherViewIsShownTheSongsGoToTheAllSongsFile)
{
    // This entry stands for songs already in the list; the new ones must be added after it, not
    // replace it.
    p.songs.appendEntries({songlist::FolderScan::entryFor(QStringLiteral("/old/kept.mp3"))});
    ASSERT_TRUE(p.songs.changeView(SongList::FolderView));
    outside->open(songs);
    EXPECT_TRUE(p.songs.paths().isEmpty()); // the folder view shown is not touched
    // Read before the view changes back, so the songs must have been saved by open() itself and
    // not by the later change of view.
    EXPECT_EQ(stored(), QStringList({QStringLiteral("/old/kept.mp3"), songs[0], songs[1]}));
    ASSERT_TRUE(p.songs.changeView(SongList::AllSongs));
    EXPECT_EQ(p.songs.paths(), QStringList({QStringLiteral("/old/kept.mp3"), songs[0], songs[1]}));
}

TEST_F(OutsideOpen, WhatCannotBeTakenIsNamedInOneBoxAndTheRestStillOpens)
{
    const QString gone = folder.file(QStringLiteral("gone.mp3"));
    const QString text = folder.file(QStringLiteral("readme.txt"));
    folder.write(QStringLiteral("readme.txt"), "hello");
    outside->open({gone, text, songs[1]});
    // Stops the test here if there is no box, because the next lines read boxes[0].
    ASSERT_EQ(p.prompts.boxes.size(), 1);
    EXPECT_EQ(p.prompts.boxes[0].title, QStringLiteral("オープンエラー"));
    // The first two lines of the box are skipped; after them comes one line for each refused file,
    // in the order of the arguments. The missing file and the existing text file are treated
    // alike.
    EXPECT_EQ(p.prompts.boxes[0].lines.mid(2), QStringList({gone, text}));
    EXPECT_EQ(p.state().CurrentTrackPath, songs[1]);
    EXPECT_EQ(p.songs.paths(), QStringList{songs[1]});
    // Nothing at all to take: the box, and nothing opens.
    p.prompts.boxes.clear();
    outside->open({gone});
    EXPECT_EQ(p.prompts.boxes.size(), 1);
    // The song opened before stays the current one.
    EXPECT_EQ(p.state().CurrentTrackPath, songs[1]);
}

TEST_F(OutsideOpen, AFullListTakesWhatFitsAndSaysSo)
{
    QList<songlist::SongEntry> many;
    // Leaves exactly one free place: songs[0] takes it as the last entry and songs[1] does not
    // fit.
    for (int i = 0; i < SongList::MaxEntries - 1; ++i)
        many.append({QStringLiteral("n"), QStringLiteral("/m/%1.mp3").arg(i)});
    p.songs.appendEntries(many);
    outside->open(songs);
    EXPECT_EQ(p.songs.count(), SongList::MaxEntries);
    EXPECT_EQ(p.songs.paths().constLast(), songs[0]);
    // Looks for the warning among the titles, so other boxes may appear beside it.
    EXPECT_TRUE(p.prompts.titles().contains(QStringLiteral("リスト登録警告")));
    EXPECT_EQ(p.state().CurrentTrackPath, songs[0]);
}

// A file the engine refuses, named on the command line, is the ordinary
// "オープンエラー" and the player goes on; a playable one then plays.
TEST(OutsideFiles, ARefusedFileFromTheCommandLineIsAnOpenErrorAndThePlayerGoesOn)
{
    ProgramFolder folder;
    const QString found = folder.file(QStringLiteral("fast.wav")); // above the highest rate played
    // The file exists and has a sound extension, so the refusal must come from opening it, not
    // from sorting the names. At this rate 0.01 seconds is still about 7680 samples.
    ASSERT_TRUE(testsupport::writeToneWav(found, 0.01, 768001));
    const QString song = folder.file(QStringLiteral("song.wav"));
    ASSERT_TRUE(testsupport::writeToneWav(song, 1));
    Program p(folder);
    ASSERT_EQ(p.start(), player::Startup::Result::Running);
    OutsideFiles outside(p.player, p.songs, p.opener, p.prompts);

    outside.open(OutsideFiles::resolve({found}, folder.path()));
    EXPECT_EQ(p.prompts.titles(), QStringList{QStringLiteral("オープンエラー")});
    EXPECT_FALSE(p.state().PlayRequested);

    // Emptied so that the check below speaks only of the second opening.
    p.prompts.boxes.clear();
    // A relative name this time, found through the folder passed beside it.
    outside.open(OutsideFiles::resolve({QStringLiteral("song.wav")}, folder.path()));
    EXPECT_TRUE(p.prompts.boxes.isEmpty());
    EXPECT_EQ(p.state().CurrentTrackPath, song);
    EXPECT_TRUE(p.state().PlayRequested);
}
