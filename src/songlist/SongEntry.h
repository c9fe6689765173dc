#pragma once
// One song list entry: the display name (the file's base name) and the full path.
// Names are not unique, and one path may occur in several entries.
#include <QString>

namespace songlist
{

struct SongEntry {
    QString name;
    QString path;
    bool operator==(const SongEntry &) const = default;
};

} // namespace songlist
