// Start-up and idle costs of the player's logic, as ratios measured in one run:
// start-up with a 32767-entry AllList.dat against start-up with an empty one,
// both as a whole process (application object, engine, logic, the 21 steps)
// and as the logic alone (best of several), and the
// share of one core the program takes while idle with no track and with a
// track paused (monitor timer running, real-time null output).
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>

#include "common/Engine.h"
#include "common/Prompts.h"
#include "common/Shell.h"
#include "player/Player.h"
#include "player/Sequencer.h"
#include "player/Startup.h"
#include "settings/Options.h"
#include "settings/RecentMenus.h"
#include "settings/Settings.h"
#include "settings/WindowPlaces.h"
#include "songlist/ListFile.h"
#include "songlist/SongList.h"
#include "tags/TagEditorModel.h"

namespace
{

class QuietPrompts : public common::Prompts
{
  public:
    int shown = 0;
    common::Answer message(const common::MessageBox &) override
    {
        ++shown;
        return common::Answer::Ok;
    }
    QString openFile(const common::FileDialog &) override { return {}; }
    QStringList openFiles(const common::FileDialog &) override { return {}; }
    QString saveFile(const common::FileDialog &) override { return {}; }
    QString chooseFolder(const QString &, const QString &) override { return {}; }
};

class QuietShell : public common::Shell
{
  public:
    bool openPath(const QString &) override { return true; }
    bool openUrl(const QString &) override { return true; }
    bool startProgram(const QString &, const QStringList &) override { return true; }
};

// One run of the program's logic, as the program builds it.
struct Program {
    explicit Program(const QString &d) : dir(d) {}
    QString dir;
    common::Engine engine;
    QuietPrompts prompts;
    QuietShell shell;
    settings::Options options;
    settings::WindowPlaces places;
    settings::RecentMenus recent;
    settings::Settings settings{dir, options, places, recent};
    songlist::SongList songs{dir, prompts, shell, &engine};
    tags::TagEditorModel tagEditor{dir};
    player::Player player{dir, engine, prompts, options, tagEditor};
    player::Sequencer sequencer{player, songs};
    player::Startup startup{{engine, prompts, settings, songs, tagEditor, player}};
};

QString makeFolder(QTemporaryDir &dir)
{
    QFile::link(QDir(QCoreApplication::applicationDirPath()).filePath(common::Engine::libraryFileName()),
                dir.filePath(common::Engine::libraryFileName()));
    return dir.path();
}

double startOnce(const QString &dir)
{
    QElapsedTimer t;
    t.start();
    auto p = std::make_unique<Program>(dir);
    const bool running = p->startup.run() == player::Startup::Result::Running;
    const double seconds = double(t.nsecsElapsed()) / 1e9;
    if (!running) {
        std::fprintf(stderr, "start-up ended (%d boxes)\n", p->prompts.shown);
        std::exit(1);
    }
    p->startup.exitProgram();
    return seconds;
}

double best(int runs, const std::function<double()> &work)
{
    double fastest = 1e9;
    for (int i = 0; i < runs; ++i)
        fastest = std::min(fastest, work());
    return fastest;
}

double cpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// The share of one core used while the event loop runs for `seconds`.
double idleShare(double seconds)
{
    const double cpu0 = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    QTimer::singleShot(int(seconds * 1000), qApp, &QCoreApplication::quit);
    QCoreApplication::exec();
    return (cpuSeconds() - cpu0) / (double(wall.nsecsElapsed()) / 1e9);
}

bool writeSilentWav(const QString &path, int seconds)
{
    const quint32 rate = 44100, bytes = quint32(seconds) * rate * 4;
    QByteArray h("RIFF");
    auto u32 = [&](quint32 v) {
        for (int i = 0; i < 4; ++i)
            h.append(char((v >> (8 * i)) & 0xff));
    };
    auto u16 = [&](quint16 v) {
        h.append(char(v & 0xff));
        h.append(char(v >> 8));
    };
    u32(36 + bytes);
    h += "WAVEfmt ";
    u32(16);
    u16(1);
    u16(2);
    u32(rate);
    u32(rate * 4);
    u16(4);
    u16(16);
    h += "data";
    u32(bytes);
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(h) == h.size() && f.resize(h.size() + qint64(bytes));
}

// A whole process start: the child builds the application object and the
// program's logic, runs the start-up and ends.
double startProcess(const QString &dir)
{
    QElapsedTimer t;
    t.start();
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--start-in"), dir});
    if (!child.waitForFinished(60000) || child.exitCode() != 0) {
        std::fprintf(stderr, "the start-up process failed\n");
        std::exit(1);
    }
    return double(t.nsecsElapsed()) / 1e9;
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
    if (qEnvironmentVariableIsEmpty("VBMP3_OUTPUT"))
        qputenv("VBMP3_OUTPUT", "null");
    QGuiApplication app(argc, argv);
    if (argc == 3 && QByteArray(argv[1]) == "--start-in") {
        Program p(QString::fromLocal8Bit(argv[2]));
        return p.startup.run() == player::Startup::Result::Running ? 0 : 1;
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

    startOnce(empty); // warm the caches and the engine library
    const double emptyStart = best(7, [&] { return startOnce(empty); });
    const double fullStart = best(7, [&] { return startOnce(full); });
    std::fprintf(stderr, "start-up: empty %.1f ms, 32767 entries %.1f ms\n", emptyStart * 1e3,
                 fullStart * 1e3);
    report("startup_logic_32767_vs_empty", fullStart / emptyStart);
    startProcess(empty);
    const double emptyProcess = best(5, [&] { return startProcess(empty); });
    const double fullProcess = best(5, [&] { return startProcess(full); });
    std::fprintf(stderr, "start-up process: empty %.1f ms, 32767 entries %.1f ms\n", emptyProcess * 1e3,
                 fullProcess * 1e3);
    report("startup_32767_vs_empty", fullProcess / emptyProcess);

    {
        Program p(empty);
        p.startup.run();
        report("idle_cpu_share_no_track", idleShare(3.0));
        const QString song = QDir(empty).filePath(QStringLiteral("long.wav"));
        writeSilentWav(song, 600);
        p.options.setOn(settings::Options::OpenFileFastPlay, false);
        p.player.state().CurrentTrackPath = song;
        p.player.OpenTrack();
        p.player.transport().playPause(); // plays
        p.player.transport().playPause(); // pauses
        if (p.player.state().EngineState != 2)
            std::fprintf(stderr, "the track is not paused (state %d)\n", p.player.state().EngineState);
        report("idle_cpu_share_paused", idleShare(3.0));
        p.startup.exitProgram();
    }
    return 0;
}
