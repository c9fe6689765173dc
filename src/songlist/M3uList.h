#pragma once
// An m3u play list given from outside (the command line, a drop, another
// program): the paths it names, in order. Lines starting with "#" (the
// #EXTM3U header, #EXTINF) are comments; a file: URL names a local file; a
// relative path is taken from the list's own folder; other URLs name nothing
// here. Text as the data files read it (UTF-8, else Shift_JIS), so the lists
// the older Windows program exported still read.
#include <QString>
#include <QStringList>

namespace songlist
{

class M3uList
{
  public:
    // A file taken as a play list: its extension is m3u or m3u8, any case.
    static bool isPlayList(const QString &path);
    // The paths of the list's entries that name a file here (a list written on
    // another system names drives and folders this one lacks), at most
    // maxEntries of them. Only a regular file is read as a list; anything else
    // (a folder, a pipe) gives nothing and never blocks.
    static QStringList read(const QString &path, int maxEntries);
    // The local file a file: URL names; empty for any other URL, and for one
    // naming another host (file://host/x is not the local /x).
    static QString localFile(const QString &url);
    // Every entry of the list's bytes as a path, whether it exists or not;
    // folder is the list's folder.
    static QStringList parse(const QByteArray &bytes, const QString &folder, int maxEntries);
};

} // namespace songlist
