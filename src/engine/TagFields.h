#pragma once
// What every tag format here shares (TagIO, RmpTags, XiphTags): one tag's
// fields, the ID3v1 genre table, and the Shift_JIS-aware text TagLib reads and
// writes 8-bit fields with. The formats include this, never each other's
// headers, so that no tag format depends on the one that dispatches to it.
#include <string>

#include <taglib/tstring.h>

namespace engine
{

// One tag's fields as UTF-8 text.
struct TagFields {
    std::string title;
    std::string artist;
    std::string album;
    std::string year;
    std::string comment;
    std::string genre;    // the genre's name as stored (may lie outside the table)
    int genreNumber = -1; // index in the ID3v1 table; -1 when none or not in it
    int track = 0;        // 0 when none

    bool empty() const;
};

class TagText
{
  public:
    // Genre table: the name of number n (empty when the table lacks it) and the
    // number of a name (-1 when it is not in the table). Any thread.
    static std::string genreName(int number);
    static int genreNumber(const std::string &name);

    // Installs the Shift_JIS-aware text handlers into TagLib (once per process).
    // Any thread.
    static void installHandlers();
};

// TagLib's text from UTF-8 and back.
inline TagLib::String fromUtf8(const std::string &s)
{
    return TagLib::String(s, TagLib::String::UTF8);
}
inline std::string toUtf8(const TagLib::String &s)
{
    return s.to8Bit(true);
}

} // namespace engine
