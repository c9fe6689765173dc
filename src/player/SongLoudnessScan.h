#pragma once
// The Song List's loudness scan (mListLoudnessScan): the selected song, or
// every song of the view when none is selected, measured one after the other
// on a worker thread while the windows stay usable; the songs of one album
// (the same album name in the same folder) are measured together, so that
// they also get the album's loudness. When the scan is through, the
// measurements go into Loudness.dat and the user is asked whether to write
// ReplayGain 2.0 values (reference -18 LUFS) into the songs' tags; the writes
// run on the worker too. A stop ends the work after the song being read.
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <atomic>
#include <mutex>
#include <optional>
#include <thread>

#include "player/LoudnessFile.h"

namespace common
{
class Engine;
class Prompts;
} // namespace common
namespace songlist
{
class SongList;
}

namespace player
{

class MeasuredLoudness;

class SongLoudnessScan : public QObject
{
    Q_OBJECT
  public:
    SongLoudnessScan(common::Engine &engine, common::Prompts &prompts, songlist::SongList &songs,
                     MeasuredLoudness &table, QObject *parent = nullptr);
    ~SongLoudnessScan() override;

    // Starts the scan; false when a scan is running or the view is empty.
    bool mListLoudnessScan();
    // Scans exactly these songs.
    bool scan(const QStringList &paths);
    // Stops after the song being read (nothing more is written).
    void stop();
    bool running() const { return busy; }

    enum class Phase { Measuring, Writing, Done };
    struct Progress {
        Phase phase = Phase::Done;
        int done = 0;     // songs finished in this phase
        int total = 0;    // songs in this phase
        int permille = 0; // of the song being read
        QString song;
    };
    Progress progress() const;

    struct Result {
        QString path;
        std::optional<double> lufs, peak;           // none: not measured
        std::optional<double> albumLufs, albumPeak; // none: no album
        FileStamp stamp;
    };
    const QList<Result> &results() const { return measured; }
    int written() const { return writtenCount; }

  signals:
    void started();
    void progressChanged();
    // The scan is over (finished, refused or stopped) and the window can go.
    void finished();

  private:
    void measureAll(QStringList paths);
    void writeAll(QList<Result> results);
    void measuredAll(QList<Result> results, bool stopped);
    void wroteAll(int written, int failed);
    void report(Phase phase, int done, int total, int permille, const QString &song);
    void joinWorker();
    static int onProgress(void *context, int permille);

    common::Engine &eng;
    common::Prompts &ask;
    songlist::SongList &list;
    MeasuredLoudness &table;
    bool busy = false;
    QList<Result> measured;
    int writtenCount = 0;

    std::thread worker;
    std::atomic<bool> stopping{false};
    mutable std::mutex progressLock;
    Progress now;
    std::atomic<bool> reportQueued{false};
};

} // namespace player
