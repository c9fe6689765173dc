#pragma once
// The tags of FLAC, Ogg Vorbis and Opus files: Vorbis comments, UTF-8 by
// definition. The fields the player knows map to TITLE, ARTIST, ALBUM, DATE,
// GENRE, TRACKNUMBER and COMMENT (DESCRIPTION where a file keeps its comment
// there); every other field a file holds is kept as it is.
#include <optional>
#include <string>
#include <vector>

#include "TagFields.h"
#include "XiphFile.h"

namespace engine
{

struct XiphTags {
    // nullopt with *error set when the file has none of the fields or cannot
    // be read. Any thread.
    static std::optional<TagFields> read(const std::string &path, XiphKind kind, std::string *error);
    // Writes the fields straight into the file (a temporary copy the caller
    // owns and renames itself). Any thread.
    static bool writeInPlace(const std::string &path, XiphKind kind, const TagFields &fields,
                             std::string *error);
    // Replaces the fields of these names (in any case) with the given values
    // (an empty value: the field goes), every other field kept. Any thread.
    static bool writeGainsInPlace(const std::string &path, XiphKind kind,
                                  const std::vector<std::string> &names,
                                  const std::vector<std::string> &values, std::string *error);
};

} // namespace engine
