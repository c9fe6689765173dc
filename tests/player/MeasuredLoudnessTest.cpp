// Loudness.dat: the rows of songs the player measured itself, read back
// whatever the file holds, and the loop from a first play that measures a
// song storing no gain to a second play levelled by it.
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <fcntl.h>
#include <sys/stat.h>

#include "ProgramFixture.h"
#include "common/DataFile.h"
#include "player/LoudnessFile.h"
#include "player/MeasuredLoudness.h"

using player::LoudnessFile;
using player::LoudnessRow;

namespace playertest
{
namespace
{

TEST(LoudnessFileRows, EachLineReadsAsARowOrIsDropped)
{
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
    const QList<LoudnessRow> rows = {
        {"/m/一.flac", -23.04, 0.912345, {123, 1700000000123456789}},
        {"/m/\"a\",b#%$,.mp3", -7.5, 1.25, {0, -5}},
    };
    const QByteArray bytes = LoudnessFile::encode(rows);
    EXPECT_TRUE(bytes.startsWith("\"/m/"));
    EXPECT_TRUE(bytes.endsWith("\"\r\n"));
    const LoudnessFile::Read read = LoudnessFile::parse(bytes);
    ASSERT_EQ(read.rows.size(), 2);
    EXPECT_FALSE(read.cut);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(read.rows[i].path, rows[i].path);
        EXPECT_DOUBLE_EQ(read.rows[i].lufs, rows[i].lufs);
        EXPECT_DOUBLE_EQ(read.rows[i].truePeak, rows[i].truePeak);
        EXPECT_EQ(read.rows[i].stamp, rows[i].stamp);
    }
    // A name the file cannot hold: a line break would end its row.
    EXPECT_FALSE(LoudnessFile::canHold(QStringLiteral("/m/a\nb.mp3")));
    EXPECT_FALSE(LoudnessFile::canHold(QStringLiteral("/m/a\rb.mp3")));
    EXPECT_TRUE(LoudnessFile::canHold(QStringLiteral("/m/a,\"b\".mp3")));
    // More rows than a file holds: the start is read and the read says so.
    QByteArray many;
    for (int i = 0; i < LoudnessFile::MaxRows + 5; ++i)
        many += "\"/m/" + QByteArray::number(i) + ".mp3#%$,-20,0.5,1,1\"\r\n";
    const LoudnessFile::Read big = LoudnessFile::parse(many);
    EXPECT_EQ(big.rows.size(), LoudnessFile::MaxRows);
    EXPECT_TRUE(big.cut);
}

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
    player::MeasuredLoudness &measured() { return program->logic.measured; }
    int appliedHundredths()
    {
        int hundredths = -99999;
        EXPECT_TRUE(common::Engine::ok(program->engine.getReplayGain(&hundredths)));
        return hundredths;
    }
    // Opens the song and waits for its measurement to be kept.
    void openAndMeasure(const QString &song)
    {
        QSignalSpy kept(&measured(), &player::MeasuredLoudness::measured);
        program->open(song);
        ASSERT_TRUE(kept.wait(60000)) << "no measurement came";
        EXPECT_EQ(kept.takeFirst().at(0).toString(), song);
    }
};

TEST_F(MeasuredLoudnessLoop, TheSecondPlayOfASongStoringNoGainIsLevelled)
{
    const QString song = folder.path() + QStringLiteral("/tone, \"one\".wav");
    ASSERT_TRUE(writeToneWav(song, 6.0, 44100, 2, 440.0, 0.3));
    ASSERT_TRUE(program->settings.loudness.setMode(settings::Loudness::Track));
    ASSERT_TRUE(program->settings.loudness.setUntaggedTenths(-30));

    openAndMeasure(song);
    EXPECT_EQ(appliedHundredths(), -300) << "the first play has only the untagged gain";
    const auto row = measured().fresh(song);
    ASSERT_TRUE(row);
    EXPECT_NEAR(row->lufs, -11.2, 0.5); // a 0.3 sine near 440 Hz in both channels
    EXPECT_NEAR(row->truePeak, 0.3, 0.01);
    // Kept in Loudness.dat, one quoted row.
    const QStringList lines = common::DataFile::readLines(measured().filePath());
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith(QLatin1Char('"') + song + LoudnessFile::Separator))
        << lines[0].toStdString();

    // The next run of the program reads it and levels the song at once.
    program.reset();
    program = std::make_unique<Program>(folder);
    ASSERT_EQ(program->start(), player::Startup::Result::Running);
    ASSERT_TRUE(program->settings.loudness.setMode(settings::Loudness::Track));
    program->open(song);
    const auto again = measured().fresh(song);
    ASSERT_TRUE(again);
    EXPECT_NEAR(appliedHundredths(), std::lround((-18.0 - again->lufs) * 100.0), 1);

    // A changed file is another song: its row is not used, and it is measured anew.
    ASSERT_TRUE(writeToneWav(song, 5.0, 44100, 2, 440.0, 0.1));
    struct timespec times[2] = {{0, UTIME_OMIT}, {1234567, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, QFile::encodeName(song).constData(), times, 0), 0);
    EXPECT_FALSE(measured().fresh(song));
    openAndMeasure(song);
    EXPECT_EQ(appliedHundredths(), 0) << "not levelled by the stale row";
    const auto remeasured = measured().fresh(song);
    ASSERT_TRUE(remeasured);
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
    ASSERT_TRUE(program->settings.loudness.setMode(settings::Loudness::Album));
    openAndMeasure(on); // the worker takes songs in order: off.wav would have come first
    EXPECT_FALSE(measured().fresh(off));
    EXPECT_EQ(measured().rows().size(), 1);
}

} // namespace
} // namespace playertest
