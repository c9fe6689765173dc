// What a minute of real-time playback costs in CPU, against peers measured in
// the same run. All players run at the same time over the same stretch of the
// same 60-second 192 kbit/s MP3, so a busy neighbour hurts every side alike;
// CPU is the user+system time of each player's process tree read from /proc
// (each thread's schedstat, to the nanosecond; never wall-clock), taken
// between two samples after a warm-up, scaled to a minute. Printed as "name: value"; the *_vs_* ratios are
// costs (lower is better):
//   playback_cpu_engine_vs_bare_decode        vbmp3-play on the paced null
//                                             output against a bare libmpg123
//                                             decode of the same minute (goal
//                                             <= 2.5); Audacious headless with
//                                             SDL's dummy driver beside it;
//   playback_cpu_window_effect1_vs_audacious  the whole program under its own
//                                             Xvfb playing the file with effect
//                                             1 at its default speed, against
//                                             Audacious with its window and its
//                                             spectrum display under another
//                                             Xvfb (goal <= 1.0); effect 2 at
//                                             "1 - 超高速" beside it.
//   playback_cpu_window_effect1_ratio2_vs_ratio1
//                                             the same program at a device
//                                             pixel ratio of 2 (QT_SCALE_FACTOR)
//                                             on an Xvfb twice as large, against
//                                             ratio 1 (goal <= 1.2);
//   playback_cpu_window_effect1_wayland_vs_x11
//                                             the program under its own weston
//                                             (headless backend, pixman
//                                             renderer) on Qt's Wayland platform,
//                                             against the X11 line (goal <= 1.2),
//                                             and _vs_audacious_wayland against
//                                             Audacious with its Qt window
//                                             (audacious -Q) on a weston of its
//                                             own (goal <= 1.0);
//   playback_cpu_window_effect1_wayland_ratio2_vs_ratio1
//                                             the Wayland line on a weston whose
//                                             output has a scale of 2 (so a
//                                             device pixel ratio of 2), against
//                                             the Wayland line (goal <= 1.2).
// Each window's resident memory at the end of the measured stretch is printed
// too (*_rss_mb, the median round), with playback_rss_window_effect1_wayland_vs_x11
// (goal <= 1.2).
// Each display server's own CPU is printed too (*_xserver), not counted in the
// ratios: the compositor's software rendering stands for a GPU's work.
// Audacious is the Debian package `audacious`, which scripts/bench installs
// for itself; its settings live in a private temporary folder. Without it the
// peer lines are left out and said so.
//
// LIRANDEL_BENCH_SECONDS (default 45) is the measured stretch of each round,
// LIRANDEL_BENCH_ROUNDS (default 3) the rounds; the median round is printed.
// LIRANDEL_BENCH_BASELINE names the bin folder of another build whose
// vbmp3-play and lirandel run beside these (lines "baseline_*"), so a change
// is measured before and after in one run.
// LIRANDEL_BENCH_ENGINE_ONLY=1 runs only the engine lines (vbmp3-play, its
// baseline and the bare decode): no program windows, no X servers, no
// Audacious, for measuring a change to the engine alone.
// `bench_playback_cpu --write-mp3 PATH` writes the material alone.
#include <mpg123.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

#include "MusicFile.h"

namespace
{

constexpr double WarmUpSeconds = 4.0;

int envInt(const char *name, int fallback)
{
    const QByteArray v = qgetenv(name);
    bool ok = false;
    const int n = v.toInt(&ok);
    return ok && n > 0 ? n : fallback;
}

// /proc/PID/stat: parent pid and the user and system ticks of the children
// the process has waited for.
struct Stat {
    int ppid = 0;
    long long childTicks = 0;
};

bool readStat(int pid, Stat *out)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = f.readAll();
    const int close = line.lastIndexOf(')'); // the command name may hold spaces
    if (close < 0)
        return false;
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');
    // After the name: state(3) ppid(4) ... utime(14) stime(15) cutime(16) cstime(17).
    if (fields.size() < 15)
        return false;
    out->ppid = fields[1].toInt();
    out->childTicks = fields[13].toLongLong() + fields[14].toLongLong();
    return true;
}

// The user+system time of a task in nanoseconds: the first field of its
// schedstat (the tick counts of stat are 10 ms coarse).
long long taskNanoseconds(const QString &taskDir)
{
    QFile f(taskDir + QStringLiteral("/schedstat"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    return f.readAll().split(' ').value(0).toLongLong();
}

// CPU seconds of root and all its live descendants: every live thread's own
// time, and what their waited-for children used.
double treeSeconds(int root)
{
    std::map<int, Stat> all;
    for (const QString &name : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool ok = false;
        const int pid = name.toInt(&ok);
        Stat s;
        if (ok && readStat(pid, &s))
            all[pid] = s;
    }
    const double tick = static_cast<double>(sysconf(_SC_CLK_TCK));
    double seconds = 0;
    for (const auto &[pid, s] : all) {
        for (int p = pid; p > 1;) {
            if (p == root) {
                const QString dir = QStringLiteral("/proc/%1/task").arg(pid);
                for (const QString &task : QDir(dir).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
                    seconds += static_cast<double>(taskNanoseconds(dir + QLatin1Char('/') + task)) / 1e9;
                seconds += static_cast<double>(s.childTicks) / tick;
                break;
            }
            const auto it = all.find(p);
            if (it == all.end())
                break;
            p = it->second.ppid;
        }
    }
    return seconds;
}

// The resident memory of the process (VmRSS), in MB.
double rssMb(int pid)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

// The bare decode: libmpg123 to 32-bit float, as fast as it goes. Run in a
// child of its own, away from the players; prints the frames and its CPU.
int bareDecode(const char *file)
{
    // The decoding alone: not this program's own start.
    const long long start = taskNanoseconds(QStringLiteral("/proc/thread-self"));
    mpg123_init();
    mpg123_handle *mh = mpg123_new(nullptr, nullptr);
    mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS, 0);
    mpg123_format_none(mh);
    mpg123_format(mh, 44100, MPG123_STEREO, MPG123_ENC_FLOAT_32);
    if (mpg123_open(mh, file) != MPG123_OK)
        return 1;
    std::vector<unsigned char> buf(1024 * 2 * sizeof(float));
    size_t done = 0;
    long long frames = 0;
    int r;
    do {
        r = mpg123_read(mh, buf.data(), buf.size(), &done);
        frames += static_cast<long long>(done / 8);
    } while (r == MPG123_OK || r == MPG123_NEW_FORMAT);
    mpg123_close(mh);
    mpg123_delete(mh);
    const long long used = taskNanoseconds(QStringLiteral("/proc/thread-self")) - start;
    std::printf("%lld %.4f\n", frames, static_cast<double>(used) / 1e9);
    return frames > 0 ? 0 : 1;
}

double bareDecodeSecondsPerMinute(const QString &self, const QString &mp3)
{
    double best = 1e9;
    for (int i = 0; i < 5; ++i) {
        QProcess p;
        p.start(self, {QStringLiteral("--bare-decode"), mp3});
        p.waitForFinished(60000);
        const QList<QByteArray> out = p.readAllStandardOutput().trimmed().split(' ');
        if (out.size() == 2 && out[0].toLongLong() > 0)
            best = std::min(best, out[1].toDouble() * 60.0 * 44100.0 / out[0].toDouble());
    }
    return best;
}

// A player under measurement, with an X server of its own when it has a window.
struct Player {
    QString name;
    QString program;
    QStringList args;
    QString workDir;
    QProcessEnvironment env;
    bool needsDisplay = false;
    bool wayland = false; // weston instead of Xvfb
    QString screen = QStringLiteral("1024x768x24");
    int outputScale = 1;                    // weston's
    std::unique_ptr<QTemporaryDir> runtime; // weston's XDG_RUNTIME_DIR
    std::unique_ptr<QProcess> xserver;
    std::unique_ptr<QProcess> process;
    double start = 0, startX = 0;
    std::vector<double> perMinute, xPerMinute, rssMb;
};

Player makePlayer(const QString &name, const QString &program, const QStringList &args,
                  const QString &workDir, const QProcessEnvironment &env, bool needsDisplay)
{
    Player pl;
    pl.name = name;
    pl.program = program;
    pl.args = args;
    pl.workDir = workDir;
    pl.env = env;
    pl.needsDisplay = needsDisplay;
    return pl;
}

int freeDisplay()
{
    for (int n = 150;; ++n)
        if (!QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)) &&
            !QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
            return n;
}

// A headless weston of the player's own, its socket in a private runtime folder.
bool startWeston(Player &pl, QProcessEnvironment &env)
{
    pl.runtime = std::make_unique<QTemporaryDir>();
    if (!pl.runtime->isValid())
        return false;
    QFile::setPermissions(pl.runtime->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QStringList size = pl.screen.split(QLatin1Char('x'));
    pl.xserver = std::make_unique<QProcess>();
    QProcessEnvironment serverEnv = pl.env;
    serverEnv.insert(QStringLiteral("XDG_RUNTIME_DIR"), pl.runtime->path());
    pl.xserver->setProcessEnvironment(serverEnv);
    pl.xserver->setStandardOutputFile(QProcess::nullDevice());
    pl.xserver->setStandardErrorFile(QProcess::nullDevice());
    pl.xserver->start(QStringLiteral("weston"),
                      {QStringLiteral("--backend=headless-backend.so"), QStringLiteral("--socket=bench"),
                       QStringLiteral("--width=") + size.value(0),
                       QStringLiteral("--height=") + size.value(1),
                       QStringLiteral("--scale=%1").arg(pl.outputScale), QStringLiteral("--use-pixman"),
                       QStringLiteral("--idle-time=0"), QStringLiteral("--no-config")});
    const QString socket = pl.runtime->filePath(QStringLiteral("bench"));
    for (int i = 0; i < 100 && !QFile::exists(socket); ++i)
        QThread::msleep(50);
    if (!QFile::exists(socket))
        return false;
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), pl.runtime->path());
    env.insert(QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("bench"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
    env.remove(QStringLiteral("DISPLAY"));
    return true;
}

bool startPlayer(Player &pl)
{
    QProcessEnvironment env = pl.env;
    if (pl.needsDisplay && pl.wayland) {
        if (!startWeston(pl, env))
            return false;
    } else if (pl.needsDisplay) {
        const int display = freeDisplay();
        pl.xserver = std::make_unique<QProcess>();
        pl.xserver->setStandardOutputFile(QProcess::nullDevice());
        pl.xserver->setStandardErrorFile(QProcess::nullDevice());
        pl.xserver->start(QStringLiteral("Xvfb"),
                          {QStringLiteral(":%1").arg(display), QStringLiteral("-screen"), QStringLiteral("0"),
                           pl.screen, QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(display);
        for (int i = 0; i < 100 && !QFile::exists(socket); ++i)
            QThread::msleep(50);
        if (!QFile::exists(socket))
            return false;
        env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":%1").arg(display));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    }
    pl.process = std::make_unique<QProcess>();
    pl.process->setProcessEnvironment(env);
    pl.process->setWorkingDirectory(pl.workDir);
    pl.process->setStandardOutputFile(QProcess::nullDevice());
    pl.process->setStandardErrorFile(QProcess::nullDevice());
    pl.process->start(pl.program, pl.args);
    return pl.process->waitForStarted(10000);
}

void stopPlayer(Player &pl)
{
    for (QProcess *p : {pl.process.get(), pl.xserver.get()}) {
        if (!p)
            continue;
        p->terminate();
        if (!p->waitForFinished(3000)) {
            p->kill();
            p->waitForFinished(3000);
        }
    }
    pl.process.reset();
    pl.xserver.reset();
    pl.runtime.reset();
}

double median(std::vector<double> v)
{
    if (v.empty())
        return -1;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Audacious's first start writes its plugin list; the output is then set to
// SDL (whose dummy driver takes the sound in real time) and the others off.
bool prepareAudacious(const QString &home, const QProcessEnvironment &env)
{
    QProcess first;
    first.setProcessEnvironment(env);
    first.setStandardOutputFile(QProcess::nullDevice());
    first.setStandardErrorFile(QProcess::nullDevice());
    first.start(QStringLiteral("audacious"), {QStringLiteral("-H")});
    const QString registry = home + QStringLiteral("/config/audacious/plugin-registry");
    for (int i = 0; i < 100 && !QFile::exists(registry); ++i)
        QThread::msleep(50);
    QThread::msleep(500);
    first.terminate();
    if (!first.waitForFinished(3000)) {
        first.kill();
        first.waitForFinished(3000);
    }
    QFile f(registry);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    QList<QByteArray> lines = f.readAll().split('\n');
    f.close();
    QByteArray path;
    for (QByteArray &line : lines) {
        if (line.contains(" /") && line.contains(".so"))
            path = line;
        else if (line.startsWith("enabled ") && path.contains("/Output/"))
            line = path.contains("sdlout") ? "enabled 1" : "enabled 0";
    }
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    f.write(lines.join('\n'));
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && QByteArray(argv[1]) == "--bare-decode")
        return bareDecode(argv[2]);
    // The material alone, for measuring by hand (perf, callgrind).
    if (argc == 3 && QByteArray(argv[1]) == "--write-mp3")
        return bench::writeMusicMp3(argv[2], 60.0) ? 0 : 1;
    QCoreApplication app(argc, argv);
    const QString binDir = QCoreApplication::applicationDirPath();
    const QString self = QCoreApplication::applicationFilePath();
    const int seconds = std::min(envInt("LIRANDEL_BENCH_SECONDS", 45), 50);
    const int rounds = envInt("LIRANDEL_BENCH_ROUNDS", 3);
    const bool engineOnly = qEnvironmentVariable("LIRANDEL_BENCH_ENGINE_ONLY") == QLatin1String("1");

    QTemporaryDir dir;
    const QString mp3 = dir.filePath(QStringLiteral("music.mp3"));
    if (!bench::writeMusicMp3(mp3.toStdString(), 60.0)) {
        std::fprintf(stderr, "bench_playback_cpu: cannot make the test file\n");
        return 1;
    }
    const QProcessEnvironment base = QProcessEnvironment::systemEnvironment();
    std::vector<Player> players;
    const bool haveWeston = !QStandardPaths::findExecutable(QStringLiteral("weston")).isEmpty();
    if (!engineOnly && !haveWeston)
        std::printf("playback_cpu_wayland: weston is not installed; the Wayland lines are left out\n");

    // This build's programs, and those of an earlier build given by
    // LIRANDEL_BENCH_BASELINE (its bin folder) beside them, as "baseline_*".
    const auto addPrograms = [&](const QString &bin, const QString &prefix) {
        players.push_back(makePlayer(prefix + QStringLiteral("engine"), bin + QStringLiteral("/vbmp3-play"),
                                     {mp3, QStringLiteral("--out"), QStringLiteral("null")}, dir.path(), base,
                                     false));
        if (engineOnly)
            return;
        // The whole program, each variant in a program folder of its own.
        // Effect 1 also at a device pixel ratio of 2 (an X screen twice as
        // large), and on Wayland.
        enum class Shown { X11, X11Ratio2, Wayland, WaylandRatio2 };
        const struct {
            const char *name;
            int effect, speedIndex;
            Shown shown;
        } windows[] = {{"window_effect1", 1, 2, Shown::X11},
                       {"window_effect1_ratio2", 1, 2, Shown::X11Ratio2},
                       {"window_effect1_wayland", 1, 2, Shown::Wayland},
                       {"window_effect1_wayland_ratio2", 1, 2, Shown::WaylandRatio2},
                       {"window_effect2_fastest", 2, 0, Shown::X11}};
        for (const auto &w : windows) {
            const bool wayland = w.shown == Shown::Wayland || w.shown == Shown::WaylandRatio2;
            if (wayland && !haveWeston)
                continue;
            const QString name = prefix + QString::fromLatin1(w.name);
            const QString prog = dir.filePath(name);
            QDir().mkpath(prog);
            QFile::copy(bin + QStringLiteral("/lirandel"), prog + QStringLiteral("/lirandel"));
            QFile::copy(bin + QStringLiteral("/libvbmp3.so"), prog + QStringLiteral("/libvbmp3.so"));
            QFile ini(prog + QStringLiteral("/Setting.ini"));
            if (ini.open(QIODevice::WriteOnly))
                ini.write(QStringLiteral("[LRD Option]\r\nEqualizerType=%1\r\nESN=%2\r\n")
                              .arg(w.effect)
                              .arg(w.speedIndex)
                              .toLatin1());
            QProcessEnvironment env = base;
            env.insert(QStringLiteral("VBMP3_OUTPUT"), QStringLiteral("null"));
            if (w.shown == Shown::X11Ratio2)
                env.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2"));
            players.push_back(makePlayer(name, prog + QStringLiteral("/lirandel"), {mp3}, prog, env, true));
            if (w.shown == Shown::X11Ratio2)
                players.back().screen = QStringLiteral("2048x1536x24");
            // weston's headless output is its size in pixels times its scale.
            if (w.shown == Shown::WaylandRatio2)
                players.back().outputScale = 2;
            players.back().wayland = wayland;
        }
    };
    addPrograms(binDir, QString());
    const QString baseline = qEnvironmentVariable("LIRANDEL_BENCH_BASELINE");
    if (!baseline.isEmpty())
        addPrograms(baseline, QStringLiteral("baseline_"));

    const bool haveAudacious = !QStandardPaths::findExecutable(QStringLiteral("audacious")).isEmpty();
    if (engineOnly) {
        // The engine lines alone: no peers.
    } else if (haveAudacious) {
        const QString home = dir.filePath(QStringLiteral("audacious-home"));
        QDir().mkpath(home + QStringLiteral("/config"));
        QProcessEnvironment env = base;
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
        env.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("dummy"));
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        if (prepareAudacious(home, env)) {
            players.push_back(makePlayer(QStringLiteral("audacious_headless"), QStringLiteral("audacious"),
                                         {QStringLiteral("-H"), mp3}, home, env, false));
            players.push_back(makePlayer(QStringLiteral("audacious_window"), QStringLiteral("audacious"),
                                         {mp3}, home, env, true));
            if (haveWeston) {
                players.push_back(makePlayer(QStringLiteral("audacious_window_wayland"),
                                             QStringLiteral("audacious"), {QStringLiteral("-Q"), mp3}, home,
                                             env, true));
                players.back().wayland = true;
            }
        } else {
            std::printf("playback_cpu_audacious: cannot be set up\n");
        }
    } else {
        std::printf("playback_cpu_audacious: not installed (scripts/bench installs it)\n");
    }

    for (int round = 0; round < rounds; ++round) {
        for (Player &pl : players)
            if (!startPlayer(pl))
                std::fprintf(stderr, "bench_playback_cpu: %s did not start\n", qPrintable(pl.name));
        QThread::msleep(static_cast<unsigned long>(WarmUpSeconds * 1000));
        for (Player &pl : players) {
            pl.start = pl.process ? treeSeconds(static_cast<int>(pl.process->processId())) : 0;
            pl.startX = pl.xserver ? treeSeconds(static_cast<int>(pl.xserver->processId())) : 0;
        }
        QThread::msleep(static_cast<unsigned long>(seconds) * 1000);
        for (Player &pl : players) {
            if (pl.process && pl.process->state() == QProcess::Running)
                pl.perMinute.push_back((treeSeconds(static_cast<int>(pl.process->processId())) - pl.start) *
                                       60.0 / seconds);
            if (pl.process && pl.process->state() == QProcess::Running && pl.needsDisplay)
                pl.rssMb.push_back(rssMb(static_cast<int>(pl.process->processId())));
            if (pl.xserver)
                pl.xPerMinute.push_back((treeSeconds(static_cast<int>(pl.xserver->processId())) - pl.startX) *
                                        60.0 / seconds);
        }
        for (Player &pl : players)
            stopPlayer(pl);
    }

    const double bare = bareDecodeSecondsPerMinute(self, mp3);
    std::map<QString, double> cost, rss;
    std::printf("playback_cpu_bare_decode_seconds_per_minute: %.3f\n", bare);
    for (const Player &pl : players) {
        cost[pl.name] = median(pl.perMinute);
        std::printf("playback_cpu_%s_seconds_per_minute: %.3f\n", qPrintable(pl.name), cost[pl.name]);
        if (!pl.xPerMinute.empty())
            std::printf("playback_cpu_%s_xserver_seconds_per_minute: %.3f\n", qPrintable(pl.name),
                        median(pl.xPerMinute));
        if (!pl.rssMb.empty()) {
            rss[pl.name] = median(pl.rssMb);
            std::printf("playback_%s_rss_mb: %.1f\n", qPrintable(pl.name), rss[pl.name]);
        }
    }
    std::printf("playback_cpu_engine_vs_bare_decode: %.2f\n", cost["engine"] / bare);
    if (!baseline.isEmpty())
        std::printf("playback_cpu_baseline_engine_vs_bare_decode: %.2f\n",
                    cost[QStringLiteral("baseline_engine")] / bare);
    const auto ratio = [&](const char *line, const char *a, const char *b) {
        if (cost.count(QString::fromLatin1(a)) && cost.count(QString::fromLatin1(b)) &&
            cost[QString::fromLatin1(b)] > 0)
            std::printf("playback_cpu_%s: %.2f\n", line,
                        cost[QString::fromLatin1(a)] / cost[QString::fromLatin1(b)]);
    };
    ratio("window_effect1_ratio2_vs_ratio1", "window_effect1_ratio2", "window_effect1");
    ratio("window_effect1_wayland_vs_x11", "window_effect1_wayland", "window_effect1");
    ratio("window_effect1_wayland_vs_audacious_wayland", "window_effect1_wayland",
          "audacious_window_wayland");
    ratio("window_effect1_wayland_ratio2_vs_ratio1", "window_effect1_wayland_ratio2",
          "window_effect1_wayland");
    if (rss.count(QStringLiteral("window_effect1_wayland")) && rss[QStringLiteral("window_effect1")] > 0)
        std::printf("playback_rss_window_effect1_wayland_vs_x11: %.2f\n",
                    rss[QStringLiteral("window_effect1_wayland")] / rss[QStringLiteral("window_effect1")]);
    ratio("baseline_window_effect1_wayland_vs_x11", "baseline_window_effect1_wayland",
          "baseline_window_effect1");
    ratio("baseline_window_effect1_wayland_ratio2_vs_ratio1", "baseline_window_effect1_wayland_ratio2",
          "baseline_window_effect1_wayland");
    ratio("baseline_window_effect1_ratio2_vs_ratio1", "baseline_window_effect1_ratio2",
          "baseline_window_effect1");
    if (cost.count(QStringLiteral("audacious_headless"))) {
        const double headless = cost[QStringLiteral("audacious_headless")];
        const double window = cost[QStringLiteral("audacious_window")];
        std::printf("playback_cpu_audacious_headless_vs_bare_decode: %.2f\n", headless / bare);
        std::printf("playback_cpu_engine_vs_audacious_headless: %.2f\n", cost["engine"] / headless);
        std::printf("playback_cpu_window_effect1_vs_audacious: %.2f\n",
                    cost[QStringLiteral("window_effect1")] / window);
        std::printf("playback_cpu_window_effect2_fastest_vs_audacious: %.2f\n",
                    cost[QStringLiteral("window_effect2_fastest")] / window);
        if (!baseline.isEmpty()) {
            std::printf("playback_cpu_baseline_window_effect1_vs_audacious: %.2f\n",
                        cost[QStringLiteral("baseline_window_effect1")] / window);
            std::printf("playback_cpu_baseline_window_effect2_fastest_vs_audacious: %.2f\n",
                        cost[QStringLiteral("baseline_window_effect2_fastest")] / window);
        }
    }
    return 0;
}
