#include "TagIO.h"
#include "EngineInternal.h"

#include <taglib/apetag.h>
#include <taglib/commentsframe.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2tag.h>
#include <taglib/infotag.h>
#include <taglib/mpegfile.h>
#include <taglib/tbytevectorstream.h>
#include <taglib/textidentificationframe.h>
#include <taglib/tfilestream.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "ContentProbe.h"
#include "ConvertersTempFile.h"
#include "Decoder.h"
#include "FileIdentity.h"
#include "Id3v2ExtendedTag.h"
#include "RiffFile.h"
#include "RmpTags.h"
#include "SoundFile.h"
#include "XiphTags.h"

namespace engine
{

namespace
{

using TagLib::ByteVector;
using TagLib::String;

TagFields fromTag(const TagLib::Tag &tag)
{
    TagFields f;
    f.title = toUtf8(tag.title());
    f.artist = toUtf8(tag.artist());
    f.album = toUtf8(tag.album());
    f.comment = toUtf8(tag.comment());
    f.genre = toUtf8(tag.genre());
    f.year = tag.year() ? std::to_string(tag.year()) : std::string();
    f.track = tag.track() < 0x7FFFFFFF ? static_cast<int>(tag.track()) : 0;
    f.genreNumber = TagText::genreNumber(f.genre);
    return f;
}

unsigned yearNumber(const std::string &year)
{
    unsigned n = 0;
    for (size_t i = 0; i < year.size() && i < 4 && year[i] >= '0' && year[i] <= '9'; ++i)
        n = n * 10 + static_cast<unsigned>(year[i] - '0');
    return n;
}

// The genre text to write, or nullopt to keep the file's genre.
std::optional<std::string> genreToWrite(const TagFields &f)
{
    std::string name = TagText::genreName(f.genreNumber);
    if (!name.empty())
        return name;
    if (!f.genre.empty())
        return f.genre;
    return std::nullopt;
}

void applyFields(TagLib::Tag *tag, const TagFields &f)
{
    tag->setTitle(fromUtf8(f.title));
    tag->setArtist(fromUtf8(f.artist));
    tag->setAlbum(fromUtf8(f.album));
    tag->setComment(fromUtf8(f.comment));
    tag->setYear(yearNumber(f.year));
    tag->setTrack(f.track > 0 ? static_cast<unsigned>(f.track) : 0);
    if (auto genre = genreToWrite(f))
        tag->setGenre(fromUtf8(*genre));
}

// The ID3v2 version a write gives the tag: a v2.3 tag stays v2.3 (older
// players and car stereos read no other); v2.4 for anything else or none.
TagLib::ID3v2::Version versionToKeep(TagLib::ID3v2::Tag *tag)
{
    return tag && tag->header()->majorVersion() == 3 ? TagLib::ID3v2::v3 : TagLib::ID3v2::v4;
}

// A frame's text in the encoding the version allows: UTF-8 in v2.4, so
// Japanese survives and nothing is left for a Latin-1 reader to guess at; in
// v2.3, which knows no UTF-8, plain ASCII as Latin-1 and anything else as
// UTF-16 with its byte-order mark.
String::Type encodingFor(const String &text, TagLib::ID3v2::Version version)
{
    if (version == TagLib::ID3v2::v4)
        return String::UTF8;
    return text.isAscii() ? String::Latin1 : String::UTF16;
}

void applyId3v2(TagLib::ID3v2::Tag *tag, const TagFields &f, TagLib::ID3v2::Version version)
{
    applyFields(tag, f);
    for (TagLib::ID3v2::Frame *frame : tag->frameList()) {
        if (auto *text = dynamic_cast<TagLib::ID3v2::TextIdentificationFrame *>(frame))
            text->setTextEncoding(encodingFor(text->toString(), version));
        else if (auto *comment = dynamic_cast<TagLib::ID3v2::CommentsFrame *>(frame))
            comment->setTextEncoding(encodingFor(comment->description() + comment->text(), version));
    }
}

// What one write changes: the fields (all of them, or none when null) and the
// ReplayGain fields (none when null).
struct Edit {
    const TagFields *fields = nullptr;
    const GainTags *gains = nullptr;
    bool writeV1 = false;
    bool writeV2 = false;
};

const char *const kGainNames[] = {"REPLAYGAIN_TRACK_GAIN", "REPLAYGAIN_TRACK_PEAK", "REPLAYGAIN_ALBUM_GAIN",
                                  "REPLAYGAIN_ALBUM_PEAK"};

// The four values as text, in the order of kGainNames; empty for one not written.
std::vector<std::string> gainTexts(const GainTags &g)
{
    const auto gain = [](double db) {
        char text[32];
        std::snprintf(text, sizeof text, "%.2f dB", db);
        return std::string(text);
    };
    const auto peak = [](double linear) {
        char text[32];
        std::snprintf(text, sizeof text, "%.6f", linear);
        return std::string(text);
    };
    return {gain(g.trackGain), peak(g.trackPeak), g.albumGain ? gain(*g.albumGain) : std::string(),
            g.albumGain && g.albumPeak ? peak(*g.albumPeak) : std::string()};
}

std::vector<std::string> gainNames()
{
    return {std::begin(kGainNames), std::end(kGainNames)};
}

bool isGainName(const String &name)
{
    const String upper = name.upper();
    for (const char *n : kGainNames)
        if (upper == n)
            return true;
    return false;
}

void applyGains(TagLib::ID3v2::Tag *tag, const GainTags &g)
{
    TagLib::ID3v2::FrameList old;
    for (TagLib::ID3v2::Frame *frame : tag->frameList("TXXX"))
        if (const auto *t = dynamic_cast<TagLib::ID3v2::UserTextIdentificationFrame *>(frame);
            t && isGainName(t->description()))
            old.append(frame);
    for (TagLib::ID3v2::Frame *frame : old)
        tag->removeFrame(frame);
    const std::vector<std::string> texts = gainTexts(g);
    for (size_t i = 0; i < texts.size(); ++i) {
        if (texts[i].empty())
            continue;
        auto *frame = new TagLib::ID3v2::UserTextIdentificationFrame(String::Latin1);
        frame->setDescription(kGainNames[i]);
        frame->setText(String(texts[i], String::Latin1));
        tag->addFrame(frame);
    }
}

void applyEdit(TagLib::ID3v2::Tag *tag, const Edit &e, TagLib::ID3v2::Version version)
{
    if (e.fields)
        applyId3v2(tag, *e.fields, version);
    if (e.gains)
        applyGains(tag, *e.gains);
}

// Whether a tag stands where TagLib reads MPEG tags: ID3v2 at the start,
// ID3v1 or APEv2 at the end. Without one TagLib looks for an ID3v2 tag up to
// the first frame it accepts, and it accepts no free-format frame: an untagged
// free-format hour is read through to its end before "no tag".
bool mayHoldTag(const SoundFile &in)
{
    const int64_t size = in.size();
    const auto at = [&](int64_t offset, const char *magic, size_t n) {
        char buf[8] = {};
        if (offset < 0 || offset + static_cast<int64_t>(n) > size)
            return false;
        return in.readExactly(offset, buf, n) && std::memcmp(buf, magic, n) == 0;
    };
    return at(0, "ID3", 3) || at(size - 128, "TAG", 3) || at(size - 32, "APETAGEX", 8) ||
           at(size - 160, "APETAGEX", 8);
}

// TagLib reads the sound file through a descriptor SoundFile opened, so it
// never opens a pipe or a device by name itself.
struct TagLibStream {
    explicit TagLibStream(const SoundFile &file) : stream(file.duplicate(), true) {}
    TagLib::FileStream stream;
};

std::optional<TagFields> readMpeg(const std::string &path, std::string *error)
{
    const std::optional<SoundFile> sound = SoundFile::open(path, error);
    if (!sound)
        return std::nullopt;
    if (!mayHoldTag(*sound)) {
        *error = "The file has no tag.";
        return std::nullopt;
    }
    TagLibStream in(*sound);
    TagLib::MPEG::File file(&in.stream, TagLib::ID3v2::FrameFactory::instance(), kOnFile);
    if (!file.isValid()) {
        *error = "The file cannot be read.";
        return std::nullopt;
    }
    if (const auto extended = Id3v2ExtendedTag::read(path); extended && !extended->isEmpty())
        return fromTag(*extended);
    // A tag that holds no field (only ReplayGain values, say) leaves the word
    // to the tags after it.
    if (file.hasID3v2Tag() && !file.ID3v2Tag()->isEmpty())
        if (TagFields f = fromTag(*file.ID3v2Tag()); !f.empty())
            return f;
    if (file.hasID3v1Tag() && !file.ID3v1Tag()->isEmpty()) {
        TagFields f = fromTag(*file.ID3v1Tag());
        const unsigned number = file.ID3v1Tag()->genreNumber();
        f.genreNumber = TagText::genreName(static_cast<int>(number)).empty() ? -1 : static_cast<int>(number);
        return f;
    }
    // Last, an APEv2 tag (left by some taggers in place of ID3).
    if (file.hasAPETag() && !file.APETag()->isEmpty())
        return fromTag(*file.APETag());
    *error = "The file has no tag.";
    return std::nullopt;
}

// The ID3v2 tag of a WAV lives in a chunk of its own ("id3 " or "ID3 ").
const RiffChunk *id3Chunk(const RiffFile &riff)
{
    const RiffChunk *c = riff.find("id3 ");
    return c ? c : riff.find("ID3 ");
}

// Larger ID3 chunks are not read into memory (the sound still plays).
constexpr uint64_t kMaxId3ChunkBytes = 64u << 20;

// The bytes of a WAV's ID3 chunk as TagLib reads an MPEG file's tag: from a
// stream in memory, so TagLib never walks the WAV's chunks itself.
struct Id3ChunkTag {
    explicit Id3ChunkTag(const std::string &bytes)
        : stream(ByteVector(bytes.data(), static_cast<unsigned int>(bytes.size()))),
          file(&stream, TagLib::ID3v2::FrameFactory::instance(), false)
    {
    }
    TagLib::ByteVectorStream stream;
    TagLib::MPEG::File file;
};

// The ID3 chunk's payload; empty when there is none or it cannot be trusted.
std::string id3ChunkBytes(const std::string &path, const RiffFile &riff)
{
    const RiffChunk *c = id3Chunk(riff);
    std::string bytes;
    if (!c || c->truncated || c->size < 10 || c->size > kMaxId3ChunkBytes ||
        !RiffFile::readBytes(path, c->dataOffset, c->size, &bytes) || bytes.compare(0, 3, "ID3") != 0)
        return {};
    return bytes;
}

// A WAV's tag from the engine's own chunk list: the ID3 chunk, else the INFO list.
std::optional<TagFields> readWav(const std::string &path, std::string *error)
{
    const std::optional<RiffFile> riff = RiffFile::scan(path, error);
    if (!riff)
        return std::nullopt;
    if (const std::string id3 = id3ChunkBytes(path, *riff); !id3.empty()) {
        Id3ChunkTag tag(id3);
        if (tag.file.hasID3v2Tag() && !tag.file.ID3v2Tag()->isEmpty())
            if (TagFields f = fromTag(*tag.file.ID3v2Tag()); !f.empty())
                return f;
    }
    if (auto f = RmpTags::read(path, *riff))
        return f;
    *error = "The file has no tag.";
    return std::nullopt;
}

// Writes the WAV source (scanned as riff) to fd with the tag: its chunks
// copied, the INFO list and the ID3 chunk (with writeV2, or when it had one,
// so it never wins with stale fields at the next read) written new at the end.
bool rewriteWav(const std::string &source, const RiffFile &riff, int fd, const Edit &e, std::string *error)
{
    std::string id3;
    if (e.writeV2 || e.gains || id3Chunk(riff)) {
        Id3ChunkTag tag(id3ChunkBytes(source, riff));
        // The chunk's tag keeps its version, as a song's does.
        const TagLib::ID3v2::Version version =
            versionToKeep(tag.file.hasID3v2Tag() ? tag.file.ID3v2Tag() : nullptr);
        applyEdit(tag.file.ID3v2Tag(true), e, version);
        const ByteVector rendered = tag.file.ID3v2Tag()->render(version);
        const std::string bytes(rendered.data(), rendered.size());
        // The chunk keeps the name the file gave it ("id3 " for a new one).
        const RiffChunk *old = id3Chunk(riff);
        id3 = RiffFile::chunkHeader(old ? old->id.c_str() : "id3 ", static_cast<uint32_t>(bytes.size())) +
              bytes;
        if (bytes.size() & 1)
            id3.push_back('\0');
    }
    if (!e.fields)
        return RmpTags::rewriteKeepingInfo(source, riff, fd, error, {"id3 ", "ID3 "}, id3);
    return RmpTags::rewrite(source, riff, fd, *e.fields, false, error, {"id3 ", "ID3 "}, id3);
}

// Rewrites the size of the untrusted ID3v2 tag in fd so that it ends where the
// probe found the audio.
bool endTagAtAudio(int fd, const ContentProbe &probe, std::string *error)
{
    unsigned char head[10];
    if (pread(fd, head, sizeof head, probe.untrustedTagAt) != static_cast<ssize_t>(sizeof head)) {
        *error = "Cannot copy the file.";
        return false;
    }
    head[5] &= static_cast<unsigned char>(~0x10); // no footer: the frames run up to the audio
    const int64_t size = probe.start - probe.untrustedTagAt - 10;
    if (size < 0 || size >= (1 << 28)) {
        *error = "The file's ID3v2 tag cannot be rewritten.";
        return false;
    }
    for (int i = 0; i < 4; ++i)
        head[6 + i] = static_cast<unsigned char>((size >> (7 * (3 - i))) & 0x7F);
    if (pwrite(fd, head, sizeof head, probe.untrustedTagAt) != static_cast<ssize_t>(sizeof head)) {
        *error = "Cannot copy the file.";
        return false;
    }
    return true;
}

XiphKind xiphKind(SoundFileKind kind)
{
    switch (kind) {
    case SoundFileKind::Flac:
        return XiphKind::Flac;
    case SoundFileKind::Vorbis:
        return XiphKind::Vorbis;
    case SoundFileKind::Opus:
        return XiphKind::Opus;
    default:
        return XiphKind::None;
    }
}

// Whether the tag was written into the room the file's own tag takes.
enum class Fit { Written, NoRoom, Failed };

// Writes the tags into the file itself when the new ID3v2 tag fits in the old
// one and its padding: the ID3v2 bytes are overwritten in place, padded to
// the old length, and the ID3v1 tag is overwritten or added at the end, so
// the audio bytes are never touched and the file stays the same file.
Fit writeMpegIfItFits(const std::string &path, const Edit &e, std::string *error)
{
    TagLib::ByteVector block;
    {
        TagLib::MPEG::File file(path.c_str(), false);
        if (!file.isValid() || file.readOnly())
            return Fit::NoRoom; // the rewrite tells why
        // A write of the gains alone leaves the ID3v1 tag, which has no place for them.
        const bool writeV1 = e.fields && (e.writeV1 || file.hasID3v1Tag());
        const bool writeV2 = e.gains || e.writeV2 || file.hasID3v2Tag();
        if (writeV2) {
            TagLib::ID3v2::Tag *tag = file.hasID3v2Tag() ? file.ID3v2Tag() : nullptr;
            if (!tag)
                return Fit::NoRoom;
            const unsigned room = tag->header()->completeTagSize();
            const TagLib::ID3v2::Version version = versionToKeep(tag);
            applyEdit(tag, e, version);
            // An empty tag would be cut out of the file; a tag with a footer
            // takes no padding.
            if (tag->isEmpty() || tag->header()->footerPresent())
                return Fit::NoRoom;
            // Only a tag that stands at the start is rewritten in place.
            unsigned char head[10];
            const std::optional<SoundFile> sound = SoundFile::open(path, error);
            if (!sound || !sound->readExactly(0, head, sizeof head) || std::memcmp(head, "ID3", 3) != 0)
                return Fit::NoRoom;
            uint32_t size = 0;
            for (int i = 6; i < 10; ++i)
                size = (size << 7) | (head[i] & 0x7Fu);
            if (size + 10 != room || int64_t(room) > sound->size())
                return Fit::NoRoom;
            block = tag->render(version);
            if (block.size() < 10 || block.size() > room)
                return Fit::NoRoom;
            // The rest of the room becomes padding: zeros counted in the size.
            const uint32_t frames = room - 10;
            for (int i = 0; i < 4; ++i)
                block[6 + i] = static_cast<char>((frames >> (7 * (3 - i))) & 0x7F);
            block[5] = static_cast<char>(static_cast<unsigned char>(block[5]) & ~0x10u);
            block.resize(room, '\0');
        }
        if (writeV1) {
            applyFields(file.ID3v1Tag(true), *e.fields);
            if (!file.save(TagLib::MPEG::File::ID3v1, TagLib::File::StripNone, TagLib::ID3v2::v4,
                           TagLib::File::DoNotDuplicate)) {
                *error = "The tag could not be saved.";
                return Fit::Failed;
            }
        }
    }
    if (block.isEmpty())
        return Fit::Written;
    const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
    bool ok = fd >= 0 && pwrite(fd, block.data(), block.size(), 0) == static_cast<ssize_t>(block.size()) &&
              fsync(fd) == 0;
    if (!ok)
        *error = "The tag could not be saved: " + std::string(std::strerror(errno)) + ".";
    if (fd >= 0)
        close(fd);
    return ok ? Fit::Written : Fit::Failed;
}

} // namespace

SoundFileKind TagIO::kindOf(const std::string &path, std::string *error)
{
    std::string ignored;
    const std::optional<SoundFile> in = SoundFile::open(path, error ? error : &ignored);
    if (!in)
        return SoundFileKind::Unreadable;
    switch (XiphFile::kindOf(*in)) {
    case XiphKind::Flac:
        return SoundFileKind::Flac;
    case XiphKind::Vorbis:
        return SoundFileKind::Vorbis;
    case XiphKind::Opus:
        return SoundFileKind::Opus;
    case XiphKind::None:
        break;
    }
    char head[12] = {};
    if (in->readExactly(0, head, sizeof head) && std::string(head, 4) == "RIFF") {
        const std::string form(head + 8, 4);
        if (form == "WAVE")
            return SoundFileKind::Wav;
        if (form == "RMP3")
            return SoundFileKind::Rmp;
    }
    return SoundFileKind::Mpeg;
}

std::optional<TagFields> TagIO::read(const std::string &path, std::string *error)
{
    TagText::installHandlers();
    const SoundFileKind kind = kindOf(path, error);
    switch (kind) {
    case SoundFileKind::Unreadable:
        return std::nullopt;
    case SoundFileKind::Wav:
        return readWav(path, error);
    case SoundFileKind::Rmp: {
        auto riff = RiffFile::scan(path, error);
        if (!riff)
            return std::nullopt;
        auto f = RmpTags::read(path, *riff);
        if (!f)
            *error = "The file has no tag.";
        return f;
    }
    case SoundFileKind::Flac:
    case SoundFileKind::Vorbis:
    case SoundFileKind::Opus:
        return XiphTags::read(path, xiphKind(kind), error);
    case SoundFileKind::Mpeg:
        break;
    }
    return readMpeg(path, error);
}

std::string TagIO::wavId3Tag(const std::string &path)
{
    std::string ignored;
    if (kindOf(path, &ignored) != SoundFileKind::Wav)
        return {};
    const std::optional<RiffFile> riff = RiffFile::scan(path, &ignored);
    return riff ? id3ChunkBytes(path, *riff) : std::string();
}

namespace
{

bool writeMpegEdit(const std::string &path, const Edit &e, std::string *error)
{
    TagText::installHandlers();
    TagLib::MPEG::File file(path.c_str(), kOnFile);
    if (!file.isValid() || file.readOnly()) {
        *error = "TagLib cannot handle this MPEG file.";
        return false;
    }
    // A tag of the other version already there is kept in step, so the file
    // never holds two tags that disagree.
    const bool writeV1 = e.fields && (e.writeV1 || file.hasID3v1Tag());
    const bool writeV2 = e.gains || e.writeV2 || file.hasID3v2Tag();
    const TagLib::ID3v2::Version version = versionToKeep(file.hasID3v2Tag() ? file.ID3v2Tag() : nullptr);
    int tags = 0;
    if (writeV2) {
        applyEdit(file.ID3v2Tag(true), e, version);
        tags |= TagLib::MPEG::File::ID3v2;
    }
    if (writeV1) {
        applyFields(file.ID3v1Tag(true), *e.fields);
        tags |= TagLib::MPEG::File::ID3v1;
    }
    if (tags && !file.save(tags, TagLib::File::StripNone, version, TagLib::File::DoNotDuplicate)) {
        *error = "The tag could not be saved.";
        return false;
    }
    return true;
}

bool writeEdit(const std::string &path, const Edit &e, std::string *error);

} // namespace

bool TagIO::writeMpegInPlace(const std::string &path, const TagFields &f, bool writeV1, bool writeV2,
                             std::string *error)
{
    return writeMpegEdit(path, Edit{&f, nullptr, writeV1, writeV2}, error);
}

bool TagIO::write(const std::string &path, const TagFields &f, bool writeV1, bool writeV2, std::string *error)
{
    return writeEdit(path, Edit{&f, nullptr, writeV1, writeV2}, error);
}

bool TagIO::writeGains(const std::string &path, const GainTags &gains, std::string *error)
{
    return writeEdit(path, Edit{nullptr, &gains, false, true}, error);
}

namespace
{

bool writeEdit(const std::string &path, const Edit &e, std::string *error)
{
    TagText::installHandlers();
    const SoundFileKind kind = TagIO::kindOf(path, error);
    if (kind == SoundFileKind::Unreadable)
        return false;
    if (!e.fields && kind == SoundFileKind::Rmp) {
        *error = "An RMP file's tag has no place for ReplayGain values.";
        return false;
    }
    // Through a link, the file it points to is the one to replace.
    char *resolved = realpath(path.c_str(), nullptr);
    if (resolved) {
        const std::string target = resolved;
        free(resolved);
        if (target != path)
            return writeEdit(target, e, error);
    }
    // The copy replaces the file by a rename, which the folder allows even
    // for a file its owner made read-only: the file's own mode decides.
    if (access(path.c_str(), W_OK) != 0) {
        *error = systemFailure("The file is read-only", errno, kOnFile);
        return false;
    }
    std::optional<RiffFile> riff;
    ContentProbe mpeg;
    if (kind == SoundFileKind::Mpeg &&
        (mpeg = ContentProbe::probe(path, error)).kind != ContentProbe::Kind::Mpeg) {
        // The tag editor tells its reasons apart by these words.
        *error = "The file holds no MPEG audio.";
        return false; // never put a tag on something that is not MPEG audio
    }
    if (kind == SoundFileKind::Rmp && (!(riff = RiffFile::scan(path, error)) || !riff->find("data"))) {
        if (riff)
            *error = "The RMP file has no data chunk.";
        return false;
    }
    if (kind == SoundFileKind::Wav) {
        // Only a WAV that plays gets a tag: its sound is checked the way the
        // player opens it (the clean view for PCM, the MPEG decoder for MPEG
        // audio), so no library ever walks its chunks.
        std::string reason;
        if (!openDecoder(path, &reason)) {
            *error = "The WAV file cannot be read as sound: " + reason;
            return false;
        }
        if (!(riff = RiffFile::scan(path, error)))
            return false;
    }

    // A tag that fits in the room of the old one goes straight into the file.
    if (kind == SoundFileKind::Mpeg && mpeg.untrustedTagAt < 0) {
        switch (writeMpegIfItFits(path, e, error)) {
        case Fit::Written:
            return true;
        case Fit::Failed:
            return false;
        case Fit::NoRoom:
            break;
        }
    }

    // Otherwise the new file is made as a copy. A file with one name in a
    // folder that takes new files is replaced by it (whole or not at all),
    // once the copy has the file's owner, mode and extended attributes; any
    // other (several names, a read-only folder, an owner this user cannot
    // give) gets the copy's bytes written into itself, so that it stays the
    // same file under every name.
    bool byCopy = FileIdentity::replaceableByCopy(path);
    std::optional<ConvertersTempFile> scratch =
        byCopy ? std::nullopt : ConvertersTempFile::create(path, error, FileIdentity::scratchFolder());
    std::optional<ConvertersTempFile> temp =
        scratch ? std::move(scratch) : ConvertersTempFile::create(path, error);
    if (!temp)
        return false;
    if (byCopy)
        byCopy = FileIdentity::copyTo(path, temp->fd());
    bool ok = false;
    if (kind == SoundFileKind::Rmp) {
        ok = RmpTags::rewrite(path, *riff, temp->fd(), *e.fields, e.writeV1, error);
    } else if (kind == SoundFileKind::Wav) {
        ok = rewriteWav(path, *riff, temp->fd(), e, error);
    } else {
        const std::optional<SoundFile> source = SoundFile::open(path, error);
        errno = 0;
        ok = source &&
             ConvertersTempFile::copyRange(path, 0, static_cast<uint64_t>(source->size()), temp->fd());
        if (!ok)
            *error = systemFailure("Cannot copy the file", source ? errno : 0, kOnFile);
        // A tag in front that claims more than the file holds would have TagLib
        // replace the audio with the new tag: the copy's tag ends where the
        // audio starts.
        if (ok && mpeg.untrustedTagAt >= 0)
            ok = endTagAtAudio(temp->fd(), mpeg, error);
        temp->closeFd();
        if (ok && xiphKind(kind) != XiphKind::None)
            ok = e.fields ? XiphTags::writeInPlace(temp->path(), xiphKind(kind), *e.fields, error)
                          : XiphTags::writeGainsInPlace(temp->path(), xiphKind(kind), gainNames(),
                                                        gainTexts(*e.gains), error);
        else if (ok)
            ok = writeMpegEdit(temp->path(), e, error);
    }
    if (!ok)
        return false;
    if (byCopy)
        return temp->commit(ConvertersTempFile::Replace::Allowed, error);
    temp->closeFd();
    return FileIdentity::writeInto(temp->path(), path, error);
}

} // namespace

} // namespace engine
