/*
 * Plays audio files through a real engine into WAV files and reads them back as float samples, so
 * that tests can compare levels as numbers. One engine serves the whole process: render() points
 * it at a fresh WAV file, waits for the song to end and then gives it the null output again.
 * Building an Equalizer resets the bands of that same engine, so two of them are never independent
 * in what is heard.
 */
#include "EqualizerFixture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <cmath>
#include <sndfile.h>

namespace equalizertest
{

common::Engine &sharedEngine()
{
    // The engine is handed out even when load() or init() failed, so callers must test isLoaded()
    // first. It is never deleted.
    static common::Engine *engine = [] {
        auto *e = new common::Engine;
        if (e->load(testsupport::binDir()) && e->init())
            e->setOutput("null-fast");
        return e;
    }();
    return *engine;
}

double Sound::middleRms() const
{
    // A two-second tone at 44100 Hz has 88200 frames, so frames 22050 up to 66150 are measured.
    const qsizetype from = frames() / 4, to = frames() * 3 / 4;
    double sum = 0;
    for (qsizetype i = from; i < to; ++i) {
        const double v = samples[size_t(i * channels)];
        sum += v * v;
    }
    return to > from ? std::sqrt(sum / double(to - from)) : 0.0;
}

Sound readWav(const QString &path)
{
    Sound s;
    SF_INFO info{};
    SNDFILE *f = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (!f)
        return s;
    s.rate = info.samplerate;
    s.channels = info.channels;
    s.samples.resize(size_t(info.frames * info.channels));
    // Cuts the buffer down to the frames actually read, which may be fewer than the header
    // announced.
    s.samples.resize(size_t(sf_readf_float(f, s.samples.data(), info.frames) * info.channels));
    sf_close(f);
    return s;
}

Sound render(common::Engine &e, const QString &input)
{
    if (!e.isLoaded())
        return {};
    static int count = 0;
    const QString out = input + QStringLiteral(".heard%1.wav").arg(++count);
    e.stop();
    e.close();
    if (!e.setOutput(QStringLiteral("wav:") + out) || !e.open(input))
        return {};
    e.play();
    QElapsedTimer t;
    t.start();
    int position = 0;
    while (e.getState(&position) != 0 && t.elapsed() < 30000)
        QThread::msleep(2);
    // The loop also ends after 30 seconds, so the state is asked again to tell a finished song
    // from a timeout.
    const bool ended = e.getState(&position) == 0;
    e.close();
    e.setOutput("null-fast");
    return ended ? readWav(out) : Sound{};
}

double decibels(double ratio)
{
    // The factor is 20 because the ratio is of amplitudes: a ratio of 4 gives about 12 dB.
    return 20.0 * std::log10(ratio);
}

void flattenEngineBands()
{
    common::Engine &e = sharedEngine();
    if (e.isLoaded()) {
        e.setEqualizer({});
        e.reload();
    }
}

Equalizer::Equalizer()
{
    flattenEngineBands();
}

QStringList Equalizer::positions() const
{
    QStringList p;
    for (int i = 0; i < equalizer::GraphicEqualizer::Bands; ++i)
        p << QString::number(eq.sliderPosition(i));
    return p;
}

QStringList Equalizer::boxes() const
{
    QStringList b;
    for (int i = 0; i < equalizer::GraphicEqualizer::Bands; ++i)
        b << eq.boxText(i);
    return b;
}

QStringList Equalizer::bands() const
{
    QStringList b;
    for (int v : eq.EqualizerBands())
        b << QString::number(v);
    return b;
}

} // namespace equalizertest
