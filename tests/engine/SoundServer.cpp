#include "SoundServer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

#include "AsUser.h"
#include "TestSupport.h"

namespace enginetest
{

namespace
{

const char ChildMarker[] = "LIRANDEL_SOUND_SERVER_CHILD";

// Where Debian puts ALSA's plugins; the pulse one is what routes the default
// PCM to the server.
bool havePulsePlugin()
{
    for (const char *dir : {"/usr/lib/x86_64-linux-gnu/alsa-lib", "/usr/lib/aarch64-linux-gnu/alsa-lib",
                            "/usr/lib/alsa-lib", "/usr/lib64/alsa-lib"})
        if (QFile::exists(QDir(QString::fromLatin1(dir)).filePath("libasound_module_pcm_pulse.so")))
            return true;
    return false;
}

QString missingParts()
{
    QStringList missing;
    for (const char *tool : {"pulseaudio", "parec", "pactl"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            missing << QString::fromLatin1(tool);
    if (!havePulsePlugin())
        missing << QStringLiteral("ALSA's pulse plugin (libasound2-plugins)");
    return missing.isEmpty() ? QString() : QStringLiteral("no ") + missing.join(QStringLiteral(", "));
}

// Runs pactl against the private server; true when it exits 0.
bool pactl(const QStringList &arguments, QByteArray *output = nullptr)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.start(QStringLiteral("pactl"), arguments);
    if (!p.waitForFinished(10000))
        return false;
    if (output)
        *output = p.readAllStandardOutput();
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Polls done until it holds or 20 s pass (a start that never comes fails;
// a slow one only waits longer).
template <typename F> bool waitUntil(F done)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

} // namespace

bool rerunOnPrivateSoundServer()
{
    if (qEnvironmentVariableIsSet(ChildMarker))
        return false;
    const QString missing = missingParts();
    if (!missing.isEmpty()) {
        if (testsupport::fixturesRequired())
            ADD_FAILURE() << "the device path cannot be tested: " << missing.toStdString()
                          << "; LIRANDEL_REQUIRE_FIXTURES=1 needs it (scripts/install-deps installs it)";
        else
            [&] { GTEST_SKIP() << "the device path cannot be tested: " << missing.toStdString(); }();
        return true;
    }
    QTemporaryDir folder;
    if (!folder.isValid()) {
        ADD_FAILURE() << "no temporary folder for the sound server";
        return true;
    }
    const QDir dir(folder.path());
    dir.mkpath(QStringLiteral("run"));
    dir.mkpath(QStringLiteral("home"));
    QFile::setPermissions(dir.filePath(QStringLiteral("run")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QFile config(dir.filePath(QStringLiteral("asound.conf")));
    if (!config.open(QIODevice::WriteOnly) ||
        config.write("pcm.!default { type pulse }\nctl.!default { type pulse }\n") < 0) {
        ADD_FAILURE() << "cannot write the ALSA configuration";
        return true;
    }
    config.close();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.filePath(QStringLiteral("run")));
    env.insert(QStringLiteral("HOME"), dir.filePath(QStringLiteral("home")));
    env.insert(QStringLiteral("ALSA_CONFIG_PATH"), config.fileName());
    env.insert(QStringLiteral("VBMP3_OUTPUT"), QStringLiteral("default"));
    env.remove(QStringLiteral("PULSE_SERVER"));
    env.remove(QStringLiteral("PULSE_SINK"));
    env.insert(QString::fromLatin1(ChildMarker), QStringLiteral("1"));
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    testsupport::runCurrentTestIn(child, QCoreApplication::applicationFilePath(), {},
                                  " on a private sound server");
    return true;
}

SoundServer::SoundServer()
{
    recordingPath = QDir(qEnvironmentVariable("XDG_RUNTIME_DIR")).filePath(QStringLiteral("monitor.raw"));
}

SoundServer::~SoundServer()
{
    if (recorder.state() != QProcess::NotRunning) {
        recorder.kill();
        recorder.waitForFinished(5000);
    }
    kill();
}

bool SoundServer::start()
{
    if (server.state() != QProcess::NotRunning)
        return true;
    server.setProcessChannelMode(QProcess::MergedChannels);
    server.setStandardOutputFile(QProcess::nullDevice());
    server.start(
        QStringLiteral("pulseaudio"),
        {QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"), QStringLiteral("-n"),
         QStringLiteral("--use-pid-file=no"), QStringLiteral("--load=module-null-sink"),
         QStringLiteral("--load=module-native-protocol-unix"), QStringLiteral("--log-target=stderr")});
    if (!server.waitForStarted(10000)) {
        reason = QStringLiteral("pulseaudio does not start: ") + server.errorString();
        return false;
    }
    if (!waitUntil(
            [this] { return server.state() == QProcess::NotRunning || pactl({QStringLiteral("info")}); }) ||
        server.state() == QProcess::NotRunning) {
        reason = QStringLiteral("pulseaudio does not answer");
        return false;
    }
    return true;
}

void SoundServer::kill()
{
    if (server.state() == QProcess::NotRunning)
        return;
    server.kill();
    server.waitForFinished(10000);
}

bool SoundServer::startRecording()
{
    QFile::remove(recordingPath);
    recorder.setStandardOutputFile(recordingPath);
    recorder.setStandardErrorFile(QProcess::nullDevice());
    recorder.start(QStringLiteral("parec"),
                   {QStringLiteral("-d"), QStringLiteral("null.monitor"), QStringLiteral("--raw"),
                    QStringLiteral("--format=s16le"), QStringLiteral("--rate=44100"),
                    QStringLiteral("--channels=2"), QStringLiteral("--latency-msec=20")});
    if (!recorder.waitForStarted(10000)) {
        reason = QStringLiteral("parec does not start");
        return false;
    }
    // Recording once the server lists the recorder's stream and bytes flow.
    if (!waitUntil([this] {
            QByteArray list;
            return recorder.state() == QProcess::NotRunning ||
                   (pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("source-outputs")},
                          &list) &&
                    !list.trimmed().isEmpty() && QFileInfo(recordingPath).size() > 0);
        }) ||
        recorder.state() == QProcess::NotRunning) {
        reason = QStringLiteral("parec does not record");
        return false;
    }
    return true;
}

bool SoundServer::waitForQuietAfterSound(double quietSeconds)
{
    return waitUntil([&] {
        const std::vector<float> left = recorded();
        const Heard h = heardIn(left);
        return h.end >= 0 &&
               static_cast<double>(static_cast<long>(left.size()) - h.end) >= quietSeconds * 44100;
    });
}

std::vector<float> SoundServer::stopRecording()
{
    recorder.terminate();
    if (!recorder.waitForFinished(10000)) {
        recorder.kill();
        recorder.waitForFinished(5000);
    }
    return recorded();
}

std::vector<float> SoundServer::recorded() const
{
    QFile file(recordingPath);
    std::vector<float> left;
    if (!file.open(QIODevice::ReadOnly))
        return left;
    const QByteArray bytes = file.readAll();
    const long frames = bytes.size() / 4;
    left.resize(static_cast<size_t>(frames));
    for (long i = 0; i < frames; ++i) {
        int16_t v = 0;
        std::memcpy(&v, bytes.constData() + i * 4, sizeof v);
        left[static_cast<size_t>(i)] = static_cast<float>(v) / 32768.0f;
    }
    return left;
}

Heard heardIn(const std::vector<float> &left, float level)
{
    Heard h;
    long quietSince = -1;
    for (long i = 0; i < static_cast<long>(left.size()); ++i) {
        if (std::fabs(left[static_cast<size_t>(i)]) <= level) {
            if (quietSince < 0)
                quietSince = i;
            continue;
        }
        if (h.begin < 0)
            h.begin = i;
        else if (quietSince >= 0)
            h.longestHole = std::max(h.longestHole, i - quietSince);
        quietSince = -1;
        h.end = i + 1;
    }
    return h;
}

} // namespace enginetest
