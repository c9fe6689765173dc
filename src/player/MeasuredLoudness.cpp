/*
 * Answers the engine's questions about a song's loudness from a table of earlier measurements, and
 * fills the gaps in the background. A miss queues a job, the worker measures it, and the result
 * returns through the event loop to this object's thread, which updates the table and rewrites the
 * file. One lock guards the table and the measuring switch, the other the job queue and the stop
 * flag. Nothing is answered or measured until attach() has registered the callback and started the
 * worker.
 */
#include "MeasuredLoudness.h"

#include <QDir>
#include <QMetaObject>

#include <cmath>
#ifdef __linux__
#include <sys/resource.h>
#include <unistd.h>
#endif

#include "common/DataFile.h"
#include "common/Engine.h"

namespace player
{

using common::DataFile;

namespace
{

// Songs waiting to be measured: the ones opened lately, not a whole list.
constexpr size_t kMaxQueued = 16;

// The worker's progress callback: it stops at once when the program ends.
struct Stop {
    const bool *stopping;
    std::mutex *lock;
};

// Returns 0 to stop and 1 to go on. It takes the jobs lock itself, so the worker must not hold
// that lock while it measures.
int keepGoing(void *context, int)
{
    const Stop *stop = static_cast<const Stop *>(context);
    std::lock_guard<std::mutex> guard(*stop->lock);
    return *stop->stopping ? 0 : 1;
}

} // namespace

MeasuredLoudness::MeasuredLoudness(const QString &programDir, common::Engine &engine, QObject *parent)
    : QObject(parent), dir(programDir), eng(engine)
{
}

MeasuredLoudness::~MeasuredLoudness()
{
    // The engine lets go of the callback before the members it reads are destroyed.
    if (attached)
        eng.setMeasuredGains(nullptr, nullptr);
    {
        std::lock_guard<std::mutex> guard(jobsLock);
        stopping = true;
    }
    wake.notify_all();
    // The worker uses this object's members, so it must have ended before they go. Jobs still
    // queued are dropped.
    if (worker.joinable())
        worker.join();
}

QString MeasuredLoudness::filePath() const
{
    return QDir(dir).filePath(LoudnessFile::FileName);
}

void MeasuredLoudness::attach()
{
    // An engine that is not loaded leaves the flag unset, so a later call can still attach.
    if (attached || !eng.isLoaded())
        return;
    attached = true;
    const DataFile::Bytes bytes = DataFile::readBytes(filePath(), LoudnessFile::limit().bytes);
    const LoudnessFile::Read read = LoudnessFile::parse(bytes.bytes);
    // A file cut short by its cap is not rewritten with its start alone.
    if (bytes.cut || read.cut)
        DataFile::markReadInPart(filePath());
    {
        QMutexLocker guard(&lock);
        table = read.rows;
    }
    // Registered after the table is filled, so the first question already finds the saved rows.
    eng.setMeasuredGains(&MeasuredLoudness::lookup, this);
    worker = std::thread([this] { work(); });
}

void MeasuredLoudness::setMeasuring(bool on)
{
    QMutexLocker guard(&lock);
    active = on;
}

std::optional<LoudnessRow> MeasuredLoudness::fresh(const QString &path) const
{
    // The disk is asked before the lock is taken, so a slow file system does not hold up the other
    // thread.
    const std::optional<FileStamp> now = FileStamp::of(path);
    if (!now)
        return std::nullopt;
    QMutexLocker guard(&lock);
    // The first row for the path decides: a stale one gives nothing, which leads to a new
    // measurement.
    for (const LoudnessRow &row : table)
        if (row.path == path)
            return row.stamp == *now ? std::optional<LoudnessRow>(row) : std::nullopt;
    return std::nullopt;
}

int MeasuredLoudness::lookup(void *context, const char *path, int *loudness, int *truePeak)
{
    return static_cast<MeasuredLoudness *>(context)->answer(QString::fromUtf8(path), loudness, truePeak) ? 1
                                                                                                         : 0;
}

bool MeasuredLoudness::answer(const QString &path, int *loudness, int *truePeak)
{
    // The engine takes whole numbers: -14.25 LUFS becomes -1425 and a peak of 0.5 becomes 50000.
    // work() divides by the same factors on the way back.
    if (const std::optional<LoudnessRow> row = fresh(path)) {
        *loudness = static_cast<int>(std::lround(row->lufs * 100.0));
        *truePeak = static_cast<int>(std::lround(row->truePeak * 100000.0));
        return true;
    }
    bool on = false;
    {
        QMutexLocker guard(&lock);
        on = active;
    }
    const std::optional<FileStamp> stamp = FileStamp::of(path);
    if (on && stamp && LoudnessFile::canHold(path))
        queue(Job{path, *stamp});
    return false;
}

void MeasuredLoudness::queue(const Job &job)
{
    {
        std::lock_guard<std::mutex> guard(jobsLock);
        // A path stays pending from queueing until finished(), so reopening a song during its
        // measurement adds no second job.
        if (stopping || pending.contains(job.path))
            return;
        if (jobs.size() >= kMaxQueued) {
            // With 16 waiting, the oldest gives way. Its pending entry goes too, or that song
            // could not be queued again.
            pending.removeOne(jobs.front().path);
            jobs.pop_front();
        }
        jobs.push_back(job);
        pending.append(job.path);
    }
    wake.notify_one();
}

void MeasuredLoudness::work()
{
#ifdef __linux__
    // The lowest share of the processor, yet never starved: on a busy
    // machine the work goes on, slowly.
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 19);
#endif
    Stop stop{&stopping, &jobsLock};
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> guard(jobsLock);
            // The condition is tested before sleeping, so a job queued while the worker was busy
            // is not missed.
            wake.wait(guard, [this] { return stopping || !jobs.empty(); });
            if (stopping)
                return;
            job = jobs.front();
            jobs.pop_front();
        }
        const std::optional<common::Engine::Loudness> m = eng.measureLoudness(0, job.path, keepGoing, &stop);
        {
            // The measurement may have ended because of the stop flag, so its result is not passed
            // on.
            std::lock_guard<std::mutex> guard(jobsLock);
            if (stopping)
                return;
        }
        const bool ok = m.has_value();
        const int lufs = m ? m->loudness : 0;
        const int peak = m ? m->truePeak : 0;
        QMetaObject::invokeMethod(
            this, [this, job, ok, lufs, peak] { finished(job, ok, lufs / 100.0, peak / 100000.0); },
            Qt::QueuedConnection);
    }
}

void MeasuredLoudness::finished(const Job &job, bool ok, double lufs, double peak)
{
    {
        std::lock_guard<std::mutex> guard(jobsLock);
        // Done for failures as well, so the next open can queue the song again.
        pending.removeOne(job.path);
    }
    // A file changed while it was measured is measured again at its next open.
    const std::optional<FileStamp> now = FileStamp::of(job.path);
    if (!ok || !now || !(*now == job.stamp)) {
        emit notMeasured(job.path);
        return;
    }
    keep(LoudnessRow{job.path, lufs, peak, job.stamp});
    emit measured(job.path);
}

void MeasuredLoudness::keep(const LoudnessRow &row)
{
    if (!LoudnessFile::canHold(row.path))
        return;
    QByteArray bytes;
    {
        QMutexLocker guard(&lock);
        for (qsizetype i = 0; i < table.size(); ++i)
            if (table[i].path == row.path) {
                // The new row goes to the end, which keeps the table ordered by time of
                // measurement.
                table.removeAt(i);
                break;
            }
        // Full: the song measured longest ago makes room.
        if (table.size() >= LoudnessFile::MaxRows)
            table.removeFirst();
        table.append(row);
        bytes = LoudnessFile::encode(table);
    }
    // Written outside the lock, so opening a song does not wait for the disk. If writing fails,
    // the row still serves this run.
    lastSaved = DataFile::writeBytes(filePath(), bytes, &lastFailure);
}

} // namespace player
