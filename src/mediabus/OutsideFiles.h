#pragma once
// Files that come from outside the program: named on the command line (the
// file manager's "Open with", a second start handing its files over) or sent
// by another program. The first song opens and plays; every song is added to
// the all-songs list. A folder stands for the songs "Folder..." would take
// from it (its own mp3 and wav files), an m3u play list for its entries.
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include "songlist/SongEntry.h"

namespace common
{
class Prompts;
}
namespace player
{
class Player;
}
namespace songlist
{
class FileOpener;
class SongList;
} // namespace songlist

namespace mediabus
{

class OutsideFiles : public QObject
{
    Q_OBJECT
  public:
    // All must outlive it.
    OutsideFiles(player::Player &player, songlist::SongList &songs, songlist::FileOpener &opener,
                 common::Prompts &prompts, QObject *parent = nullptr);

    // Command-line arguments as paths: a file: URL is its local file, any
    // other text a path taken from workingDir when relative. Nothing is
    // trimmed or split: blanks, commas, quotes and line breaks belong to the name.
    static QStringList resolve(const QStringList &arguments, const QString &workingDir);

    struct Expanded {
        QList<songlist::SongEntry> songs; // in the order given
        QStringList refused;              // named files that are missing or no sound file
    };
    // What the paths stand for. A named file is a song when it is a regular
    // file with a sound extension (mp1, mp2, mp3, mp, rmp, wav in any case);
    // a folder gives its own files by the "Folder..." rule; an m3u list its
    // entries that are sound files. At most a full list is taken.
    static Expanded expand(const QStringList &paths);

    // Opens the first song and plays it (selected in the list when the list
    // shown holds it, so the next-track button goes on from there), records it in the recent menus as the
    // open command does, and adds every song at the end of the all-songs list,
    // which is saved at once so an exit cannot lose them. While the Song List
    // shows another view, the songs are added to AllList.dat itself. Named
    // files that cannot be taken are listed in one "オープンエラー" box; a song
    // whose path holds a line break plays but is not added ("リスト登録警告").
    void open(const QStringList &paths);

  signals:
    // The songs were handled (the window may want to come forward).
    void opened();

  private:
    // The index of the first song in the list shown; -1 when it is not there.
    int addToAllSongs(const QList<songlist::SongEntry> &songs);

    player::Player &player;
    songlist::SongList &songs;
    songlist::FileOpener &opener;
    common::Prompts &prompts;
};

} // namespace mediabus
