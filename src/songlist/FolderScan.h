#pragma once
// The file-name rules of adding songs by folder and by drop: which files a
// folder holds, and which extensions (case-sensitive, as written) are taken.
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "songlist/SongEntry.h"

namespace songlist
{

class FolderScan
{
  public:
    // Add-folder and folder-view fill: "mp3", "MP3", "wav", "WAV", then the
    // lossless and open formats (lower and upper case).
    static const QStringList &folderExtensions();
    // Drop: "mp3", "MP3", "mp2", "MP2", "mp", "MP", "rmp", "RMP", "wav", "WAV",
    // then the lossless and open formats.
    static const QStringList &dropExtensions();
    // FLAC, Ogg Vorbis and Opus: "flac", "ogg", "oga", "opus", in lower case.
    static const QStringList &openFormatExtensions();
    // Their patterns for an open dialog: ";*.flac;*.ogg;*.oga;*.opus" to add
    // to the "every playable file" filter, and their own filter line.
    static QString openFormatPatterns();
    static QString openFormatFilter();

    // The folder's own regular files (no subfolders, pipes or devices), in name
    // order; nullopt when the folder cannot be listed.
    static std::optional<QStringList> fileNames(const QString &folder);
    // A regular file, or a link to one.
    static bool isRegularFile(const QString &path);
    // An entry for each file whose extension is one of `extensions`, in order.
    static QList<SongEntry> keep(const QString &folder, const QStringList &fileNames,
                                 const QStringList &extensions);
    // folder + separator + file name.
    static QString join(const QString &folder, const QString &fileName);
    // The entry for a path: its base name and the path itself.
    static SongEntry entryFor(const QString &path);
    // Text up to its first NUL (what the system dialogs hand back).
    static QString cutAtNul(const QString &text);
};

} // namespace songlist
