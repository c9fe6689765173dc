// The loudness scan on the sound path every Linux desktop has (PortAudio ->
// ALSA -> a private PulseAudio null sink, recorded through its monitor): a
// Song List scan running while a song plays leaves the song whole on the
// device, with no hole and its full length.
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QThread>
#include <gtest/gtest.h>

#include "SongListFixture.h"
#include "SoundServer.h"
#include "TestSupport.h"
#include "player/MeasuredLoudness.h"
#include "player/SongLoudnessScan.h"
#include "songlist/FolderScan.h"

using namespace songlisttest;

namespace
{

constexpr int kRate = 44100;

class LoudnessOnTheDevice : public SongListFixture
{
};

TEST_F(LoudnessOnTheDevice, AScanWhileASongPlaysLeavesItsSoundWhole)
{
    if (enginetest::rerunOnPrivateSoundServer())
        return;
    enginetest::SoundServer server;
    ASSERT_TRUE(server.start()) << server.why().toStdString();
    common::Engine *engine = sharedEngine();
    ASSERT_TRUE(engine) << engineProblem();
    ASSERT_TRUE(engine->setOutput("default"));
    // Work for the scan: eight 20-second songs, measured with their true peak.
    QStringList work;
    for (int i = 0; i < 8; ++i) {
        work << file(QStringLiteral("work%1.wav").arg(i));
        ASSERT_TRUE(testsupport::writeToneWav(work.last(), 20.0, kRate, 2, 200.0 + 50 * i, 0.3));
        songs->appendEntry(songlist::FolderScan::entryFor(work.last()));
    }
    const QString song = file(QStringLiteral("song.wav"));
    ASSERT_TRUE(testsupport::writeToneWav(song, 4.0, kRate, 2, 440.0, 0.3));

    player::MeasuredLoudness table(dir.path(), *engine);
    player::SongLoudnessScan scan(*engine, prompts, *songs, table);
    prompts.answers.enqueue(common::Answer::No);
    QSignalSpy done(&scan, &player::SongLoudnessScan::finished);

    ASSERT_TRUE(server.startRecording()) << server.why().toStdString();
    ASSERT_TRUE(scan.scan(work));
    ASSERT_TRUE(engine->open(song));
    ASSERT_TRUE(engine->play());
    QElapsedTimer t;
    t.start();
    int position = 0;
    while (engine->getState(&position) != 0) {
        ASSERT_LT(t.elapsed(), 60000) << "the song did not end";
        QThread::msleep(5);
    }
    const bool scanOutlastedTheSong = scan.running();
    EXPECT_TRUE(server.waitForQuietAfterSound());
    const std::vector<float> recorded = server.stopRecording();
    engine->close();
    // On a busy machine the scan's low priority may leave it far from done:
    // it is stopped here, and ends at the next step it takes.
    scan.stop();
    ASSERT_TRUE(done.wait(120000)) << "the scan did not end";

    const enginetest::Heard heard = enginetest::heardIn(recorded);
    ASSERT_GE(heard.begin, 0) << "nothing was recorded";
    EXPECT_NEAR(static_cast<double>(heard.end - heard.begin) / kRate, 4.0, 0.03);
    EXPECT_LT(heard.longestHole, kRate / 1000) << "a hole in the song while the scan ran";
    // Whether the scan still ran at the song's end depends on the machine's
    // speed; the song is checked either way, and the run says which it was.
    std::printf("the scan %s the song\n", scanOutlastedTheSong ? "outlasted" : "ended before");
}

} // namespace
