#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <sndfile.h>
#include <vector>

#include "common/Engine.h"

namespace testsupport {

QString fixturesDir()
{
    QFileInfo fi(QStringLiteral(LIRANDEL_FIXTURES_DIR));
    return fi.isDir() ? fi.canonicalFilePath() : QString();
}

QString binDir()
{
    return QStringLiteral(LIRANDEL_BIN_DIR);
}

ProgramFolder::ProgramFolder(bool withEngine)
{
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                          QFileDevice::ReadOther | QFileDevice::ExeOther |
                                          QFileDevice::ReadGroup | QFileDevice::ExeGroup);
    if (withEngine)
        QFile::link(QDir(binDir()).filePath(common::Engine::libraryFileName()),
                    file(common::Engine::libraryFileName()));
}

void ProgramFolder::write(const QString &name, const QByteArray &bytes) const
{
    QFile f(file(name));
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

QByteArray ProgramFolder::read(const QString &name) const
{
    QFile f(file(name));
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
    const auto frames = static_cast<sf_count_t>(std::llround(seconds * rate));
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
