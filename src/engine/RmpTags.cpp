/*
 * Reads and writes the tags of an RMP file, kept as sub-chunks of its LIST/INFO chunk, with an
 * ID3v1 tag in the IID3 sub-chunk. Reading goes from infoPayload through parseInfo to TagFields,
 * and falls back on IID3 when the INFO texts give nothing. Writing renders a new list from the
 * fields and the old list, then copies the other chunks of the source to a descriptor and puts the
 * list behind them. Sizes are summed before the first byte is written, because the RIFF header in
 * front needs the total.
 */
#include "RmpTags.h"
#include "EngineInternal.h"

#include <taglib/id3v1tag.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <utility>

#include "ConvertersTempFile.h"
#include "ShiftJis.h"

namespace engine
{

namespace
{

// A list larger than this is not a tag list; refusing it keeps a lying size
// from making the reader allocate the whole file.
constexpr uint64_t kMaxInfoBytes = 1 << 20;

using SubChunks = std::vector<std::pair<std::string, std::string>>;

// The bytes are widened as unsigned: a plain char of 0x80 or more may be negative and would fill
// the upper bits with ones.
uint32_t le32(const char *p)
{
    const auto *u = reinterpret_cast<const unsigned char *>(p);
    return static_cast<uint32_t>(u[0]) | (static_cast<uint32_t>(u[1]) << 8) |
           (static_cast<uint32_t>(u[2]) << 16) | (static_cast<uint32_t>(u[3]) << 24);
}

// The sub-chunks of an INFO payload ("INFO" + chunks), bounded by the payload.
SubChunks parseInfo(const std::string &payload)
{
    SubChunks out;
    if (payload.size() < 4 || payload.compare(0, 4, "INFO") != 0)
        return out;
    size_t pos = 4;
    while (pos + 8 <= payload.size()) {
        std::string id = payload.substr(pos, 4);
        const uint64_t size = le32(payload.data() + pos + 4);
        const uint64_t available = payload.size() - pos - 8;
        // A sub-chunk claiming more than is left keeps the bytes that are there and ends the walk,
        // as no next header can be found behind it.
        out.emplace_back(id, payload.substr(pos + 8, static_cast<size_t>(std::min(size, available))));
        if (size > available)
            break;
        // The pad byte after an odd size is not part of that size: a size of 5 moves on by 8 + 5 +
        // 1 = 14.
        pos += 8 + static_cast<size_t>(size) + (size & 1);
    }
    return out;
}

// INFO text: up to the first NUL, trailing spaces dropped, decoded.
std::string infoText(const std::string &bytes)
{
    // Without a NUL, find returns npos and min turns it into the whole length.
    std::string s = bytes.substr(0, std::min(bytes.find('\0'), bytes.size()));
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return ShiftJis::decodeLegacy(s);
}

// Takes the digits after any leading spaces: "3/12" gives 3, "abc" gives 0. The bound on n stops
// after nine digits at most, so the result fits an int; 0 also stands for no number.
int leadingNumber(const std::string &s)
{
    long long n = 0;
    size_t i = 0;
    while (i < s.size() && s[i] == ' ')
        ++i;
    bool any = false;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9' && n < 100000000; ++i) {
        n = n * 10 + (s[i] - '0');
        any = true;
    }
    return any ? static_cast<int>(n) : 0;
}

// Reads the protected parser of TagLib's ID3v1 tag from bytes in memory.
class Id3v1FromBytes : public TagLib::ID3v1::Tag
{
  public:
    explicit Id3v1FromBytes(const std::string &bytes)
    {
        parse(TagLib::ByteVector(bytes.data(), static_cast<unsigned int>(bytes.size())));
    }
};

std::string utf8(const TagLib::String &s)
{
    return s.to8Bit(true);
}

void appendSubChunk(std::string *out, const char *id, const std::string &bytes)
{
    // The header gets the length without the pad byte: 5 bytes are written as size 5 but take up
    // 14 bytes with header and pad.
    out->append(RiffFile::chunkHeader(id, static_cast<uint32_t>(bytes.size())));
    out->append(bytes);
    if (bytes.size() & 1)
        out->push_back('\0');
}

} // namespace

std::string RmpTags::infoPayload(const std::string &path, const RiffFile &riff)
{
    // The payload starts with the list type "INFO", which parseInfo checks for. The empty string
    // returned on failure parses to no sub-chunks, so callers need no separate error path.
    const RiffChunk *list = riff.find("LIST", "INFO");
    std::string payload;
    // A list cut off by the file's end is damaged, not a tag to trust.
    if (!list || list->truncated || list->size > kMaxInfoBytes ||
        !RiffFile::readBytes(path, list->dataOffset, list->size, &payload))
        return {};
    return payload;
}

bool RmpTags::hasId3v1(const std::string &infoPayload)
{
    for (const auto &sub : parseInfo(infoPayload))
        if (sub.first == "IID3")
            return true;
    return false;
}

std::optional<TagFields> RmpTags::read(const std::string &path, const RiffFile &riff)
{
    const SubChunks subs = parseInfo(infoPayload(path, riff));
    TagFields f;
    std::string id3v1;
    // When an id occurs twice, the later one wins. A date such as "2003-05-01" is cut to "2003",
    // and a track of "3/12" becomes 3.
    for (const auto &[id, bytes] : subs) {
        if (id == "INAM")
            f.title = infoText(bytes);
        else if (id == "IART")
            f.artist = infoText(bytes);
        else if (id == "IPRD")
            f.album = infoText(bytes);
        else if (id == "ICMT")
            f.comment = infoText(bytes);
        else if (id == "ICRD")
            f.year = infoText(bytes).substr(0, 4);
        else if (id == "IGNR")
            f.genre = infoText(bytes);
        else if (id == "IPRT")
            f.track = leadingNumber(infoText(bytes));
        else if (id == "IID3")
            id3v1 = bytes;
    }
    if (!f.genre.empty()) {
        f.genreNumber = TagText::genreNumber(f.genre);
        // Some tools store the number rather than the name.
        if (f.genreNumber < 0 && f.genre.find_first_not_of("0123456789") == std::string::npos &&
            !TagText::genreName(leadingNumber(f.genre)).empty()) {
            // A genre text of "17" becomes number 17 with that number's name. Text of digits that
            // name no genre stays as it is, with a negative number.
            f.genreNumber = leadingNumber(f.genre);
            f.genre = TagText::genreName(f.genreNumber);
        }
    }
    if (!f.empty())
        return f;
    // IID3 is used only when the INFO fields are empty as a whole; the two are not merged field by
    // field. Without an IID3 the string is empty and fails the length check in parseId3v1.
    if (auto v1 = parseId3v1(id3v1))
        return v1;
    return std::nullopt;
}

std::optional<TagFields> RmpTags::parseId3v1(const std::string &bytes)
{
    if (bytes.size() < 128 || bytes.compare(0, 3, "TAG") != 0)
        return std::nullopt;
    // TagLib passes ID3v1 text through string handlers shared by the whole process, so they have
    // to be in place before the tag is parsed.
    TagText::installHandlers();
    Id3v1FromBytes tag(bytes.substr(0, 128));
    TagFields f;
    f.title = utf8(tag.title());
    f.artist = utf8(tag.artist());
    f.album = utf8(tag.album());
    f.comment = utf8(tag.comment());
    // TagLib gives 0 for a missing year, which becomes empty text rather than "0".
    f.year = tag.year() ? std::to_string(tag.year()) : std::string();
    f.track = static_cast<int>(tag.track());
    // 255 is the ID3v1 value for no genre. A number that has no name is dropped too, leaving
    // genreNumber at -1.
    if (tag.genreNumber() < 255) {
        f.genre = TagText::genreName(static_cast<int>(tag.genreNumber()));
        f.genreNumber = f.genre.empty() ? -1 : static_cast<int>(tag.genreNumber());
    }
    if (f.empty())
        return std::nullopt;
    return f;
}

std::string RmpTags::renderId3v1(const TagFields &f)
{
    TagText::installHandlers();
    TagLib::ID3v1::Tag tag;
    tag.setTitle(TagLib::String(f.title, TagLib::String::UTF8));
    tag.setArtist(TagLib::String(f.artist, TagLib::String::UTF8));
    tag.setAlbum(TagLib::String(f.album, TagLib::String::UTF8));
    tag.setComment(TagLib::String(f.comment, TagLib::String::UTF8));
    tag.setYear(static_cast<unsigned>(leadingNumber(f.year)));
    // ID3v1 stores the track in one byte, so track 300 is written as 0, meaning none.
    tag.setTrack(f.track > 0 && f.track < 256 ? static_cast<unsigned>(f.track) : 0);
    // A number that names a genre wins over the text; otherwise the text is looked up, and 255 is
    // written when that fails as well.
    const int number =
        !TagText::genreName(f.genreNumber).empty() ? f.genreNumber : TagText::genreNumber(f.genre);
    tag.setGenreNumber(number >= 0 ? static_cast<unsigned>(number) : 255);
    const TagLib::ByteVector data = tag.render();
    // The length is passed along because the rendered tag can hold NUL bytes, at which a plain C
    // string would end.
    return std::string(data.data(), data.size());
}

// Builds a whole LIST chunk, header included, from the new fields and what is worth keeping of
// oldList, an INFO payload that may be empty.
std::string RmpTags::renderInfoList(const TagFields &f, const std::string &oldList, bool writeV1)
{
    const SubChunks old = parseInfo(oldList);
    auto oldValue = [&](const char *id) -> std::string {
        for (const auto &[oid, bytes] : old)
            if (oid == id)
                return bytes;
        return {};
    };
    TagFields fields = f;
    // Genre is the one field that falls back on the old list when left empty. When the number
    // names a genre, that name replaces the text, so INFO and IID3 agree.
    if (TagText::genreName(fields.genreNumber).empty() && fields.genre.empty())
        fields.genre = infoText(oldValue("IGNR")); // keep the file's genre
    else if (!TagText::genreName(fields.genreNumber).empty())
        fields.genre = TagText::genreName(fields.genreNumber);

    const std::pair<const char *, std::string> written[] = {
        {"INAM", fields.title},
        {"IART", fields.artist},
        {"IPRD", fields.album},
        {"ICMT", fields.comment},
        {"ICRD", fields.year},
        {"IGNR", fields.genre},
        {"IPRT", fields.track > 0 ? std::to_string(fields.track) : std::string()},
    };
    std::string body = "INFO";
    for (const auto &[id, text] : written) {
        if (text.empty())
            continue;
        // The closing NUL counts in the size: a two-letter ASCII title gives a size of 3, followed
        // by a pad byte.
        appendSubChunk(&body, id, ShiftJis::encodeLegacy(text, ShiftJis::Fallback::Utf8) + '\0');
    }
    for (const auto &[id, bytes] : old) {
        // Ids in the table count as covered even when their text is empty, so clearing a title
        // removes the old INAM instead of bringing it back. Sub-chunks with other ids are carried
        // over in their old order.
        bool covered = id == "IID3";
        for (const auto &w : written)
            covered = covered || id == w.first;
        if (!covered)
            appendSubChunk(&body, id.c_str(), bytes);
    }
    // IID3 goes last, where the tools that made RMP files put it.
    // An IID3 already there is kept in step with the INFO fields.
    const std::string id3v1 = writeV1 || !oldValue("IID3").empty() ? renderId3v1(fields) : std::string();
    if (!id3v1.empty())
        appendSubChunk(&body, "IID3", id3v1);
    // Each sub-chunk is padded to an even length and "INFO" is 4 bytes, so the body is even and
    // the list needs no pad byte of its own.
    return RiffFile::chunkHeader("LIST", static_cast<uint32_t>(body.size())) + body;
}

namespace
{

// Copies the chunks of source to fd (all but those in `replaced`, and with
// dropInfo the LIST/INFO chunk and any LIST cut short), then `tail`.
bool writeChunks(const std::string &source, const RiffFile &riff, int fd, std::string *error,
                 const std::vector<std::string> &replaced, const std::string &tail, bool dropInfo)
{
    // The size sum and the copy loop both ask this one test; if they differed, the RIFF size would
    // not match the chunks written.
    const auto copied = [&](const RiffChunk &c) {
        return !(dropInfo && c.id == "LIST" && (c.listType == "INFO" || c.damagedList)) &&
               std::find(replaced.begin(), replaced.end(), c.id) == replaced.end();
    };
    // Starts with the form type's 4 bytes. The tail is added as it is, so it has to consist of
    // complete chunks, pad bytes included. A 1001-byte data chunk and a tail of 100 give 4 + 100 +
    // 8 + 1001 + 1 = 1114.
    uint64_t total = 4 + tail.size();
    for (const RiffChunk &c : riff.chunks)
        if (copied(c))
            total += 8 + c.size + (c.size & 1);
    // With the total within 32 bits, each copied chunk's size is too, so the casts below lose
    // nothing.
    if (total > 0xFFFFFFFFull) {
        *error = "The file is too large for RIFF.";
        return false;
    }
    std::string head = RiffFile::chunkHeader("RIFF", static_cast<uint32_t>(total)) + riff.form;
    bool ok = ConvertersTempFile::writeAll(fd, head.data(), head.size());
    for (const RiffChunk &c : riff.chunks) {
        // After a failure nothing more is written, so errno still describes the failed write when
        // the message is made.
        if (!ok || !copied(c))
            continue;
        // c.size is what the file really holds, so a chunk that claimed more gets a size that
        // matches its bytes.
        const std::string h = RiffFile::chunkHeader(c.id.c_str(), static_cast<uint32_t>(c.size));
        ok = ConvertersTempFile::writeAll(fd, h.data(), h.size()) &&
             ConvertersTempFile::copyRange(source, c.dataOffset, c.size, fd) &&
             ((c.size & 1) == 0 || ConvertersTempFile::writeAll(fd, "", 1));
    }
    ok = ok && ConvertersTempFile::writeAll(fd, tail.data(), tail.size());
    if (!ok)
        *error = systemFailure("Cannot write the new file", errno, kOnFile);
    return ok;
}

} // namespace

bool RmpTags::rewrite(const std::string &source, const RiffFile &riff, int fd, const TagFields &fields,
                      bool writeV1, std::string *error, const std::vector<std::string> &replaced,
                      const std::string &trailing)
{
    // The old payload is read from source before writing, so that sub-chunks the fields do not
    // cover live on in the new list. The chunks in trailing follow the list, and can take the
    // place of those left out through replaced.
    const std::string list = renderInfoList(fields, infoPayload(source, riff), writeV1) + trailing;
    return writeChunks(source, riff, fd, error, replaced, list, true);
}

bool RmpTags::rewriteKeepingInfo(const std::string &source, const RiffFile &riff, int fd, std::string *error,
                                 const std::vector<std::string> &replaced, const std::string &trailing)
{
    // Here LIST chunks are copied byte for byte, damaged ones included, unless replaced names
    // them.
    return writeChunks(source, riff, fd, error, replaced, trailing, false);
}

} // namespace engine
