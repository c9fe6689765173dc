// Start-up and idle costs, as ratios measured in one run.
//
// Start-up is "until the main window is shown": the program's whole graph as
// app/ builds it (logic and windows), the 21 start-up steps, Form1 shown and
// painted once. It is measured with a 32767-entry AllList.dat against an empty
// one, three ways:
//   startup_32767_vs_empty          a fresh process each time (Qt's own start,
//                                   fonts, engine library), until the child
//                                   reports its first paint of Form1;
//   startup_shown_32767_vs_empty    the same work inside this process, best of
//                                   several (the part that grows with the list);
//   startup_logic_32767_vs_empty    the logic's start-up alone, best of several.
// Hostile data files, a fresh process each, against the empty folder:
//   startup_hostile_alllist_vs_empty, peak_hostile_alllist_vs_empty
//                                   a 200 MB AllList.dat of commas: time to Form1
//                                   shown and the peak resident memory;
//   startup_16mb_ini_vs_empty, peak_16mb_ini_vs_empty
//                                   a 16 MB Setting.ini of distinct junk keys.
// Idle: the share of one core the program takes with its windows up and no
// track, and with a track paused (monitor timer running, real-time null output).
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>

#include "common/Engine.h"
#include "player/Player.h"
#include "player/Startup.h"
#include "program/ProgramLogic.h"
#include "settings/Options.h"
#include "songlist/ListFile.h"
#include "songlist/SongList.h"
#include "ui/ProgramWindows.h"
#include "ui/WindowFont.h"

#include "QuietPrompts.h"
#include "QuietShell.h"
#include "WavHeader.h"

namespace
{

using bench::QuietPrompts;
using bench::QuietShell;

// The program's logic, as app/ builds it.
struct Logic {
    explicit Logic(const QString &d) : program(d, prompts, shell) {}
    QuietPrompts prompts;
    QuietShell shell;
    program::ProgramLogic program;
    settings::Options &options = program.options;
    player::Player &player = program.player;
    player::Startup &startup = program.startup;
};

// Notes Form1's first paint: the moment the user sees the window.
class FirstPaint : public QObject
{
  public:
    bool painted = false;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return false;
    }
};

struct Program {
    explicit Program(const QString &dir) : logic(dir), windows(logic.program) {}
    Logic logic;
    // The six windows and their bindings over the logic, exactly as app/ builds them.
    ui::ProgramWindows windows;
};

// Builds the program, runs its start-up and shows Form1 until it has painted.
// Null when the start-up ended.
std::unique_ptr<Program> startShown(const QString &dir)
{
    auto p = std::make_unique<Program>(dir);
    if (p->logic.startup.run() != player::Startup::Result::Running) {
        std::fprintf(stderr, "start-up ended (%d boxes)\n", p->logic.prompts.shown);
        return nullptr;
    }
    FirstPaint paint;
    p->windows.form1.installEventFilter(&paint);
    p->windows.form1.show();
    QElapsedTimer limit;
    limit.start();
    while (!paint.painted && limit.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    p->windows.form1.removeEventFilter(&paint);
    if (!paint.painted) {
        std::fprintf(stderr, "Form1 was never painted\n");
        return nullptr;
    }
    return p;
}

double seconds(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e9;
}

double shownOnce(const QString &dir)
{
    QElapsedTimer t;
    t.start();
    std::unique_ptr<Program> p = startShown(dir);
    const double s = seconds(t);
    if (!p)
        std::exit(1);
    p->logic.startup.exitProgram();
    return s;
}

double logicOnce(const QString &dir)
{
    QElapsedTimer t;
    t.start();
    auto p = std::make_unique<Logic>(dir);
    const bool running = p->startup.run() == player::Startup::Result::Running;
    const double s = seconds(t);
    if (!running)
        std::exit(1);
    p->startup.exitProgram();
    return s;
}

double best(int runs, const std::function<double()> &work)
{
    double fastest = 1e9;
    for (int i = 0; i < runs; ++i)
        fastest = std::min(fastest, work());
    return fastest;
}

struct ProcessRun {
    double seconds;
    double peakKiB; // the child's peak resident memory when Form1 was shown
};

// A fresh process from its start until it reports Form1 painted.
ProcessRun processRun(const QString &dir)
{
    QElapsedTimer t;
    t.start();
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--show-in"), dir});
    QByteArray out;
    while (!out.contains("shown") || !out.endsWith('\n')) {
        if (!child.waitForReadyRead(60000)) {
            std::fprintf(stderr, "the start-up process failed\n");
            std::exit(1);
        }
        out += child.readAllStandardOutput();
    }
    const double s = seconds(t);
    child.waitForFinished(60000);
    return {s, out.mid(out.indexOf("shown") + 5).trimmed().toDouble()};
}

double processOnce(const QString &dir)
{
    return processRun(dir).seconds;
}

// The resident high-water mark of this process, in KiB.
long peakResidentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return 0;
}

double cpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// The share of one core used while the event loop runs for `span` seconds.
double idleShare(double span)
{
    const double cpu0 = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    // exit(), not quit(): quit() first asks the windows to close, and Form1
    // turns a close request into the program's own exit routine.
    QTimer::singleShot(int(span * 1000), qApp, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
    return (cpuSeconds() - cpu0) / seconds(wall);
}

bool writeSilentWav(const QString &path, int secondsLong)
{
    const quint32 frames = quint32(secondsLong) * 44100;
    const QByteArray h = bench::wavHeader(44100, 2, frames);
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(h) == h.size() && f.resize(h.size() + qint64(frames) * 4);
}

QString makeFolder(QTemporaryDir &dir)
{
    QFile::link(QDir(QCoreApplication::applicationDirPath()).filePath(common::Engine::libraryFileName()),
                dir.filePath(common::Engine::libraryFileName()));
    return dir.path();
}

void report(const char *name, double value)
{
    std::printf("%s: %.3f\n", name, value);
    std::fflush(stdout);
}

void compare(const char *name, const char *what, double empty, double full)
{
    std::fprintf(stderr, "%s: empty %.1f ms, 32767 entries %.1f ms\n", what, empty * 1e3, full * 1e3);
    report(name, full / empty);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("VBMP3_OUTPUT"))
        qputenv("VBMP3_OUTPUT", "null");
    QApplication app(argc, argv);
    QApplication::setFont(ui::WindowFont::standard());
    if (argc == 3 && QByteArray(argv[1]) == "--show-in") {
        std::unique_ptr<Program> p = startShown(QString::fromLocal8Bit(argv[2]));
        if (!p)
            return 1;
        std::printf("shown %ld\n", peakResidentKiB());
        std::fflush(stdout);
        // The process ends here without the exit routine, as a quick quit would.
        std::_Exit(0);
    }

    QTemporaryDir emptyDir, fullDir;
    const QString empty = makeFolder(emptyDir);
    const QString full = makeFolder(fullDir);
    QList<songlist::SongEntry> entries;
    for (int i = 0; i < songlist::SongList::MaxEntries; ++i)
        entries.append({QStringLiteral("Track %1").arg(i, 5, 10, QLatin1Char('0')),
                        QStringLiteral("/home/user/Music/Album %1/Track %2.mp3")
                            .arg(i / 12)
                            .arg(i, 5, 10, QLatin1Char('0'))});
    if (!songlist::ListFile::write(QDir(full).filePath(QStringLiteral("AllList.dat")), entries)) {
        std::fprintf(stderr, "cannot write the list\n");
        return 1;
    }

    processOnce(empty); // warm the caches and the engine library
    const double emptyProcess = best(5, [&] { return processOnce(empty); });
    const double fullProcess = best(5, [&] { return processOnce(full); });
    compare("startup_32767_vs_empty", "start-up process to Form1 shown", emptyProcess, fullProcess);

    {
        // Hostile files: each must still give a running program quickly and
        // with bounded memory.
        QTemporaryDir commasDir, iniDir;
        const QString commas = makeFolder(commasDir);
        const QString ini = makeFolder(iniDir);
        QFile list(QDir(commas).filePath(QStringLiteral("AllList.dat")));
        QFile settings(QDir(ini).filePath(QStringLiteral("Setting.ini")));
        if (!list.open(QIODevice::WriteOnly) || !settings.open(QIODevice::WriteOnly)) {
            std::fprintf(stderr, "cannot write the hostile files\n");
            return 1;
        }
        const QByteArray block(1 << 20, ',');
        for (int i = 0; i < 200; ++i)
            list.write(block);
        list.close();
        settings.write("[LRD Setting]\r\nMainLeft=100\r\n[LRD Option]\r\nCashMode=0\r\n");
        for (int i = 0; settings.size() < 16 * 1024 * 1024; ++i)
            settings.write(QStringLiteral("Junk%1=xxxxxx\r\n").arg(i, 7, 10, QLatin1Char('0')).toLatin1());
        settings.close();
        const ProcessRun base = processRun(empty);
        auto bestRun = [](const QString &dir) {
            ProcessRun fastest{1e9, 0};
            for (int i = 0; i < 3; ++i) {
                const ProcessRun r = processRun(dir);
                fastest = r.seconds < fastest.seconds ? r : fastest;
            }
            return fastest;
        };
        for (const auto &[name, dir] : {std::pair{"hostile_alllist", commas}, std::pair{"16mb_ini", ini}}) {
            const ProcessRun r = bestRun(dir);
            std::fprintf(stderr, "%s: %.0f ms, peak %.0f MiB (empty: %.0f ms, %.0f MiB)\n", name,
                         r.seconds * 1e3, r.peakKiB / 1024, base.seconds * 1e3, base.peakKiB / 1024);
            report(QByteArray("startup_").append(name).append("_vs_empty").constData(),
                   r.seconds / emptyProcess);
            report(QByteArray("peak_").append(name).append("_vs_empty").constData(),
                   r.peakKiB / base.peakKiB);
        }
    }

    shownOnce(empty);
    const double emptyShown = best(7, [&] { return shownOnce(empty); });
    const double fullShown = best(7, [&] { return shownOnce(full); });
    compare("startup_shown_32767_vs_empty", "start-up to Form1 shown, in process", emptyShown, fullShown);

    const double emptyLogic = best(7, [&] { return logicOnce(empty); });
    const double fullLogic = best(7, [&] { return logicOnce(full); });
    compare("startup_logic_32767_vs_empty", "start-up logic alone", emptyLogic, fullLogic);

    {
        std::unique_ptr<Program> p = startShown(empty);
        if (!p)
            return 1;
        report("idle_cpu_share_no_track", idleShare(3.0));
        player::Player &pl = p->logic.player;
        const QString song = QDir(empty).filePath(QStringLiteral("long.wav"));
        writeSilentWav(song, 600);
        p->logic.options.setOn(settings::Options::OpenFileFastPlay, false);
        pl.state().CurrentTrackPath = song;
        pl.OpenTrack();
        pl.transport().playPause(); // plays
        pl.transport().playPause(); // pauses
        if (pl.state().EngineState != 2)
            std::fprintf(stderr, "the track is not paused (state %d)\n", pl.state().EngineState);
        report("idle_cpu_share_paused", idleShare(3.0));
        p->logic.startup.exitProgram();
    }
    return 0;
}
