#include "WindowsFixture.h"

#include <QDir>
#include <QFile>
#include <cmath>
#include <sndfile.h>
#include <vector>

#include "TestSupport.h"
#include "player/Monitor.h"

namespace uitest
{

ProgramFolder::ProgramFolder()
{
    QFile::link(QDir(testsupport::binDir()).filePath(common::Engine::libraryFileName()),
                file(common::Engine::libraryFileName()));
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
            samples[size_t(i * channels + c)] = 0.3f * float(std::sin(2 * M_PI * 440.0 * double(i) / rate));
    const bool ok = sf_writef_float(f, samples.data(), frames) == frames;
    sf_close(f);
    return ok;
}

player::Startup::Result Windows::start()
{
    const player::Startup::Result r = startup.run();
    player.monitor().stop();
    return r;
}

void Windows::open(const QString &path)
{
    player.state().CurrentTrackPath = path;
    player.OpenTrack();
}

} // namespace uitest
