// The soak: the real program with its windows in a temporary program folder,
// driven through 1 000 cycles of next and previous (each opens and plays a
// track), random seeks, pitch, speed and equalizer changes, with the event
// loop running between them. Prints its figures and fails when the program
// grows by 5 MB or more after the first 100 cycles, shows a box, or counts an
// open other than exactly once in CntFile.dat.
//   soak [CYCLES]   (default 1000); run through scripts/soak
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <map>
#include <random>

#include "common/DataFile.h"
#include "common/Engine.h"
#include "player/PlayCounts.h"
#include "program/ProgramLogic.h"
#include "ui/ProgramWindows.h"

namespace
{

// A box during the soak is a fault: it is counted and answered at once.
struct CountingPrompts : common::Prompts {
    int boxes = 0;
    common::Answer message(const common::MessageBox &box) override
    {
        ++boxes;
        std::fprintf(stderr, "soak: box \"%s\": %s\n", qPrintable(box.title),
                     qPrintable(box.lines.join(' ')));
        return common::Answer::Ok;
    }
    QString openFile(const common::FileDialog &) override { return {}; }
    QStringList openFiles(const common::FileDialog &) override { return {}; }
    QString saveFile(const common::FileDialog &) override { return {}; }
    QString chooseFolder(const QString &, const QString &) override { return {}; }
};

struct NoShell : common::Shell {
    bool openPath(const QString &) override { return false; }
    bool openUrl(const QString &) override { return false; }
    bool startProgram(const QString &, const QStringList &) override { return false; }
};

// Every successful open by path: what CntFile.dat must hold in the end.
std::map<QString, int> opens;

long rssKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

// A 16-bit mono 440 Hz tone as a WAV file.
bool writeTone(const QString &path, int seconds, int rate)
{
    const quint32 frames = quint32(seconds * rate);
    QByteArray b = "RIFF";
    auto u32 = [&](quint32 v) { b.append(reinterpret_cast<const char *>(&v), 4); };
    auto u16 = [&](quint16 v) { b.append(reinterpret_cast<const char *>(&v), 2); };
    u32(36 + frames * 2);
    b += "WAVEfmt ";
    u32(16), u16(1), u16(1), u32(quint32(rate)), u32(quint32(rate) * 2), u16(2), u16(16);
    b += "data";
    u32(frames * 2);
    for (quint32 i = 0; i < frames; ++i)
        u16(quint16(qint16(8000 * std::sin(2 * M_PI * 440 * i / rate))));
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(b) == b.size();
}

void pump(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int cycles = argc > 1 ? std::max(101, atoi(argv[1])) : 1000;
    QTemporaryDir dir;
    const QString bin = QCoreApplication::applicationDirPath();
    QFile::link(bin + QStringLiteral("/libvbmp3.so"), dir.filePath(QStringLiteral("libvbmp3.so")));

    // The songs: tones made here and the shared real files where they are.
    QStringList songs;
    for (int i = 0; i < 3; ++i) {
        const QString path = dir.filePath(QStringLiteral("曲 %1, \"tone\".wav").arg(i));
        if (writeTone(path, 8 + 4 * i, 8000 + 14050 * i))
            songs << path;
    }
    const QString fixtures = bin + QStringLiteral("/../../../shared/fixtures");
    for (const char *name : {"layer1-fl1.mp1", "layer2-fl10.mp2", "mpeg2.rmp"})
        if (QFile::exists(fixtures + QLatin1Char('/') + QLatin1String(name)))
            songs << QDir(fixtures).absoluteFilePath(QLatin1String(name));
    QByteArray list;
    for (const QString &s : songs)
        list += "\"" + QFileInfo(s).completeBaseName().toUtf8() + "\"\r\n\"" + s.toUtf8() + "\"\r\n";
    common::DataFile::writeBytes(dir.filePath(QStringLiteral("AllList.dat")), list);

    CountingPrompts prompts;
    NoShell shell;
    program::ProgramLogic logic(dir.path(), prompts, shell);
    ui::ProgramWindows windows(logic);
    if (logic.startup.run() != player::Startup::Result::Running) {
        std::fprintf(stderr, "soak: the program did not start\n");
        return 1;
    }
    windows.form1.show();
    windows.open(settings::WindowPlaces::Graphic);
    // Track play: a track that ends opens the next one (repeat play would count
    // the same open again, as a play, by design).
    logic.sequencer.mSetTrackPlay();
    // Each track the player opened (and counted): in track play, every open
    // the engine took is one of these.
    const QMetaObject::Connection counting =
        QObject::connect(&logic.player, &player::Player::trackOpened,
                         [&logic] { ++opens[logic.player.state().CurrentTrackPath]; });

    std::mt19937 random(20261223);
    auto pick = [&](int n) { return int(random() % unsigned(n)); };
    player::Transport &transport = logic.player.transport();
    long rssAt100 = 0;
    const long rssAtStart = rssKb();
    QElapsedTimer clock;
    clock.start();
    for (int cycle = 1; cycle <= cycles; ++cycle) {
        if (pick(3) == 0)
            logic.sequencer.previous();
        else
            logic.sequencer.next();
        for (int k = 0; k < 2; ++k)
            transport.seekBarPressed(true, pick(400), 400);
        switch (pick(4)) {
        case 0:
            transport.pitchUp();
            break;
        case 1:
            transport.pitchDown();
            break;
        case 2:
            transport.mEditUndoPitch();
            break;
        default:
            transport.setPlaySpeed(1 + pick(3));
        }
        logic.equalizer.setSliderPosition(pick(10), pick(257) - 128);
        pump(12);
        if (cycle == 100)
            rssAt100 = rssKb();
    }
    transport.stop();
    pump(50);
    const long rssAtEnd = rssKb();
    QObject::disconnect(counting);

    // Every open counted exactly once: CntFile.dat as the next start reads it.
    std::map<QString, int> stored;
    for (const QString &v : common::DataFile::readValues(dir.filePath(QStringLiteral("CntFile.dat")),
                                                         common::DataFile::OtherLines::Whole)) {
        const qsizetype at = v.lastIndexOf(player::PlayCounts::Separator);
        stored[v.left(at)] = v.mid(at + player::PlayCounts::Separator.size()).toInt();
    }
    int totalOpens = 0;
    int mismatches = 0;
    for (const auto &[path, n] : opens) {
        totalOpens += n;
        if (stored[path] != n) {
            ++mismatches;
            std::fprintf(stderr, "soak: %s opened %d times, counted %d\n", qPrintable(path), n, stored[path]);
        }
    }
    const long growthKb = rssAtEnd - rssAt100;
    std::printf("soak: %d cycles in %.1f s, %d songs, %d opens (%zu files), %d count mismatches, %d boxes\n",
                cycles, clock.elapsed() / 1000.0, int(songs.size()), totalOpens, opens.size(), mismatches,
                prompts.boxes);
    std::printf(
        "soak: RSS %ld KB at start, %ld KB after cycle 100, %ld KB at the end: %+ld KB after cycle 100\n",
        rssAtStart, rssAt100, rssAtEnd, growthKb);
    const bool ok = growthKb < 5 * 1024 && mismatches == 0 && prompts.boxes == 0 && totalOpens >= cycles;
    std::printf("soak: %s\n", ok ? "passed" : "FAILED");
    return ok ? 0 : 1;
}
