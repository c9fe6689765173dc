// On a real sound server: a file at a rate the time stretch cannot take
// (384 kHz) is resampled to the device's own rate and heard as it is, its
// 1 kHz tone at 1 kHz and at its level. A private PulseAudio with a null sink
// is started for the test and its monitor recorded with parec; the engine
// plays through PortAudio in a child (vbmp3-play), so the server the child's
// PortAudio finds is this one.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <cmath>
#include <cstring>

#include "TestSupport.h"
#include "ToneFiles.h"

namespace enginetest
{
namespace
{

// A sound server of the test's own; stopped with the object.
class PrivatePulse
{
  public:
    PrivatePulse()
    {
        env_ = QProcessEnvironment::systemEnvironment();
        env_.insert("XDG_RUNTIME_DIR", dir_.path());
        env_.insert("HOME", dir_.path());
        env_.insert("PULSE_RUNTIME_PATH", dir_.filePath("pulse"));
        env_.remove("PULSE_SERVER");
        server_.setProcessEnvironment(env_);
        server_.start("pulseaudio", {"--daemonize=no", "-n", "--exit-idle-time=-1", "--disallow-exit",
                                     "--load=module-null-sink sink_name=rec rate=48000",
                                     "--load=module-native-protocol-unix"});
        if (!server_.waitForStarted(10000))
            return;
        // Ready when it answers (a bounded number of tries, each an answer
        // or a refusal, never a guess at time).
        for (int i = 0; i < 200 && server_.state() == QProcess::Running; ++i) {
            QProcess info;
            info.setProcessEnvironment(env_);
            info.start("pactl", {"info"});
            if (info.waitForFinished(10000) && info.exitCode() == 0) {
                ready_ = true;
                return;
            }
            server_.waitForFinished(50); // returns at once while it runs on
        }
    }
    ~PrivatePulse()
    {
        server_.terminate();
        if (!server_.waitForFinished(10000))
            server_.kill();
    }
    bool ready() const { return ready_; }
    const QProcessEnvironment &env() const { return env_; }

  private:
    QTemporaryDir dir_;
    QProcessEnvironment env_;
    QProcess server_;
    bool ready_ = false;
};

TEST(DeviceRate, AStreamTheTimeStretchCannotTakeIsHeardAtTheDevicesRate)
{
    for (const char *tool : {"pulseaudio", "pactl", "parec"}) {
        if (QStandardPaths::findExecutable(tool).isEmpty()) {
            if (testsupport::fixturesRequired())
                FAIL() << tool << " is missing (scripts/install-deps installs it)";
            GTEST_SKIP() << tool << " is missing";
        }
    }
    PrivatePulse pulse;
    ASSERT_TRUE(pulse.ready()) << "the private PulseAudio did not start";
    QTemporaryDir dir;
    const std::string file = QDir(dir.path()).filePath("fast.wav").toStdString();
    ASSERT_TRUE(writeToneWav(file, 1000, 2.0, 384000, 2, WavFormat::Pcm24));

    QProcess recorder;
    recorder.setProcessEnvironment(pulse.env());
    const QString raw = QDir(dir.path()).filePath("heard.raw");
    recorder.setStandardOutputFile(raw);
    recorder.start("parec",
                   {"--device=rec.monitor", "--format=float32le", "--rate=48000", "--channels=2", "--raw"});
    ASSERT_TRUE(recorder.waitForStarted(10000));
    QProcess player;
    player.setProcessEnvironment(pulse.env());
    player.start(QDir(testsupport::binDir()).filePath("vbmp3-play"),
                 {QString::fromStdString(file), "--out", "default"});
    ASSERT_TRUE(player.waitForStarted(10000));
    // Four seconds of what the sink played: the 2 s file and silence after.
    // (The player is not waited for: whether it sees the end on a device is
    // the device clock's matter, tested with it.)
    const qint64 wanted = 4 * 48000 * 8;
    for (int i = 0; i < 1200 && QFileInfo(raw).size() < wanted && recorder.state() == QProcess::Running; ++i)
        QThread::msleep(50);
    player.kill();
    player.waitForFinished(10000);
    recorder.terminate();
    ASSERT_TRUE(recorder.waitForFinished(10000));
    ASSERT_GE(QFileInfo(raw).size(), wanted) << "the sink recorded too little";

    QFile f(raw);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    std::vector<float> left(static_cast<size_t>(bytes.size()) / 8);
    for (size_t i = 0; i < left.size(); ++i)
        std::memcpy(&left[i], bytes.constData() + 8 * i, sizeof(float));
    // The sound's stretch of the recording: from the first to the last
    // sample above a tenth of its amplitude.
    long first = -1, last = -1;
    for (size_t i = 0; i < left.size(); ++i)
        if (std::fabs(left[i]) > 0.05f) {
            if (first < 0)
                first = static_cast<long>(i);
            last = static_cast<long>(i);
        }
    ASSERT_GE(first, 0) << "nothing was heard";
    EXPECT_NEAR((last - first) / 48000.0, 2.0, 0.1) << "the file lasts 2 s";
    const std::vector<float> middle(left.begin() + first + 9600, left.begin() + last - 9600);
    EXPECT_NEAR(zeroCrossingHz(middle, 48000), 1000.0, 1.0);
    EXPECT_NEAR(20.0 * std::log10(rms(middle) / (0.5 / std::sqrt(2.0))), 0.0, 0.1);
}

} // namespace
} // namespace enginetest
