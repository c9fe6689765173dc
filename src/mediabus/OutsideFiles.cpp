#include "OutsideFiles.h"

#include <QDir>
#include <QFileInfo>

#include "common/Format.h"
#include "common/Prompts.h"
#include "player/Player.h"
#include "songlist/FileOpener.h"
#include "songlist/FolderScan.h"
#include "songlist/ListFile.h"
#include "songlist/M3uList.h"
#include "songlist/SongList.h"

namespace mediabus
{

using songlist::FolderScan;
using songlist::SongEntry;
using songlist::SongList;

namespace
{

// The songs a named file may be, whatever the case of its extension: the
// user named it, so "Song.Mp3" is as good as "song.mp3".
bool isSoundName(const QString &path)
{
    static const QStringList sound =
        QStringList{QStringLiteral("mp1"), QStringLiteral("mp2"), QStringLiteral("mp3"),
                    QStringLiteral("mp"),  QStringLiteral("rmp"), QStringLiteral("wav")} +
        FolderScan::openFormatExtensions();
    return sound.contains(common::Format::extension(path), Qt::CaseInsensitive);
}

// Paths named in a box: the first few, then how many more.
QStringList named(const QStringList &paths)
{
    constexpr qsizetype Shown = 10;
    QStringList lines = paths.mid(0, Shown);
    if (paths.size() > Shown)
        lines.append(QStringLiteral("ほか%1件").arg(paths.size() - Shown));
    return lines;
}

} // namespace

OutsideFiles::OutsideFiles(player::Player &player, songlist::SongList &songs, songlist::FileOpener &opener,
                           common::Prompts &prompts, QObject *parent)
    : QObject(parent), player(player), songs(songs), opener(opener), prompts(prompts)
{
}

QStringList OutsideFiles::resolve(const QStringList &arguments, const QString &workingDir)
{
    QStringList out;
    const QDir base(workingDir);
    for (const QString &arg : arguments) {
        if (arg.isEmpty())
            continue;
        if (arg.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
            if (const QString local = songlist::M3uList::localFile(arg); !local.isEmpty())
                out.append(local);
            continue;
        }
        out.append(QDir::cleanPath(base.absoluteFilePath(arg)));
    }
    return out;
}

OutsideFiles::Expanded OutsideFiles::expand(const QStringList &paths)
{
    Expanded out;
    auto full = [&out] { return out.songs.size() >= SongList::MaxEntries; };
    for (const QString &path : paths) {
        if (full())
            break;
        const QFileInfo info(path);
        if (info.isDir()) {
            const QStringList names = FolderScan::fileNames(path).value_or(QStringList());
            out.songs += FolderScan::keep(path, names, FolderScan::folderExtensions());
        } else if (songlist::M3uList::isPlayList(path) && FolderScan::isRegularFile(path)) {
            for (const QString &entry : songlist::M3uList::read(path, SongList::MaxEntries))
                if (isSoundName(entry))
                    out.songs.append(FolderScan::entryFor(entry));
        } else if (isSoundName(path) && FolderScan::isRegularFile(path)) {
            out.songs.append(FolderScan::entryFor(path));
        } else {
            out.refused.append(path);
        }
    }
    if (out.songs.size() > SongList::MaxEntries)
        out.songs.resize(SongList::MaxEntries);
    return out;
}

void OutsideFiles::open(const QStringList &paths)
{
    const Expanded found = expand(paths);
    if (!found.refused.isEmpty()) {
        QStringList lines{QStringLiteral("指定ファイルが開けませんでした。"),
                          QStringLiteral("拡張子が間違っているか、又は壊れています。")};
        lines += named(found.refused);
        prompts.message(common::MessageBox{QStringLiteral("オープンエラー"), lines,
                                           common::MessageBox::Icon::Warning,
                                           common::MessageBox::Buttons::Ok});
    }
    if (found.songs.isEmpty()) {
        emit opened();
        return;
    }
    // The list first: a first song that fails to open still joins the list,
    // as every other song does.
    const int shownAt = addToAllSongs(found.songs);
    // In the list shown, the first song is the selected entry, so that the
    // next-track button goes on with the songs that came with it.
    if (shownAt >= 0)
        songs.SelectEntry(shownAt);
    const QString first = found.songs.constFirst().path;
    player.state().CurrentTrackPath = first;
    player.mFileReOpen(); // open, play, PlayRequested: the user asked for this song now
    if (player.hasTrack())
        opener.recordOpened(first);
    emit opened();
}

int OutsideFiles::addToAllSongs(const QList<SongEntry> &given)
{
    // A song whose path holds a line break plays, but cannot be kept in a
    // list file (one box names it).
    const QList<SongEntry> more = songs.keepStorable(given);
    if (more.isEmpty())
        return -1;
    if (songs.GenreViewIndex() == SongList::AllSongs) {
        const int at = songs.count();
        if (songs.appendEntries(more) == 0)
            return -1;
        songs.SaveCurrentView();
        return more.constFirst() == given.constFirst() ? at : -1;
    }
    // Another view is in memory; the all-songs list is only in its file.
    const QString file = songs.viewFilePath(SongList::AllSongs, {});
    QList<SongEntry> all = songlist::ListFile::read(file, SongList::MaxEntries).entries;
    const qsizetype room = SongList::MaxEntries - all.size();
    all += more.mid(0, room);
    if (more.size() > room)
        songs.warnFull();
    if (room > 0)
        songlist::ListFile::write(file, all);
    return -1;
}

} // namespace mediabus
