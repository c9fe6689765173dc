/*
 * Decodes and encodes the 8-bit text of ID3v1, ID3v2 Latin-1 and RIFF INFO fields for TagLib, and
 * maps genre names to numbers and back. A field read is trimmed, decoded to UTF-8 by ShiftJis and
 * handed on as a TagLib string; ID3v1 and INFO text takes the reverse way when written. The
 * handlers are global to TagLib, so they must be installed before a tag is parsed.
 */
#include "TagFields.h"

#include <taglib/id3v1genres.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2tag.h>
#include <taglib/infotag.h>

#include <algorithm>
#include <mutex>

#include "ShiftJis.h"

namespace engine
{

namespace
{

using TagLib::ByteVector;
using TagLib::String;

// The 8-bit bytes of a field up to its first NUL, trailing spaces dropped.
std::string fieldBytes(const ByteVector &data)
{
    std::string s(data.data(), data.size());
    // Without a NUL, find gives npos and min keeps the whole length. "Song  ", NUL, "xyz" is cut
    // to 6 bytes here and to 4 by the loop.
    s.resize(std::min(s.find('\0'), s.size()));
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

class Id3v1Text : public TagLib::ID3v1::StringHandler
{
  public:
    String parse(const ByteVector &data) const override
    {
        return fromUtf8(ShiftJis::decodeLegacy(fieldBytes(data)));
    }
    // Like the old tools: Latin-1 where it fits, else Shift_JIS, cut whole at
    // 30 bytes (TagLib cuts further for the shorter fields).
    ByteVector render(const String &s) const override
    {
        const std::string bytes = ShiftJis::encodeLegacy(toUtf8(s), ShiftJis::Fallback::QuestionMark, 30);
        return ByteVector(bytes.data(), static_cast<unsigned int>(bytes.size()));
    }
};

class Id3v2Latin1Text : public TagLib::ID3v2::Latin1StringHandler
{
  public:
    String parse(const ByteVector &data) const override
    {
        return fromUtf8(ShiftJis::decodeLegacy(fieldBytes(data)));
    }
};

class InfoText : public TagLib::RIFF::Info::StringHandler
{
  public:
    String parse(const ByteVector &data) const override
    {
        return fromUtf8(ShiftJis::decodeLegacy(fieldBytes(data)));
    }
    ByteVector render(const String &s) const override
    {
        // Unlike ID3v1, no byte limit is passed, and the fallback is UTF-8 instead of question
        // marks.
        const std::string bytes = ShiftJis::encodeLegacy(toUtf8(s), ShiftJis::Fallback::Utf8);
        return ByteVector(bytes.data(), static_cast<unsigned int>(bytes.size()));
    }
};

} // namespace

bool TagFields::empty() const
{
    // Genre number 0 is a real table entry, so only a negative one counts as unset.
    return title.empty() && artist.empty() && album.empty() && year.empty() && comment.empty() &&
           genre.empty() && genreNumber < 0 && track == 0;
}

void TagText::installHandlers()
{
    static std::once_flag once;
    // TagLib keeps the pointers for the life of the process.
    std::call_once(once, [] {
        TagLib::ID3v1::Tag::setStringHandler(new Id3v1Text);
        TagLib::ID3v2::Tag::setLatin1StringHandler(new Id3v2Latin1Text);
        TagLib::RIFF::Info::Tag::setStringHandler(new InfoText);
    });
}

std::string TagText::genreName(int number)
{
    if (number < 0 || number > 255)
        return {};
    return toUtf8(TagLib::ID3v1::genre(number));
}

int TagText::genreNumber(const std::string &name)
{
    if (name.empty())
        return -1;
    // TagLib answers 255 for a name outside its table; callers here expect -1.
    const int n = TagLib::ID3v1::genreIndex(fromUtf8(name));
    return n == 255 ? -1 : n;
}

} // namespace engine
