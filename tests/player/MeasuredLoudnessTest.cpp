// Loudness.dat: the rows of songs the player measured itself, read back
// whatever the file holds, and the loop from a first play that measures a
// song storing no gain to a second play levelled by it.
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fcntl.h>
#include <sys/stat.h>

#include "ProgramFixture.h"
#include "common/DataFile.h"
#include "player/LoudnessFile.h"
#include "player/MeasuredLoudness.h"
#include "player/SongLoudnessScan.h"

using player::LoudnessFile;
using player::LoudnessRow;

namespace playertest
{
namespace
{

// parseRow gets the bare row, without the quotes that encode puts round it. The path runs up to
// the last separator, then exactly four comma fields must follow: loudness, true peak and the two
// numbers of the file's stamp. Anything else gives an empty optional, not a row with defaults.
TEST(LoudnessFileRows, EachLineReadsAsARowOrIsDropped)
{
    // The kept rows show that a path may itself hold the separator, commas and quotes:
    // "/m/#%$,odd.mp3#%$,-9.5,1.2,1,2" splits at the second "#%$,". The dropped ones have a field
    // too few or too many, a number that is not plain and finite (nan, inf, 0x10), a value out of
    // range (-71 LUFS, a peak of 65 or -0.1), a first stamp number that is negative, fractional or
    // too big, an empty path, or no separator.
    const struct {
        const char *line;
        bool row;
        const char *path;
        double lufs, peak;
    } Cases[] = {
        {"/m/a.mp3#%$,-23.00,0.891251,1000,1700000000000000000", true, "/m/a.mp3", -23.0, 0.891251},
        {"/m/#%$,odd.mp3#%$,-9.5,1.2,1,2", true, "/m/#%$,odd.mp3", -9.5, 1.2},
        {"/m/\"quoted\", name.mp3#%$,-14.25,0.5,0,0", true, "/m/\"quoted\", name.mp3", -14.25, 0.5},
        {"/m/a.mp3#%$,-23.00,0.89,1000", false, "", 0, 0},
        {"/m/a.mp3#%$,-23.00,0.89,1000,5,6", false, "", 0, 0},
        {"/m/a.mp3#%$,nan,0.89,1000,5", false, "", 0, 0},
        {"/m/a.mp3#%$,inf,0.89,1000,5", false, "", 0, 0},
        {"/m/a.mp3#%$,0x10,0.89,1000,5", false, "", 0, 0},
        {"/m/a.mp3#%$,-71,0.89,1000,5", false, "", 0, 0},
        {"/m/a.mp3#%$,-23,65,1000,5", false, "", 0, 0},
        {"/m/a.mp3#%$,-23,-0.1,1000,5", false, "", 0, 0},
        {"/m/a.mp3#%$,-23,0.5,-1,5", false, "", 0, 0},
        {"/m/a.mp3#%$,-23,0.5,1.5,5", false, "", 0, 0},
        {"/m/a.mp3#%$,-23,0.5,99999999999999999999999,5", false, "", 0, 0},
        {"#%$,-23,0.5,1,5", false, "", 0, 0},
        {"/m/a.mp3 -23 0.5 1 5", false, "", 0, 0},
        {"", false, "", 0, 0},
    };
    for (const auto &c : Cases) {
        SCOPED_TRACE(c.line);
        const auto row = LoudnessFile::parseRow(QString::fromUtf8(c.line));
        // Fatal on purpose: a row that is missing against expectation must not be dereferenced
        // below.
        ASSERT_EQ(row.has_value(), c.row);
        if (!row)
            continue;
        EXPECT_EQ(row->path, QString::fromUtf8(c.path));
        EXPECT_DOUBLE_EQ(row->lufs, c.lufs);
        EXPECT_DOUBLE_EQ(row->truePeak, c.peak);
    }
}

TEST(LoudnessFileRows, WrittenRowsReadBackAndTheFileIsBounded)
{
    // The second row is the awkward one: a name with quotes, a comma and the separator, a zero and
    // a negative stamp number. The values of the first need two decimals of loudness and six of
    // peak to survive in the text.
    const QList<LoudnessRow> rows = {
        {"/m/一.flac", -23.04, 0.912345, {123, 1700000000123456789}},
        {"/m/\"a\",b#%$,.mp3", -7.5, 1.25, {0, -5}},
    };
    const QByteArray bytes = LoudnessFile::encode(rows);
    EXPECT_TRUE(bytes.startsWith("\"/m/"));
    EXPECT_TRUE(bytes.endsWith("\"\r\n"));
    const LoudnessFile::Read read = LoudnessFile::parse(bytes);
    // Stops here on a wrong count, since the loop indexes both rows.
    ASSERT_EQ(read.rows.size(), 2);
    EXPECT_FALSE(read.cut);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(read.rows[i].path, rows[i].path);
        EXPECT_DOUBLE_EQ(read.rows[i].lufs, rows[i].lufs);
        EXPECT_DOUBLE_EQ(read.rows[i].truePeak, rows[i].truePeak);
        // The stamp must match exactly. 1700000000123456789 is beyond 2^53, so passing it through
        // a double on the way would change its last digits and make every such row look stale.
        EXPECT_EQ(read.rows[i].stamp, rows[i].stamp);
    }
    // A name the file cannot hold: a line break would end its row.
    EXPECT_FALSE(LoudnessFile::canHold(QStringLiteral("/m/a\nb.mp3")));
    EXPECT_FALSE(LoudnessFile::canHold(QStringLiteral("/m/a\rb.mp3")));
    EXPECT_TRUE(LoudnessFile::canHold(QStringLiteral("/m/a,\"b\".mp3")));
    // More rows than a file holds: the start is read and the read says so.
    QByteArray many;
    // Five rows above the limit, each well formed, so that only the limit can be what drops them.
    for (int i = 0; i < LoudnessFile::MaxRows + 5; ++i)
        many += "\"/m/" + QByteArray::number(i) + ".mp3#%$,-20,0.5,1,1\"\r\n";
    const LoudnessFile::Read big = LoudnessFile::parse(many);
    EXPECT_EQ(big.rows.size(), LoudnessFile::MaxRows);
    EXPECT_TRUE(big.cut);
}

// Runs the whole program on a folder of its own. The program sits behind a pointer so that a test
// can end one run and start the next on the same folder; the folder is declared first and so
// outlives the program.
class MeasuredLoudnessLoop : public ::testing::Test
{
  protected:
    ProgramFolder folder;
    std::unique_ptr<Program> program;

    void SetUp() override
    {
        program = std::make_unique<Program>(folder);
        ASSERT_EQ(program->start(), player::Startup::Result::Running);
    }
    // Looked up through the program at each call, so it stays right after a test has replaced the
    // program.
    player::MeasuredLoudness &measured() { return program->logic.measured; }
    // The gain the engine applies now, in hundredths of a dB: -300 is -3.00 dB. If the engine
    // reports none, the check fails and -99999 keeps the caller's comparison from passing by
    // chance.
    int appliedHundredths()
    {
        const std::optional<int> hundredths = program->engine.getReplayGain();
        EXPECT_TRUE(hundredths.has_value());
        return hundredths.value_or(-99999);
    }
    // Opens the song and waits for its measurement to be kept.
    void openAndMeasure(const QString &song)
    {
        // The spy must exist before the open, or a quick measurement could signal unseen. Waiting
        // runs the event loop, and the first signal must name this very song, so a measurement of
        // another song that came before it fails the check.
        QSignalSpy kept(&measured(), &player::MeasuredLoudness::measured);
        program->open(song);
        ASSERT_TRUE(kept.wait(60000)) << "no measurement came";
        EXPECT_EQ(kept.takeFirst().at(0).toString(), song);
    }
};

TEST_F(MeasuredLoudnessLoop, TheSecondPlayOfASongStoringNoGainIsLevelled)
{
    // The name holds a comma, quotes and a space, so the row written for it tests the quoting on
    // the way to the file and back.
    const QString song = folder.path() + QStringLiteral("/tone, \"one\".wav");
    ASSERT_TRUE(writeToneWav(song, 6.0, 44100, 2, 440.0, 0.3));
    ASSERT_TRUE(program->settings.loudness.setMode(settings::Loudness::Track));
    // Tenths of a dB here, hundredths in appliedHundredths: -30 becomes the -300 expected below.
    ASSERT_TRUE(program->settings.loudness.setUntaggedTenths(-30));

    openAndMeasure(song);
    EXPECT_EQ(appliedHundredths(), -300) << "the first play has only the untagged gain";
    const auto row = measured().fresh(song);
    ASSERT_TRUE(row);
    // The mean squares of the two channels add up to 0.09, which is -10.46 dB; the -0.691 offset
    // of the LUFS formula gives about -11.15, and the weighting near 440 Hz changes little.
    EXPECT_NEAR(row->lufs, -11.2, 0.5); // a 0.3 sine near 440 Hz in both channels
    EXPECT_NEAR(row->truePeak, 0.3, 0.01);
    // Kept in Loudness.dat, one quoted row.
    const QStringList lines = common::DataFile::readLines(measured().filePath());
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith(QLatin1Char('"') + song + LoudnessFile::Separator))
        << lines[0].toStdString();

    // The next run of the program reads it and levels the song at once.
    program.reset();
    // The old program is gone before the new one starts, so the row can only come from the file.
    // The mode is set again because gains and measurements depend on it.
    program = std::make_unique<Program>(folder);
    ASSERT_EQ(program->start(), player::Startup::Result::Running);
    ASSERT_TRUE(program->settings.loudness.setMode(settings::Loudness::Track));
    program->open(song);
    const auto again = measured().fresh(song);
    ASSERT_TRUE(again);
    // The gain brings the song to -18 LUFS: a measured -11.2 gives -6.8 dB, or -680. One hundredth
    // is left for rounding.
    EXPECT_NEAR(appliedHundredths(), std::lround((-18.0 - again->lufs) * 100.0), 1);

    // A changed file is another song: its row is not used, and it is measured anew.
    ASSERT_TRUE(writeToneWav(song, 5.0, 44100, 2, 440.0, 0.1));
    // Sets the modification time to a fixed old value and leaves the access time alone. The stamp
    // then surely differs from the kept one, however quickly the file was rewritten.
    struct timespec times[2] = {{0, UTIME_OMIT}, {1234567, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, QFile::encodeName(song).constData(), times, 0), 0);
    EXPECT_FALSE(measured().fresh(song));
    openAndMeasure(song);
    // The stale row would have given about -680. The -300 of the first run does not show either,
    // as this run never set an untagged gain.
    EXPECT_EQ(appliedHundredths(), 0) << "not levelled by the stale row";
    const auto remeasured = measured().fresh(song);
    ASSERT_TRUE(remeasured);
    // The amplitude fell from 0.3 to 0.1, a third, so the loudness falls by 20*log10(3), about
    // 9.54 dB, whatever the exact weighting at 440 Hz.
    EXPECT_NEAR(remeasured->lufs, again->lufs - 20.0 * std::log10(3.0), 0.1);
    EXPECT_EQ(common::DataFile::readLines(measured().filePath()).size(), 1) << "the row was replaced";
}

TEST_F(MeasuredLoudnessLoop, NothingIsMeasuredWhileTheEvenLoudnessIsOff)
{
    const QString off = folder.path() + QStringLiteral("/off.wav");
    const QString on = folder.path() + QStringLiteral("/on.wav");
    ASSERT_TRUE(writeToneWav(off, 2.0, 44100, 2));
    ASSERT_TRUE(writeToneWav(on, 2.0, 44100, 2));
    program->open(off);
    // Album mode turns the measuring on just as Track mode does in the test above. It is set after
    // off.wav was opened, which must not be caught up on.
    ASSERT_TRUE(program->settings.loudness.setMode(settings::Loudness::Album));
    openAndMeasure(on); // the worker takes songs in order: off.wav would have come first
    EXPECT_FALSE(measured().fresh(off));
    EXPECT_EQ(measured().rows().size(), 1);
}

} // namespace
} // namespace playertest

namespace playertest
{
namespace
{

// A file that cannot be read gives an empty array, the same as an empty file.
QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Writes a tone WAV tagged with an album name in its INFO list.
bool albumSong(common::Engine &engine, const QString &path, double amplitude, const char *album)
{
    if (!writeToneWav(path, 3.0, 44100, 2, 440.0, amplitude))
        return false;
    // Without an album the file gets no tag at all, not one with an empty album name.
    if (!album)
        return true;
    TagInfo tag{};
    common::Engine::setText(tag.Title, sizeof tag.Title, QStringLiteral("t"));
    common::Engine::setText(tag.Album, sizeof tag.Album, QString::fromUtf8(album));
    return bool(engine.setTagInfoEX(path, tag, false, false));
}

// Adds three songs to the program's list, two of them sharing an album. The list, the songs member
// and the scan's results keep the same order, so the tests use one index for all three.
class SongListScan : public MeasuredLoudnessLoop
{
  protected:
    player::SongLoudnessScan &scan() { return program->logic.loudnessScan; }
    QStringList songs;
    void SetUp() override
    {
        MeasuredLoudnessLoop::SetUp();
        // 0.075 is a quarter of 0.3, so the album's songs lie 20*log10(4), about 12.04 dB, apart.
        const struct {
            const char *name;
            double amplitude;
            const char *album;
        } Songs[] = {
            {"a1.wav", 0.3, "アルバム"}, {"a2.wav", 0.075, "アルバム"}, {"single.wav", 0.15, nullptr}};
        QList<songlist::SongEntry> entries;
        for (const auto &s : Songs) {
            songs.append(folder.path() + QLatin1Char('/') + QString::fromUtf8(s.name));
            ASSERT_TRUE(albumSong(program->engine, songs.back(), s.amplitude, s.album));
            entries.append({QString::fromUtf8(s.name), songs.back()});
        }
        ASSERT_EQ(program->songs.appendEntries(entries), 3);
        // With nothing selected the command takes the whole view; with an entry selected it takes
        // that song alone.
        program->songs.SelectEntry(-1);
    }
    // Runs the command and waits for its end.
    void runScan()
    {
        // The command only starts the scan and returns, so the spy comes first and the second call
        // meets a scan still running. An answer to the closing question must be queued before this
        // is called.
        QSignalSpy done(&scan(), &player::SongLoudnessScan::finished);
        ASSERT_TRUE(scan().mListLoudnessScan());
        EXPECT_FALSE(scan().mListLoudnessScan()) << "one scan at a time";
        ASSERT_TRUE(done.wait(120000));
    }
    // Mode 1 is the track gain and 2 the album gain. The mode is set before the open, and the
    // other values are zero so that the stored gain shows unaltered.
    int gainOf(const QString &song, int mode)
    {
        EXPECT_TRUE(program->engine.setReplayGain(mode, 0, 0, false));
        program->open(song);
        return appliedHundredths();
    }
};

TEST_F(SongListScan, TheWholeViewIsMeasuredAndOnYesTaggedWithTrackAndAlbumGains)
{
    const QByteArray before = bytesOf(songs[2]);
    program->prompts.answers.enqueue(common::Answer::Yes);
    runScan();
    ASSERT_EQ(program->prompts.boxes.size(), 1);
    EXPECT_EQ(program->prompts.boxes[0].title, QStringLiteral("音量の測定"));
    EXPECT_EQ(program->prompts.boxes[0].lines.first(), QStringLiteral("3曲の音量を測定しました。"));
    ASSERT_EQ(scan().results().size(), 3);
    EXPECT_EQ(scan().written(), 3);
    // The measurements are kept for play too.
    for (const QString &song : songs)
        EXPECT_TRUE(std::any_of(measured().rows().begin(), measured().rows().end(),
                                [&](const LoudnessRow &r) { return r.path == song; }));
    const auto &r = scan().results();
    // Track mode: each its own gain; the quieter album song 12 dB up from the louder.
    EXPECT_NEAR(gainOf(songs[0], 1), std::lround((-18.0 - *r[0].lufs) * 100), 1);
    // 12.04 dB is 1204 hundredths; the margin of 3 covers the rounding of both gains and the
    // measurement.
    EXPECT_NEAR(gainOf(songs[1], 1) - gainOf(songs[0], 1), 1204, 3);
    // Album mode: the album's two songs one gain, their difference kept; the
    // song without an album falls back to its track gain.
    const int albumGain = gainOf(songs[0], 2);
    EXPECT_EQ(gainOf(songs[1], 2), albumGain);
    EXPECT_NEAR(albumGain, std::lround((-18.0 - *r[0].albumLufs) * 100), 1);
    EXPECT_NEAR(gainOf(songs[2], 2), std::lround((-18.0 - *r[2].lufs) * 100), 1);
    // The song without an album was untagged before, so its new track gain must have changed the
    // file.
    EXPECT_NE(bytesOf(songs[2]), before);
}

TEST_F(SongListScan, OnNoNothingIsWrittenAndAStopAsksNothing)
{
    program->songs.SelectEntry(1);
    const QByteArray before = bytesOf(songs[1]);
    program->prompts.answers.enqueue(common::Answer::No);
    runScan();
    ASSERT_EQ(scan().results().size(), 1) << "the selected song alone";
    EXPECT_EQ(scan().results()[0].path, songs[1]);
    EXPECT_EQ(scan().written(), 0);
    EXPECT_EQ(bytesOf(songs[1]), before);

    // Back to the whole view for the second half. No answer is queued for it, since a stopped scan
    // must end without a question.
    program->songs.SelectEntry(-1);
    program->prompts.boxes.clear();
    QSignalSpy done(&scan(), &player::SongLoudnessScan::finished);
    ASSERT_TRUE(scan().mListLoudnessScan());
    // Stopped before the event loop has run again; finished must still be signalled, or whoever
    // waits for the end would wait on.
    scan().stop();
    ASSERT_TRUE(done.wait(120000));
    EXPECT_TRUE(program->prompts.boxes.isEmpty());
    EXPECT_EQ(scan().written(), 0);
}

} // namespace
} // namespace playertest
