/*
 * Checks what opening, reopening and closing a track leaves in the display labels, the tag editor,
 * the play counts and the message boxes. The tests write a small audio file into a ProgramFolder,
 * hand its path to a Program started over that folder, and read the labels back by number. Message
 * boxes are collected in prompts.boxes and take their replies from prompts.answers, so a reply has
 * to be queued before the call that asks. Counts are kept in CntFile.dat in the same folder, which
 * lets a later Program go on from what an earlier one counted.
 */
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include "ProgramFixture.h"
#include "player/Monitor.h"
#include "player/TitleScroll.h"
#include "player/Transport.h"

using namespace playertest;
using player::MainDisplay;
using settings::Options;

namespace
{

// The folder is declared before the program because members are destroyed in reverse order: the
// Program goes first, while the folder it was built on still exists.
struct TrackTest : ::testing::Test {
    ProgramFolder folder;
    std::unique_ptr<Program> p;
    void SetUp() override
    {
        p = std::make_unique<Program>(folder);
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can use p without
        // checking it again.
        ASSERT_EQ(p->start(), player::Startup::Result::Running);
    }
};

} // namespace

TEST_F(TrackTest, OpenFillsEveryLabelFromTheTrack)
{
    // Expected texts show that fractions are cut, not rounded: 3.5 s gives 00:03 and 0003, and
    // 22050 x 2 x 16 = 705600 bit/s gives 705k/s. The second name has a space and an upper-case
    // suffix to show that both reach the labels unchanged.
    struct Case {
        const char *name;
        double seconds;
        int rate, channels;
        const char *total, *totalSeconds, *kHz, *channel, *bitRate;
    } cases[] = {
        // 16-bit PCM: rate x channels x 16 bits, in whole kbit/s.
        {"mono.wav", 7, 8000, 1, "00:07", "0007", "8kHz", "Monaural", "128k/s"},
        {"Stereo Song.WAV", 3.5, 22050, 2, "00:03", "0003", "22.05kHz", "Stereo", "705k/s"},
    };
    for (const Case &c : cases) {
        const QString path = folder.file(QString::fromUtf8(c.name));
        ASSERT_TRUE(writeToneWav(path, c.seconds, c.rate, c.channels));
        p->open(path);
        EXPECT_TRUE(p->prompts.boxes.isEmpty());
        EXPECT_EQ(p->label(1), QStringLiteral("00:00"));
        EXPECT_EQ(p->label(3), QString::fromLatin1(c.total));
        // Label 4 is the time left, which equals the total while the position is still 0.
        EXPECT_EQ(p->label(4), QString::fromLatin1(c.total));
        EXPECT_EQ(p->label(5), QString::fromLatin1(c.totalSeconds));
        EXPECT_EQ(p->label(9), QString::fromLatin1(c.kHz));
        EXPECT_EQ(p->label(10), QString::fromLatin1(c.channel));
        EXPECT_EQ(p->label(8), QString::fromLatin1(c.bitRate));
        EXPECT_EQ(p->label(12), QFileInfo(path).suffix());
        const QString base = QFileInfo(path).completeBaseName();
        EXPECT_EQ(p->label(16), base);
        EXPECT_EQ(p->player.display().record().caption,
                  QStringLiteral("Lirandel 【") + base + QStringLiteral("】"));
        // The two cases use different paths, and a count belongs to one path, so the second file
        // starts at 001C again.
        EXPECT_EQ(p->label(15), QStringLiteral("001C"));
        EXPECT_EQ(p->player.display().record().seekScale, int(c.seconds));
        EXPECT_TRUE(p->player.display().isVisible(16));
        EXPECT_EQ(p->player.display().record().stripLeft, 4);
        // With OpenFileFastPlay on (the default) the file plays and the title scrolls.
        EXPECT_TRUE(p->player.titleScroll().isRunning());
        // The automatic start after an open does not count as a request to play. mFileReOpen, by
        // contrast, does set this flag.
        EXPECT_FALSE(p->state().PlayRequested);
    }
}

TEST_F(TrackTest, ALongTrackShowsMinutesBeyondAnHour)
{
    const QString path = folder.file(QStringLiteral("long.wav"));
    // 10000 s is 166 x 60 = 9960 s plus 40 s. The minutes simply go on past 59, without an hours
    // field.
    ASSERT_TRUE(writeSilentWav(path, 10000));
    // Has to be switched off before the open, because the open itself starts the playback.
    p->options.setOn(Options::OpenFileFastPlay, false);
    p->open(path);
    EXPECT_EQ(p->label(3), QStringLiteral("166:40"));
    EXPECT_EQ(p->label(5), QStringLiteral("10000"));
    // Loaded and left stopped; the title does not scroll.
    EXPECT_FALSE(p->player.titleScroll().isRunning());
    EXPECT_EQ(p->state().EngineState, 0);
}

TEST_F(TrackTest, AFileThatDoesNotOpenShowsTheOpenErrorAndTheClosedLook)
{
    const QString good = folder.file(QStringLiteral("good.wav"));
    ASSERT_TRUE(writeToneWav(good, 2));
    // A good file is opened first so that the labels hold real values. Otherwise the empty look
    // checked below could just be what start-up left there.
    p->open(good);
    const QString bad = folder.file(QStringLiteral("broken.mp3"));
    // One byte repeated throughout holds no MPEG frame header, which would begin with 0xFF, so the
    // engine finds nothing to play.
    folder.write(QStringLiteral("broken.mp3"), QByteArray(5000, '\x5a'));
    p->open(bad);
    ASSERT_EQ(p->prompts.boxes.size(), 1);
    EXPECT_EQ(p->prompts.boxes[0].title, QStringLiteral("オープンエラー"));
    EXPECT_EQ(p->prompts.boxes[0].lines, QStringList({"指定ファイルが開けませんでした。",
                                                      "拡張子が間違っているか、又は壊れています。"}));
    EXPECT_EQ(p->prompts.boxes[0].icon, common::MessageBox::Icon::Warning);
    EXPECT_TRUE(p->state().CurrentTrackPath.isEmpty());
    // Entry 0 is only a filler that lets the index equal the label number.
    const QStringList empty = {"", "00:00", "/", "00:00", "00:00", "0000"};
    for (int n = 1; n <= 5; ++n)
        EXPECT_EQ(p->label(n), empty[n]) << n;
    EXPECT_EQ(p->label(8), QStringLiteral("000k/s"));
    EXPECT_EQ(p->label(9), QStringLiteral("00.0kHz"));
    EXPECT_EQ(p->label(10), QStringLiteral("channel"));
    EXPECT_EQ(p->label(12), QStringLiteral("File"));
    EXPECT_EQ(p->label(14), QStringLiteral("Artist"));
    EXPECT_EQ(p->label(15), QStringLiteral("000C"));
    EXPECT_EQ(p->label(16), QStringLiteral("Lirandel"));
    EXPECT_EQ(p->player.display().record().caption, QStringLiteral("Lirandel"));
    // -1 stands for no seek line; 0 would be a valid position at the start.
    EXPECT_EQ(p->player.display().record().seekLine, -1);
    EXPECT_FALSE(p->player.titleScroll().isRunning());
}

TEST_F(TrackTest, APathWithoutExtensionShowsAnEmptyFileType)
{
    const QString path = folder.file(QStringLiteral("noext"));
    ASSERT_TRUE(writeToneWav(path, 1));
    p->open(path);
    // The sound data is a normal WAV, so it opens despite its name. That makes the empty label 12
    // the file type of an open track, distinct from the "File" shown when nothing is open.
    ASSERT_TRUE(p->prompts.boxes.isEmpty());
    EXPECT_EQ(p->label(12), QString());
    EXPECT_EQ(p->label(16), QStringLiteral("noext"));
}

TEST_F(TrackTest, CountsGrowWithEachOpenAndReOpen)
{
    const QString path = folder.file(QStringLiteral("a.wav"));
    ASSERT_TRUE(writeToneWav(path, 1));
    p->open(path);
    // Reopening counts as a further play: the open made it 1, this makes it 2.
    p->player.mFileReOpen();
    EXPECT_EQ(p->label(15), QStringLiteral("002C"));
    EXPECT_TRUE(p->state().PlayRequested);
    // One line per path: path, the separator #%$, and the count, in quotes and ended by CRLF. The
    // file is already up to date here, without the program having been exited.
    EXPECT_EQ(folder.read(QStringLiteral("CntFile.dat")), ("\"" + path + "#%$,2\"\r\n").toUtf8());

    p->options.setOn(Options::NotPlayCount, true);
    p->open(path);
    // With counting off the label shows 001C, neither the stored 2 nor a next 3, and the file
    // keeps its 2.
    EXPECT_EQ(p->label(15), QStringLiteral("001C"));
    EXPECT_EQ(folder.read(QStringLiteral("CntFile.dat")), ("\"" + path + "#%$,2\"\r\n").toUtf8());
}

TEST_F(TrackTest, APathWithALineBreakPlaysUncountedAndIsNamedOnce)
{
    // A line feed is legal in a file name on Unix file systems, but it would split the one-line
    // record that CntFile.dat uses for a path.
    const QString path = folder.file(QStringLiteral("two\nlines.wav"));
    ASSERT_TRUE(writeToneWav(path, 1));
    p->open(path);
    EXPECT_EQ(p->label(15), QStringLiteral("001C"));
    ASSERT_EQ(p->prompts.boxes.size(), 1);
    EXPECT_EQ(p->prompts.boxes[0].title, QStringLiteral("再生回数警告"));
    // The break is shown as a visible arrow, so the name stays on one line of the box.
    EXPECT_EQ(p->prompts.boxes[0].lines, QStringList({"改行を含む名前のファイルは再生回数を記録できません。",
                                                      folder.file("two↵lines.wav")}));
    // Played again (repeat play counts each round): no second box.
    p->player.mFileReOpen();
    p->player.showPlayCount();
    EXPECT_EQ(p->prompts.boxes.size(), 1);
    EXPECT_TRUE(p->player.counts().PlayCountList().isEmpty());
    EXPECT_EQ(folder.read(QStringLiteral("CntFile.dat")), QByteArray());
}

TEST_F(TrackTest, ReOpenWithoutATrackDoesNothing)
{
    p->player.mFileReOpen();
    // mFileReOpen sets this flag when a track is open, so a false here shows that it gave up
    // before changing the state.
    EXPECT_FALSE(p->state().PlayRequested);
    EXPECT_TRUE(p->prompts.boxes.isEmpty());
}

// Uses no fixture because it needs several Programs, one after the other, over one folder. Each
// lives in its own scope and is gone before the next one starts and reads the counts.
TEST(TrackCountsTest, CountsSurviveRestartsAndAClearWithoutAPlayComesBack)
{
    ProgramFolder folder;
    const QString path = folder.file(QStringLiteral("a.wav"));
    ASSERT_TRUE(writeToneWav(path, 1));
    for (int run = 1; run <= 2; ++run) {
        Program p(folder);
        ASSERT_EQ(p.start(), player::Startup::Result::Running);
        p.open(path);
        EXPECT_EQ(p.label(15), player::PlayCounts::countText(run));
        p.startup.exitProgram();
    }
    {
        Program p(folder);
        ASSERT_EQ(p.start(), player::Startup::Result::Running);
        p.prompts.answers.enqueue(common::Answer::Yes);
        p.player.mEditPlayCountAllCrear();
        ASSERT_EQ(p.prompts.boxes.size(), 1);
        const common::MessageBox &box = p.prompts.boxes[0];
        EXPECT_EQ(box.title, QStringLiteral("再生回数の初期化"));
        EXPECT_EQ(box.lines, QStringList({"再生回数を全て0回に戻します。", "", "宜しいですか？"}));
        EXPECT_EQ(box.icon, common::MessageBox::Icon::Question);
        EXPECT_EQ(box.buttons, common::MessageBox::Buttons::YesNo);
        // Only the list in memory is known to be empty at this point. No play follows before the
        // exit, and the next run still finds the old counts.
        EXPECT_TRUE(p.player.counts().PlayCountList().isEmpty());
        p.startup.exitProgram();
    }
    {
        Program p(folder);
        ASSERT_EQ(p.start(), player::Startup::Result::Running);
        p.open(path);
        // The two plays of the first loop were kept despite the clear, so this play is 2 + 1 = 3.
        EXPECT_EQ(p.label(15), QStringLiteral("003C"));
        // A clear followed by a play starts from nothing.
        p.prompts.answers.enqueue(common::Answer::Yes);
        p.player.mEditPlayCountAllCrear();
        EXPECT_EQ(p.label(15), QStringLiteral("003C")); // the label is not changed
        p.open(path);
        // Here the clear and the play happen in the same run, so the count is 0 + 1.
        EXPECT_EQ(p.label(15), QStringLiteral("001C"));
    }
}

TEST_F(TrackTest, GenreLabelFollowsTheTagArtistAndGenre)
{
    const QString path = folder.file(QStringLiteral("tagged.wav"));
    ASSERT_TRUE(writeToneWav(path, 1));
    // Zeroed first, so the fields that are not set below stay blank.
    TagInfo tag{};
    common::Engine::setText(tag.Title, sizeof tag.Title, QStringLiteral("Song"));
    common::Engine::setText(tag.Artist, sizeof tag.Artist, QStringLiteral("Band"));
    // Number 17 is Rock and 0 is Blues in the ID3v1 genre list.
    tag.GenreNumber = 17;
    tag.TrackNumber = 3;
    p->engine.setTagInfoEX(path, tag, true, true);
    p->open(path);
    EXPECT_EQ(p->tagEditor.fields().artist, QStringLiteral("Band"));
    EXPECT_EQ(p->tagEditor.fields().title, QStringLiteral("Song"));
    // One entry for each value a one-byte genre number can take, so a number from a tag can serve
    // directly as the index.
    EXPECT_EQ(p->tagEditor.genreEntries().size(), 256);
    EXPECT_EQ(p->tagEditor.genreEntries().value(0), QStringLiteral("000 - Blues"));
    EXPECT_EQ(p->tagEditor.genreIndex(), 17);
    EXPECT_EQ(p->label(19), QStringLiteral("Rock"));
    EXPECT_EQ(p->tagEditor.fields().track, QStringLiteral("3"));
    // A file without a readable tag empties the editor's boxes (never the
    // previous file's texts) and shows no genre.
    const QString plain = folder.file(QStringLiteral("plain.wav"));
    ASSERT_TRUE(writeToneWav(plain, 1));
    // With this option off the entries lose their "000 - " prefix, as the first entry shows after
    // the next open.
    p->options.setOn(Options::TagGenreNum, false);
    p->open(plain);
    EXPECT_EQ(p->tagEditor.genreEntries().value(0), QStringLiteral("Blues"));
    EXPECT_EQ(p->tagEditor.genreIndex(), -1);
    EXPECT_EQ(p->tagEditor.fields(), tags::TagFields{});
    // The editor notes the path even when there was no tag to read, so empty boxes still belong to
    // this file and not to the previous one.
    EXPECT_EQ(p->tagEditor.filledFor(), plain);
    EXPECT_EQ(p->label(19), QStringLiteral("-----"));
    // Closing the track takes its genre away too.
    p->open(path);
    ASSERT_EQ(p->label(19), QStringLiteral("Rock"));
    p->options.setOn(Options::FileClseMsg, false);
    p->player.mFileClose();
    EXPECT_EQ(p->label(19), QStringLiteral("-----"));
}

TEST_F(TrackTest, CloseTrackBringsBackTheEmptyLookAndHidesTheTagEditor)
{
    const QString path = folder.file(QStringLiteral("a.wav"));
    ASSERT_TRUE(writeToneWav(path, 2));
    p->open(path);
    // The spy has to be connected before the close, since it records only signals sent after that.
    QSignalSpy hide(&p->tagEditor, &tags::TagEditorModel::hideRequested);
    p->player.mFileClose();
    EXPECT_EQ(hide.count(), 1);
    EXPECT_TRUE(p->state().CurrentTrackPath.isEmpty());
    EXPECT_FALSE(p->state().PlayRequested);
    EXPECT_EQ(p->label(16), QStringLiteral("Lirandel"));
    EXPECT_EQ(p->label(14), QStringLiteral("Artist"));
    const MainDisplay &d = p->player.display();
    EXPECT_EQ(d.record().stripLeft, 4);
    // The artist text starts 16 after the title, and the strip covers both plus that gap. With
    // widths of 80 and 50 the artist would start at 96 and the strip be 146 wide.
    EXPECT_EQ(d.record().artistLeft, d.textWidth(16) + 16);
    EXPECT_EQ(d.record().stripWidth, d.textWidth(16) + d.textWidth(14) + 16);
}
