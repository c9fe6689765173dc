/*
 * Locates the folders the tests read from and makes the files they work on. An environment
 * variable takes precedence over the path compiled in, and it is read anew on each call; this is
 * how a child run as another user is led to its own copies. ProgramFolder takes the engine from
 * binDir(), so it follows the same choice.
 */
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <gtest/gtest.h>
#include <sndfile.h>
#include <vector>

#include "common/Engine.h"

namespace testsupport
{

// A run as another user (AsUser.h) names its copies of both folders in the
// environment; every other run uses the build's own.
static QString fixturesPlace()
{
    // The quoted name is the environment variable, the bare one below a path set by the build. A
    // variable that is set but empty counts as unset.
    const QString named = qEnvironmentVariable("LIRANDEL_FIXTURES_DIR");
    return named.isEmpty() ? QStringLiteral(LIRANDEL_FIXTURES_DIR) : named;
}

QString fixturesDir()
{
    QFileInfo fi(fixturesPlace());
    return fi.isDir() ? fi.canonicalFilePath() : QString();
}

std::string fixturesMissing()
{
    return "the shared fixtures folder " + fixturesPlace().toStdString() +
           " is missing (LIRANDEL_FIXTURES_DIR names another)";
}

bool fixturesRequired()
{
    // Exactly "1" counts; "true" or "yes" does not.
    return qEnvironmentVariable("LIRANDEL_REQUIRE_FIXTURES") == QLatin1String("1");
}

QString binDir()
{
    const QString named = qEnvironmentVariable("LIRANDEL_BIN_DIR");
    return named.isEmpty() ? QStringLiteral(LIRANDEL_BIN_DIR) : named;
}

ProgramFolder::ProgramFolder(bool withEngine)
{
    // Widens the 0700 that QTemporaryDir gives to 0755.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                          QFileDevice::ExeOther | QFileDevice::ReadGroup |
                                          QFileDevice::ExeGroup);
    if (withEngine)
        QFile::link(QDir(binDir()).filePath(common::Engine::libraryFileName()),
                    file(common::Engine::libraryFileName()));
}

void ProgramFolder::write(const QString &name, const QByteArray &bytes) const
{
    QFile f(file(name));
    const bool written = f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
    // QFile buffers, so write() can succeed before the disk refuses; flush() brings that failure
    // out.
    EXPECT_TRUE(written && f.flush())
        << "cannot write " << f.fileName().toStdString() << ": " << f.errorString().toStdString();
}

QByteArray ProgramFolder::read(const QString &name) const
{
    QFile f(file(name));
    // A file that cannot be opened reads the same as an empty one.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeToneWav(const QString &path, double seconds, int rate, int channels, double hz, double amplitude)
{
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE *f = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    if (!f)
        return false;
    // 0.5 seconds at 8000 gives 4000 frames; rounding keeps a product just under a whole number
    // from losing one.
    const auto frames = static_cast<sf_count_t>(std::llround(seconds * rate));
    // Channels are interleaved: in stereo, frame 3 of channel 1 is at 3 * 2 + 1 = 7.
    std::vector<float> samples(static_cast<size_t>(frames * channels));
    for (sf_count_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            samples[static_cast<size_t>(i * channels + c)] =
                float(amplitude) * float(std::sin(2 * M_PI * hz * double(i) / rate));
    const bool ok = sf_writef_float(f, samples.data(), frames) == frames;
    sf_close(f);
    return ok;
}

} // namespace testsupport
