#include "ProgramFixture.h"

#include <QDir>
#include <QFile>
#include <cmath>
#include <sndfile.h>
#include <vector>

#include "TestSupport.h"
#include "player/Monitor.h"

namespace playertest
{

ProgramFolder::ProgramFolder(bool withEngine)
{
    // Readable by the unprivileged user the read-only cases run as.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                          QFileDevice::ExeOther | QFileDevice::ReadGroup |
                                          QFileDevice::ExeGroup);
    if (withEngine)
        QFile::link(QDir(testsupport::binDir()).filePath(common::Engine::libraryFileName()),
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

Program::Program(const ProgramFolder &folder) : dir(folder.path()) {}

Program::~Program() = default;

player::Startup::Result Program::start()
{
    player::Startup::Result r = startup.run();
    player.monitor().stop();
    return r;
}

void Program::open(const QString &path)
{
    state().CurrentTrackPath = path;
    player.OpenTrack();
}

bool writeToneWav(const QString &path, double seconds, int rate, int channels)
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
                0.3f * float(std::sin(2 * M_PI * 440.0 * double(i) / rate));
    const bool ok = sf_writef_float(f, samples.data(), frames) == frames;
    sf_close(f);
    return ok;
}

bool writeSilentWav(const QString &path, int seconds, int rate)
{
    const quint32 dataBytes = quint32(seconds) * quint32(rate) * 2;
    QByteArray h;
    auto u32 = [&](quint32 v) {
        for (int i = 0; i < 4; ++i)
            h.append(char((v >> (8 * i)) & 0xff));
    };
    auto u16 = [&](quint16 v) {
        h.append(char(v & 0xff));
        h.append(char(v >> 8));
    };
    h += "RIFF";
    u32(36 + dataBytes);
    h += "WAVEfmt ";
    u32(16);
    u16(1); // PCM
    u16(1); // mono
    u32(quint32(rate));
    u32(quint32(rate) * 2);
    u16(2);
    u16(16);
    h += "data";
    u32(dataBytes);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(h) != h.size())
        return false;
    return f.resize(h.size() + qint64(dataBytes));
}

} // namespace playertest
