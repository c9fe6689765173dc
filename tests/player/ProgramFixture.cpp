#include "ProgramFixture.h"

#include <QDir>
#include <QFile>
#include <QThread>
#include <cmath>
#include <sndfile.h>
#include <vector>

#include "TestSupport.h"
#include "player/Monitor.h"

namespace playertest
{

Program::Program(const ProgramFolder &folder) : dir(folder.path()) {}

Program::Program(const QString &folder) : dir(folder) {}

Program::~Program()
{
    // The engine outlives the program in a test process: what one test set for
    // the sound (a pitch, a speed) would otherwise reach the next one's renders.
    if (engine.isLoaded()) {
        engine.setPitch(100);
        engine.setStepPitch(1, 10);
    }
}

player::Startup::Result Program::start()
{
    player::Startup::Result r = startup.run();
    player.monitor().stop();
    logic.effects.stop(); // Timer2 too: tests tick by hand
    return r;
}

void Program::open(const QString &path)
{
    state().CurrentTrackPath = path;
    player.OpenTrack();
}

int positionNear(common::Engine &engine, int seconds)
{
    int now = 0;
    for (int i = 0; i < 300; ++i) {
        engine.getState(&now);
        if (std::abs(now - seconds) <= 1)
            break;
        QThread::msleep(10);
    }
    return now;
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
    // Growing the file writes no samples; the added bytes read as zero, which is silence in 16-bit
    // PCM.
    return f.resize(h.size() + qint64(dataBytes));
}

} // namespace playertest
