#pragma once
// The list files (AllList.dat, FolderList.dat, His30List.dat, the CList genre
// files): each entry is two lines, the name in double quotes, then the path in
// double quotes, each ended by CR LF; nothing escaped, no header; an empty list
// is an empty file.
//
// WARNING: this byte form is what the user's stored lists are; changing it
// breaks them.
#include <QByteArray>
#include <QList>
#include <QString>

#include "common/DataFile.h"
#include "songlist/SongEntry.h"

namespace songlist
{

struct ListRead {
    QList<SongEntry> entries;
    bool truncated = false; // the file held more than a list can; only its start was read
};

class ListFile
{
  public:
    // Reads the file one value a line (a quoted line holds exactly the text
    // between its quotes; any other line is read by the field rule), two values
    // an entry, keeping at most maxEntries. A missing or unreadable file reads
    // as empty. A damaged file whose last name has no path loses that name only.
    static ListRead read(const QString &path, int maxEntries);
    static ListRead parse(const QByteArray &bytes, int maxEntries);
    // What a list of maxEntries entries can fill: two values an entry, a name
    // (a file's base name, 255 bytes at most) and a path, each a quoted line.
    static common::DataFile::Limit limit(int maxEntries);
    static QByteArray encode(const QList<SongEntry> &entries);
    // Atomic rewrite; false when the file could not be replaced.
    static bool write(const QString &path, const QList<SongEntry> &entries, int *failure = nullptr);
    // True when the failure to write `path` is a read-only file or folder.
    static bool isReadOnly(const QString &path);
};

} // namespace songlist
