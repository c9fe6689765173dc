/*
 * Turns the Vorbis comments of FLAC, Ogg Vorbis and Opus files into TagFields and back through
 * TagLib. Reading and both kinds of writing go through openXiph, which hides the container and
 * hands over one comment block to work on. Writers change that block in memory, and the file
 * itself changes at the closing save(). The caller supplies the kind, and a file that does not
 * parse as that kind ends in an error.
 */
#include "XiphTags.h"

#include <taglib/flacfile.h>
#include <taglib/id3v2framefactory.h>
#include <taglib/opusfile.h>
#include <taglib/tfilestream.h>
#include <taglib/vorbisfile.h>
#include <taglib/xiphcomment.h>

#include <memory>

#include "SoundFile.h"

namespace engine
{

namespace
{

using TagLib::String;

// The file and its comment block, whatever the container.
struct Opened {
    // Owns the comment block too, so comment is valid just as long as this object lives.
    std::unique_ptr<TagLib::File> file;
    TagLib::Ogg::XiphComment *comment = nullptr;
};

// The stream is borrowed, not owned: callers declare it before the Opened so that it is destroyed
// after the file using it. create matters for FLAC alone, where false leaves comment null if the
// file has no block.
Opened openXiph(TagLib::IOStream *stream, XiphKind kind, bool create)
{
    Opened o;
    switch (kind) {
    case XiphKind::Flac: {
        // The last argument skips the audio properties, which tag work does not need. The typed
        // pointer is kept because xiphComment() is not part of TagLib::File.
        auto *flac = new TagLib::FLAC::File(stream, TagLib::ID3v2::FrameFactory::instance(), false);
        o.file.reset(flac);
        if (flac->isValid())
            o.comment = flac->xiphComment(create);
        break;
    }
    case XiphKind::Vorbis: {
        auto *vorbis = new TagLib::Ogg::Vorbis::File(stream, false);
        o.file.reset(vorbis);
        if (vorbis->isValid())
            o.comment = vorbis->tag();
        break;
    }
    case XiphKind::Opus: {
        auto *opus = new TagLib::Ogg::Opus::File(stream, false);
        o.file.reset(opus);
        if (opus->isValid())
            o.comment = opus->tag();
        break;
    }
    // file stays null here, which is why callers test o.file before isValid().
    case XiphKind::None:
        break;
    }
    return o;
}

// The lookup is exact and TagLib keeps its keys in upper case, so name must be upper case. Of
// several values the first is taken; a missing field gives an empty string.
std::string first(const TagLib::Ogg::XiphComment &c, const char *name)
{
    const TagLib::Ogg::FieldListMap &fields = c.fieldListMap();
    const auto it = fields.find(name);
    return it == fields.end() || it->second.isEmpty() ? std::string() : it->second.front().to8Bit(true);
}

// "3", "03" or "3/12": the number in front.
int leadingNumber(const std::string &text)
{
    long long n = 0;
    size_t i = 0;
    // Stopping after nine digits keeps the result at 999999999 or less, which fits an int. "3/12"
    // stops at the slash and gives 3; text without a leading digit gives 0.
    for (; i < text.size() && i < 9 && text[i] >= '0' && text[i] <= '9'; ++i)
        n = n * 10 + (text[i] - '0');
    return static_cast<int>(n);
}

const char *commentField(const TagLib::Ogg::XiphComment &c)
{
    // DESCRIPTION is chosen just when it stands alone; with both or neither it is COMMENT. Reader
    // and writer share this choice, so an edited comment goes back to the field it was read from.
    return c.contains("COMMENT") || !c.contains("DESCRIPTION") ? "COMMENT" : "DESCRIPTION";
}

// The final true replaces all values already stored under the name instead of adding another.
void put(TagLib::Ogg::XiphComment *c, const char *name, const std::string &value)
{
    if (value.empty())
        c->removeFields(name);
    else
        c->addField(name, String(value, String::UTF8), true);
}

} // namespace

std::optional<TagFields> XiphTags::read(const std::string &path, XiphKind kind, std::string *error)
{
    const std::optional<SoundFile> sound = SoundFile::open(path, error);
    if (!sound)
        return std::nullopt;
    TagLib::FileStream stream(sound->duplicate(), true);
    const Opened o = openXiph(&stream, kind, false);
    if (!o.file || !o.file->isValid()) {
        *error = "The file cannot be read.";
        return std::nullopt;
    }
    TagFields f;
    // Without a block f keeps its defaults and falls into the no-tag error below.
    if (o.comment) {
        const TagLib::Ogg::XiphComment &c = *o.comment;
        f.title = first(c, "TITLE");
        f.artist = first(c, "ARTIST");
        f.album = first(c, "ALBUM");
        f.year = first(c, "DATE");
        f.genre = first(c, "GENRE");
        f.track = leadingNumber(first(c, "TRACKNUMBER"));
        f.comment = first(c, commentField(c));
        f.genreNumber = TagText::genreNumber(f.genre);
    }
    if (f.empty()) {
        *error = "The file has no tag.";
        return std::nullopt;
    }
    return f;
}

// An empty year is a prefix of any date, so it is tested on its own to let put remove DATE. With
// year "2024" a stored "2024-05-01" stays, while "2023" replaces it. A genre number found in the
// table wins over the genre text.
bool XiphTags::writeInPlace(const std::string &path, XiphKind kind, const TagFields &f, std::string *error)
{
    TagLib::FileStream stream(path.c_str());
    const Opened o = openXiph(&stream, kind, true);
    // TagLib falls back to read-only when it cannot open a file for writing, so this is checked
    // before any field changes.
    if (!o.file || !o.file->isValid() || o.file->readOnly() || !o.comment) {
        *error = "TagLib cannot handle this file.";
        return false;
    }
    TagLib::Ogg::XiphComment *c = o.comment;
    put(c, "TITLE", f.title);
    put(c, "ARTIST", f.artist);
    put(c, "ALBUM", f.album);
    // A full date ("2024-05-01") whose year is the one written stays whole.
    if (first(*c, "DATE").rfind(f.year, 0) != 0 || f.year.empty())
        put(c, "DATE", f.year);
    // Zero or less means no track number, and the empty string makes put remove the field.
    put(c, "TRACKNUMBER", f.track > 0 ? std::to_string(f.track) : std::string());
    put(c, commentField(*c), f.comment);
    // As for the other tags: a number outside the table with no name keeps
    // the file's genre.
    if (const std::string name = TagText::genreName(f.genreNumber); !name.empty())
        put(c, "GENRE", name);
    else if (!f.genre.empty())
        put(c, "GENRE", f.genre);
    if (!o.file->save()) {
        *error = "The tag could not be saved.";
        return false;
    }
    return true;
}

// names and values pair up by index, and surplus entries of the longer list are ignored. Removing
// before adding leaves at most one value per name.
bool XiphTags::writeGainsInPlace(const std::string &path, XiphKind kind,
                                 const std::vector<std::string> &names,
                                 const std::vector<std::string> &values, std::string *error)
{
    TagLib::FileStream stream(path.c_str());
    const Opened o = openXiph(&stream, kind, true);
    if (!o.file || !o.file->isValid() || o.file->readOnly() || !o.comment) {
        *error = "TagLib cannot handle this file.";
        return false;
    }
    // Field names are kept upper case by TagLib: one removal takes every case.
    for (size_t i = 0; i < names.size() && i < values.size(); ++i) {
        o.comment->removeFields(TagLib::String(names[i], TagLib::String::UTF8));
        if (!values[i].empty())
            o.comment->addField(TagLib::String(names[i], TagLib::String::UTF8),
                                TagLib::String(values[i], TagLib::String::UTF8));
    }
    if (!o.file->save()) {
        *error = "The tag could not be saved.";
        return false;
    }
    return true;
}

} // namespace engine
