// Song list costs as ratios to a baseline measured in the same run:
// load, save and a title search over a 32767-entry view against reading the
// list file's bytes once; adding a folder of 5000 files against listing it.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>

#include "songlist/ListFile.h"
#include "songlist/SongList.h"

#include "QuietPrompts.h"
#include "QuietShell.h"

namespace
{

using bench::QuietPrompts;
using bench::QuietShell;

// The best of several runs, in seconds: the machine is shared and noisy.
double best(int runs, const std::function<void()> &work)
{
    // One billion seconds is longer than a run can take, so the first run replaces it. With runs
    // of 0.5, 0.3 and 0.4 s the result is 0.3.
    double fastest = 1e9;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        work();
        fastest = std::min(fastest, t.nsecsElapsed() / 1e9);
    }
    return fastest;
}

void report(const char *name, double value)
{
    std::printf("%s: %.2f\n", name, value);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    QuietPrompts prompts;
    QuietShell shell;

    QList<songlist::SongEntry> entries;
    // Entry 100 becomes "Artist 3 - Song title number 100", since 100 % 97 is 3. The running
    // number keeps titles and paths distinct though artists repeat.
    for (int i = 0; i < songlist::SongList::MaxEntries; ++i)
        entries.append(
            {QStringLiteral("Artist %1 - Song title number %2").arg(i % 97).arg(i),
             QStringLiteral("/home/user/Music/Artist %1/Song title number %2.mp3").arg(i % 97).arg(i)});
    const QString allList = dir.filePath(QStringLiteral("AllList.dat"));
    songlist::ListFile::write(allList, entries);
    songlist::ListFile::write(dir.filePath(QStringLiteral("FolderList.dat")), entries);

    // This time divides the four list figures below, so a ratio of 3.00 means three times one
    // plain read of AllList.dat.
    const double readOnce = best(7, [&] {
        QFile f(allList);
        f.open(QIODevice::ReadOnly);
        // The volatile store keeps the result of the read in use, so the compiler cannot drop it.
        volatile qsizetype n = f.readAll().size();
        (void)n;
    });

    songlist::SongList songs(dir.path(), prompts, shell);
    const double load = best(7, [&] { songs.LoadAllSongs(); });
    // Needs the load above: the view it saves is the one the last LoadAllSongs() left.
    const double save = best(7, [&] { songs.SaveCurrentView(); });
    // Every title begins with "Artist ", so this prefix matches none and no run can stop early at
    // a hit. The selection is reset first so that each run starts alike.
    const double search = best(7, [&] {
        songs.SelectEntry(-1);
        songs.titleSearch().search(QStringLiteral("no such title"), songlist::TitleSearch::Match::Prefix);
    });
    // Each run switches there and back, which leaves the view on AllSongs for the next run.
    // Halving gives the mean of the two switches: 120 ms a pair counts as 60 ms.
    const double viewChange = best(5,
                                   [&] {
                                       songs.changeView(songlist::SongList::FolderView);
                                       songs.changeView(songlist::SongList::AllSongs);
                                   }) /
                              2;
    report("songlist_load_32767_vs_read", load / readOnce);
    report("songlist_save_32767_vs_read", save / readOnce);
    report("songlist_search_32767_vs_read", search / readOnce);
    report("songlist_view_change_32767_vs_read", viewChange / readOnce);
    // The target is only printed; missing it does not change the exit code.
    std::printf("songlist_view_change_32767_ms: %.1f (target < 100)\n", viewChange * 1000);

    const QString folder = dir.filePath(QStringLiteral("folder"));
    QDir(dir.path()).mkdir(QStringLiteral("folder"));
    // Every fifth file, from 0 on, is a .txt, giving 4000 .mp3 and 1000 .txt names. Opening for
    // writing creates each file empty, and the QFile destructor closes it.
    for (int i = 0; i < 5000; ++i) {
        QFile f(
            folder +
            QStringLiteral("/track %1.%2").arg(i).arg(i % 5 ? QStringLiteral("mp3") : QStringLiteral("txt")));
        f.open(QIODevice::WriteOnly);
    }
    const double listing = best(5, [&] {
        volatile qsizetype n = QDir(folder).entryList(QDir::Files).size();
        (void)n;
    });
    prompts.folder = folder;
    songlist::SongList adding(dir.path(), prompts, shell);
    // The reload is inside the timed work, so the ratio covers LoadAllSongs() as well as
    // addFolder().
    const double addFolder = best(5, [&] {
        adding.LoadAllSongs();
        adding.addFolder();
    });
    report("songlist_add_folder_5000_vs_listing", addFolder / listing);
    return 0;
}
