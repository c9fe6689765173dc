#pragma once
// The loudness the player measures itself: a song whose tags store no gain is
// measured (EBU R128, by the engine) on a worker thread of its own while it
// plays, the result kept in Loudness.dat, and from its next open on the engine
// levels it with that gain as it would with a stored one.
//
// The worker runs at the lowest priority (nice 19): it takes little time
// from the sound and the windows, yet goes on, slowly, on a busy machine. The table lives on the UI thread;
// the engine asks it (through lookup) on the thread that opens songs.
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

#include "player/LoudnessFile.h"

namespace common
{
class Engine;
}

namespace player
{

class MeasuredLoudness : public QObject
{
    Q_OBJECT
  public:
    // engine must outlive this object.
    MeasuredLoudness(const QString &programDir, common::Engine &engine, QObject *parent = nullptr);
    ~MeasuredLoudness() override;

    QString filePath() const;

    // Once the engine is ready: reads Loudness.dat and gives the engine the
    // table to ask. Again later: nothing more.
    void attach();
    // Whether songs that store no gain are measured as they are opened (the
    // even loudness is on). Off: a measurement under way finishes, no new one
    // starts.
    void setMeasuring(bool on);
    bool measuring() const { return active; }

    // The row for the path when it still describes the file as it is now.
    std::optional<LoudnessRow> fresh(const QString &path) const;
    const QList<LoudnessRow> &rows() const { return table; }

    // Keeps a measurement made elsewhere (the Song List's scan): the row
    // replaces the path's old one and the file is rewritten.
    void keep(const LoudnessRow &row);
    // Whether the last rewrite of Loudness.dat went through, and why not.
    bool lastSaveWorked() const { return lastSaved; }
    int lastSaveFailure() const { return lastFailure; }

  signals:
    // A song was measured and its row kept (saved or not).
    void measured(const QString &path);
    // A song could not be measured (it is silent, or cannot be decoded).
    void notMeasured(const QString &path);

  private:
    struct Job {
        QString path;
        FileStamp stamp;
    };
    static int lookup(void *context, const char *path, int *loudness, int *truePeak);
    // On the opening thread: the row's values, or a measurement queued.
    bool answer(const QString &path, int *loudness, int *truePeak);
    void queue(const Job &job);
    void work();
    void finished(const Job &job, bool ok, double lufs, double peak);

    QString dir;
    common::Engine &eng;
    bool attached = false;
    bool active = false; // read by the opening thread under `lock`
    bool lastSaved = true;
    int lastFailure = 0;

    mutable QMutex lock; // guards table and active against the opening thread
    QList<LoudnessRow> table;

    std::mutex jobsLock; // guards jobs, pending and stopping
    std::condition_variable wake;
    std::deque<Job> jobs;
    QList<QString> pending; // queued or being measured
    bool stopping = false;
    std::thread worker;
};

} // namespace player
