// The effect area's costs, measured in one run on the program's whole graph
// (logic and windows as app/ builds them, engine loaded from the program
// folder, real-time null output):
//   effect_frame_us_N             one Timer2 tick of effect N (the engine's
//                                 wave or spectrum and the frame drawn into
//                                 the area's image) while a tone plays, in
//                                 microseconds, best of several runs;
//   effects_cpu_seconds_per_minute_playing_effect2_40ms
//                                 the process's user + system time (from
//                                 /proc/self/stat) per minute of real-time
//                                 playback with Form1 shown and effect 2 at
//                                 "1 - 超高速" (40 ms);
//   effects_cpu_seconds_per_minute_playing_area_idle
//                                 the same playback with Timer2 stopped;
//   effects_cpu_seconds_per_minute_effect_cost
//                                 the difference (target: at most 0.2).
// The two playback figures are taken in alternating rounds so that drift of
// a shared machine falls on both alike. The platform is offscreen unless
// QT_QPA_PLATFORM says otherwise (xcb under xvfb-run shows the X path).
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>

#include "common/Engine.h"
#include "effects/EffectPanel.h"
#include "player/Player.h"
#include "player/Startup.h"
#include "player/Transport.h"
#include "program/ProgramLogic.h"
#include "settings/Options.h"
#include "ui/ProgramWindows.h"
#include "ui/WindowFont.h"

#include "QuietPrompts.h"
#include "QuietShell.h"
#include "WavHeader.h"

namespace
{

using bench::QuietPrompts;
using bench::QuietShell;

// A 44.1 kHz stereo 16-bit WAV: a 440 Hz tone with a little noise, so every
// column of the spectrum has a bar to draw.
bool writeTone(const QString &path, int seconds)
{
    const quint32 rate = 44100, frames = quint32(seconds) * rate;
    QByteArray data = bench::wavHeader(rate, 2, frames);
    data.reserve(int(data.size() + frames * 4));
    auto u16 = [&](quint16 v) {
        data.append(char(v & 0xff));
        data.append(char(v >> 8));
    };
    std::mt19937 random(7);
    std::uniform_real_distribution<double> noise(-0.05, 0.05);
    for (quint32 i = 0; i < frames; ++i) {
        const double s = 0.3 * std::sin(2 * M_PI * 440.0 * i / rate) + noise(random);
        const auto v = quint16(qint16(std::lround(s * 32767)));
        u16(v);
        u16(v);
    }
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

// User + system time of this process, all threads, from /proc/self/stat.
double processCpuSeconds()
{
    std::ifstream in("/proc/self/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The command name may hold spaces; the fields are counted after its ")".
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int i = 3; fields >> field; ++i) {
        if (i == 14)
            utime = std::stoull(field);
        if (i == 15) {
            stime = std::stoull(field);
            break;
        }
    }
    return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

// CPU seconds the process takes while the event loop runs for `span` seconds.
double cpuDuring(double span)
{
    const double before = processCpuSeconds();
    QTimer::singleShot(int(span * 1000), qApp, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
    return processCpuSeconds() - before;
}

void report(const char *name, double value)
{
    std::printf("%s: %.3f\n", name, value);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("VBMP3_OUTPUT", "null"); // real time: the program plays as it would for a person
    QApplication app(argc, argv);
    QApplication::setFont(ui::WindowFont::standard());

    QTemporaryDir dir;
    QFile::link(QDir(QCoreApplication::applicationDirPath()).filePath(common::Engine::libraryFileName()),
                dir.filePath(common::Engine::libraryFileName()));
    constexpr int Rounds = 3;
    constexpr double Span = 15.0; // seconds each way, each round
    const QString tone = dir.filePath(QStringLiteral("tone.wav"));
    if (!writeTone(tone, int(2 * Rounds * Span) + 30)) {
        std::fprintf(stderr, "bench_effects: cannot write the tone\n");
        return 1;
    }

    QuietPrompts prompts;
    QuietShell shell;
    program::ProgramLogic logic(dir.path(), prompts, shell);
    ui::ProgramWindows windows(logic);
    if (logic.startup.run() != player::Startup::Result::Running) {
        std::fprintf(stderr, "bench_effects: start-up ended\n");
        return 1;
    }
    windows.form1.show();
    effects::EffectPanel &fx = logic.effects;
    player::Player &player = logic.player;
    logic.options.setOn(settings::Options::OpenFileFastPlay, false);
    player.state().CurrentTrackPath = tone;
    player.OpenTrack();
    player.transport().playPause();
    if (player.state().EngineState != 1) {
        std::fprintf(stderr, "bench_effects: the tone does not play\n");
        return 1;
    }
    cpuDuring(0.5); // the output reaches the heard frames; the window is painted

    // One frame of each effect, Timer2 stopped so only the measured ticks run.
    fx.stop();
    constexpr int Frames = 2000;
    for (int n = 1; n <= 6; ++n) {
        fx.mViewEffect(n);
        double best = 1e9;
        for (int run = 0; run < 5; ++run) {
            QElapsedTimer t;
            t.start();
            for (int i = 0; i < Frames; ++i)
                fx.tick();
            best = std::min(best, double(t.nsecsElapsed()) / 1e3 / Frames);
        }
        const std::string name = "effect_frame_us_" + std::to_string(n);
        report(name.c_str(), best);
    }

    // The whole program playing: effect 2 at the fastest speed against the
    // effect area idle, in alternating rounds.
    fx.mViewEffect(2);
    fx.mViewEffectSpeed(0);
    double withEffect = 0, idle = 0;
    for (int round = 0; round < Rounds; ++round) {
        fx.start();
        withEffect += cpuDuring(Span);
        fx.stop();
        idle += cpuDuring(Span);
    }
    if (player.state().EngineState != 1)
        std::fprintf(stderr, "bench_effects: the tone stopped playing during the measurement\n");
    const double minutes = Rounds * Span / 60.0;
    std::fprintf(stderr, "bench_effects: %d rounds of %.0f s each way on the %s platform\n", Rounds, Span,
                 qgetenv("QT_QPA_PLATFORM").constData());
    report("effects_cpu_seconds_per_minute_playing_effect2_40ms", withEffect / minutes);
    report("effects_cpu_seconds_per_minute_playing_area_idle", idle / minutes);
    report("effects_cpu_seconds_per_minute_effect_cost", (withEffect - idle) / minutes);
    logic.startup.exitProgram();
    return 0;
}
