/*
 * Measures the loudness of songs on a worker thread and, if the user agrees, writes the results
 * into them as ReplayGain tags on a second one. scan() starts measureAll(), which posts its
 * results to measuredAll() on the object's own thread; that keeps them for play, asks the question
 * and may start writeAll(), which reports back to wroteAll(). busy stays set along the whole
 * chain, so one scan runs at a time, and each stage joins the finished worker before another
 * starts. stop() only raises a flag that the workers look at between steps. Progress crosses the
 * threads under a lock.
 */
#include "SongLoudnessScan.h"

#include <QFileInfo>
#include <QMetaObject>

#include <cmath>
#include <map>
#ifdef __linux__
#include <sys/resource.h>
#include <unistd.h>
#endif

#include "common/Engine.h"
#include "common/Prompts.h"
#include "player/MeasuredLoudness.h"
#include "songlist/SongList.h"

namespace player
{

namespace
{

// Gain is this level minus the measured one: a song at -10.5 gets -7.5 dB, one at -23 gets +5 dB.
constexpr double kReferenceLufs = -18.0;

// The scan's worker takes little time from playback and the windows.
void idlePriority()
{
#ifdef __linux__
    // The lowest share of the processor, yet never starved: on a busy
    // machine the work goes on, slowly.
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 19);
#endif
}

// Handed to the engine as the callback's context pointer. It lives on measureOne's stack, so it is
// valid only during that one measureLoudness call.
struct SongProgress {
    SongLoudnessScan *scan;
    int done, total;
    QString song;
    void (*report)(SongLoudnessScan *, int, int, int, const QString &);
};

} // namespace

SongLoudnessScan::SongLoudnessScan(common::Engine &engine, common::Prompts &prompts,
                                   songlist::SongList &songs, MeasuredLoudness &measuredTable,
                                   QObject *parent)
    : QObject(parent), eng(engine), ask(prompts), list(songs), table(measuredTable)
{
}

// The flag goes up before the join, so the wait is for the step in hand and not for the whole
// list. Destroying a std::thread that is still joinable would end the program.
SongLoudnessScan::~SongLoudnessScan()
{
    stopping = true;
    joinWorker();
}

// Does nothing when no worker was started or it is already joined. Call it from the object's
// thread, never from the worker, which would wait for itself.
void SongLoudnessScan::joinWorker()
{
    if (worker.joinable())
        worker.join();
}

// A selected song is measured alone; without a selection the whole list is.
bool SongLoudnessScan::mListLoudnessScan()
{
    QStringList paths;
    const int selected = list.selectedIndex();
    if (selected >= 0 && selected < list.count())
        paths.append(list.entries()[selected].path);
    else
        for (const songlist::SongEntry &e : list.entries())
            paths.append(e.path);
    return scan(paths);
}

// A refusal returns false before anything is changed, so a running scan keeps its progress and
// results.
bool SongLoudnessScan::scan(const QStringList &paths)
{
    if (busy || paths.isEmpty() || !eng.isLoaded())
        return false;
    joinWorker();
    busy = true;
    stopping = false;
    measured.clear();
    writtenCount = 0;
    report(Phase::Measuring, 0, int(paths.size()), 0, paths.first());
    // The worker gets its own copy of the paths, so the Song List may change while it runs.
    worker = std::thread([this, paths] { measureAll(paths); });
    emit started();
    return true;
}

// Returns at once; finished() still arrives later through measuredAll() or wroteAll().
void SongLoudnessScan::stop()
{
    stopping = true;
}

SongLoudnessScan::Progress SongLoudnessScan::progress() const
{
    std::lock_guard<std::mutex> guard(progressLock);
    return now;
}

// Called from both threads. The inner block releases the lock before the notice is queued, and
// signals are emitted on the object's thread only.
void SongLoudnessScan::report(Phase phase, int done, int total, int permille, const QString &song)
{
    {
        std::lock_guard<std::mutex> guard(progressLock);
        now = Progress{phase, done, total, permille, song};
    }
    // One notice in flight at a time: the window reads the newest state.
    if (!reportQueued.exchange(true))
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Lowered before the signal: a report arriving while its slots run then queues
                // another notice, where lowering it afterwards could lose the last state.
                reportQueued = false;
                emit progressChanged();
            },
            Qt::QueuedConnection);
}

// Runs on the worker, inside measureLoudness; the 0 returned once stopping is set is how a stop
// reaches a song half measured.
int SongLoudnessScan::onProgress(void *context, int permille)
{
    const auto *p = static_cast<const SongProgress *>(context);
    p->report(p->scan, p->done, p->total, permille, p->song);
    return p->scan->stopping ? 0 : 1;
}

// Worker thread.
void SongLoudnessScan::measureAll(QStringList paths)
{
    idlePriority();
    // The songs of one album: the same album name in the same folder, in the
    // order the list has them.
    std::map<QString, QList<int>> albums;
    // The map sorts by key, so this list keeps the albums in the order they first appear.
    QList<QString> order;
    QList<int> singles;
    for (int i = 0; i < paths.size() && !stopping; ++i) {
        QString album;
        if (const std::optional<TagInfo> tag = eng.getFileTagInfoEX(paths[i]))
            album = common::Engine::text(tag->Album, sizeof tag->Album).trimmed();
        if (album.isEmpty()) {
            singles.append(i);
            continue;
        }
        // The null character keeps folder and album apart: without it, folder /a with album bc and
        // folder /ab with album c would give the same key.
        const QString key = QFileInfo(paths[i]).absolutePath() + QChar(0) + album;
        if (!albums.count(key))
            order.append(key);
        albums[key].append(i);
    }
    // Sized once and filled by position in paths, whatever the measuring order. An entry never
    // reached keeps an empty path, which is how measuredAll() knows to skip it.
    QList<Result> results(paths.size());
    int done = 0;
    const int total = int(paths.size());
    const auto measureOne = [&](int i, int set) {
        Result &r = results[i];
        // Set before the checks below, so a file that cannot be stamped still counts as failed and
        // not as unreached.
        r.path = paths[i];
        // Taken before measuring, so a change to the file during the measurement shows up when the
        // stamps are compared later.
        const std::optional<FileStamp> stamp = FileStamp::of(paths[i]);
        if (!stamp || stopping)
            return;
        r.stamp = *stamp;
        SongProgress p{this, done, total, paths[i],
                       [](SongLoudnessScan *s, int d, int t, int pm, const QString &song) {
                           s->report(Phase::Measuring, d, t, pm, song);
                       }};
        if (const std::optional<common::Engine::Loudness> m =
                eng.measureLoudness(set, paths[i], onProgress, &p)) {
            // The engine gives whole numbers: -1234 becomes -12.34 LUFS, and a peak of 98765
            // becomes 0.98765.
            r.lufs = m->loudness / 100.0;
            r.peak = m->truePeak / 100000.0;
        }
    };
    for (const QString &key : order) {
        // A set is begun only for two songs or more. If that fails, the songs are still measured
        // one by one with set 0 and get no album values.
        const std::optional<int> begun = albums[key].size() > 1 ? eng.loudnessBegin() : std::nullopt;
        const bool grouped = begun.has_value();
        const int set = begun.value_or(0);
        for (int i : albums[key]) {
            // Leaves only the inner loop, so a set already begun still reaches loudnessEnd below.
            if (stopping)
                break;
            measureOne(i, grouped ? set : 0);
            report(Phase::Measuring, ++done, total, 0, paths[i]);
        }
        // After a stop the set holds only part of the album, so no total is taken.
        const std::optional<common::Engine::Loudness> whole =
            grouped && !stopping ? eng.loudnessTotal(set) : std::nullopt;
        const bool album = whole.has_value();
        if (grouped)
            eng.loudnessEnd(set);
        // A song alone in its album: its album loudness is its own.
        for (int i : albums[key]) {
            Result &r = results[i];
            if (album && r.lufs) {
                r.albumLufs = whole->loudness / 100.0;
                r.albumPeak = whole->truePeak / 100000.0;
            } else if (albums[key].size() == 1 && r.lufs) {
                r.albumLufs = r.lufs;
                r.albumPeak = r.peak;
            }
        }
    }
    for (int i : singles) {
        if (stopping)
            break;
        measureOne(i, 0);
        report(Phase::Measuring, ++done, total, 0, paths[i]);
    }
    // Results go over by value in a queued call, because the message boxes and the table belong to
    // the object's thread.
    const bool stopped = stopping;
    QMetaObject::invokeMethod(
        this, [this, results, stopped] { measuredAll(results, stopped); }, Qt::QueuedConnection);
}

// Each good result whose file is unchanged goes into the table before any question, so a stop or a
// No loses only the tags.
void SongLoudnessScan::measuredAll(QList<Result> results, bool stopped)
{
    joinWorker();
    // A stop that came while this was on its way counts too: nothing is asked.
    stopped = stopped || stopping;
    measured.clear();
    int failed = 0;
    for (const Result &r : results) {
        if (r.path.isEmpty())
            continue; // not reached before the stop
        measured.append(r);
        if (!r.lufs) {
            ++failed;
            continue;
        }
        // Kept for play as well, whatever the answer below.
        if (FileStamp::of(r.path) == std::optional<FileStamp>(r.stamp))
            table.keep(LoudnessRow{r.path, *r.lufs, *r.peak, r.stamp});
    }
    const int ok = int(measured.size()) - failed;
    report(Phase::Done, int(measured.size()), int(measured.size()), 0, QString());
    if (stopped || ok == 0) {
        if (!stopped)
            ask.message(common::MessageBox{QStringLiteral("音量の測定"),
                                           {QStringLiteral("音量を測定できる曲がありませんでした。")},
                                           common::MessageBox::Icon::Warning,
                                           common::MessageBox::Buttons::Ok});
        // Cleared before the signal, so a slot on finished() can start a new scan.
        busy = false;
        emit finished();
        return;
    }
    common::MessageBox box;
    box.title = QStringLiteral("音量の測定");
    box.lines = {QStringLiteral("%1曲の音量を測定しました。").arg(ok)};
    if (failed > 0)
        box.lines.append(QStringLiteral("%1曲は測定できませんでした。").arg(failed));
    box.lines += {QString(), QStringLiteral("測定した音量をReplayGainのタグとして曲に書き込みますか？")};
    box.icon = common::MessageBox::Icon::Question;
    box.buttons = common::MessageBox::Buttons::YesNo;
    if (ask.message(box) != common::Answer::Yes) {
        busy = false;
        emit finished();
        return;
    }
    QList<Result> toWrite;
    for (const Result &r : measured)
        if (r.lufs)
            toWrite.append(r);
    // A stop raised while the question was open is dropped here, or writeAll() would end before
    // its first song. The list is not empty, as ok was above 0.
    stopping = false;
    report(Phase::Writing, 0, int(toWrite.size()), 0, toWrite.first().path);
    worker = std::thread([this, toWrite] { writeAll(toWrite); });
}

// Worker thread.
void SongLoudnessScan::writeAll(QList<Result> results)
{
    idlePriority();
    int written = 0;
    int failed = 0;
    // Rounds to the nearest unit: a gain of -7.5 dB is passed as -750, a peak of 0.98765 as 98765.
    const auto hundredths = [](double v) { return int(std::lround(v * 100.0)); };
    const auto peakUnits = [](double v) { return int(std::lround(v * 100000.0)); };
    for (int i = 0; i < results.size() && !stopping; ++i) {
        const Result &r = results[i];
        report(Phase::Writing, i, int(results.size()), 0, r.path);
        // A song changed since it was measured is not given the old values.
        const bool same = FileStamp::of(r.path) == std::optional<FileStamp>(r.stamp);
        const bool album = r.albumLufs.has_value();
        // A changed file fails on the first test and is not written to. Without an album value the
        // flag is false and the two album numbers are 0.
        if (same && eng.writeReplayGain(r.path, hundredths(kReferenceLufs - *r.lufs), peakUnits(*r.peak),
                                        album, album ? hundredths(kReferenceLufs - *r.albumLufs) : 0,
                                        album ? peakUnits(*r.albumPeak) : 0))
            ++written;
        else
            ++failed;
    }
    report(Phase::Writing, int(results.size()), int(results.size()), 0, QString());
    QMetaObject::invokeMethod(
        this, [this, written, failed] { wroteAll(written, failed); }, Qt::QueuedConnection);
}

// The total is written plus failed, so after a stop it is smaller than the number of songs chosen.
// busy falls only once the warning is closed, so scan() refuses while that box is up.
void SongLoudnessScan::wroteAll(int written, int failed)
{
    joinWorker();
    writtenCount = written;
    report(Phase::Done, written, written + failed, 0, QString());
    if (failed > 0)
        ask.message(common::MessageBox{QStringLiteral("音量の測定"),
                                       {QStringLiteral("%1曲にはタグを書き込めませんでした。").arg(failed)},
                                       common::MessageBox::Icon::Warning,
                                       common::MessageBox::Buttons::Ok});
    busy = false;
    emit finished();
}

} // namespace player
