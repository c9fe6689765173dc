#include "TagIO.h"
#include "EngineInternal.h"

#include <taglib/apetag.h>
#include <taglib/commentsframe.h>
#include <taglib/id3v1genres.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2tag.h>
#include <taglib/infotag.h>
#include <taglib/mpegfile.h>
#include <taglib/textidentificationframe.h>
#include <taglib/tfilestream.h>
#include <taglib/wavfile.h>

#include <sndfile.h>

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>

#include "ContentProbe.h"
#include "ConvertersTempFile.h"
#include "Id3v2ExtendedTag.h"
#include "RiffFile.h"
#include "RmpTags.h"
#include "ShiftJis.h"
#include "SoundFile.h"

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
    s.resize(std::min(s.find('\0'), s.size()));
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

String fromUtf8(const std::string &s)
{
    return String(s, String::UTF8);
}
std::string toUtf8(const String &s)
{
    return s.to8Bit(true);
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
        const std::string bytes = ShiftJis::encodeLegacy(toUtf8(s), ShiftJis::Fallback::Utf8);
        return ByteVector(bytes.data(), static_cast<unsigned int>(bytes.size()));
    }
};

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
    f.genreNumber = TagIO::genreNumber(f.genre);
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
    std::string name = TagIO::genreName(f.genreNumber);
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

// ID3v2 frames in UTF-8, so Japanese survives and nothing is left for a
// Latin-1 reader to guess at.
void applyId3v2(TagLib::ID3v2::Tag *tag, const TagFields &f)
{
    applyFields(tag, f);
    for (TagLib::ID3v2::Frame *frame : tag->frameList()) {
        if (auto *text = dynamic_cast<TagLib::ID3v2::TextIdentificationFrame *>(frame))
            text->setTextEncoding(String::UTF8);
        else if (auto *comment = dynamic_cast<TagLib::ID3v2::CommentsFrame *>(frame))
            comment->setTextEncoding(String::UTF8);
    }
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
    if (file.hasID3v2Tag() && !file.ID3v2Tag()->isEmpty())
        return fromTag(*file.ID3v2Tag());
    if (file.hasID3v1Tag() && !file.ID3v1Tag()->isEmpty()) {
        TagFields f = fromTag(*file.ID3v1Tag());
        const unsigned number = file.ID3v1Tag()->genreNumber();
        f.genreNumber = TagIO::genreName(static_cast<int>(number)).empty() ? -1 : static_cast<int>(number);
        return f;
    }
    // Last, an APEv2 tag (left by some taggers in place of ID3).
    if (file.hasAPETag() && !file.APETag()->isEmpty())
        return fromTag(*file.APETag());
    *error = "The file has no tag.";
    return std::nullopt;
}

std::optional<TagFields> readWav(const std::string &path, std::string *error)
{
    const std::optional<SoundFile> sound = SoundFile::open(path, error);
    if (!sound)
        return std::nullopt;
    TagLibStream in(*sound);
    TagLib::RIFF::WAV::File file(&in.stream, kOnFile);
    if (!file.isValid()) {
        *error = "The file cannot be read.";
        return std::nullopt;
    }
    if (file.hasID3v2Tag() && !file.ID3v2Tag()->isEmpty())
        return fromTag(*file.ID3v2Tag());
    if (file.hasInfoTag() && !file.InfoTag()->isEmpty())
        return fromTag(*file.InfoTag());
    *error = "The file has no tag.";
    return std::nullopt;
}

// A WAV recorded as a stream (or never closed) says 0 for its data size, and
// TagLib would put the tag chunks between that empty data chunk and the sound,
// which then belongs to no chunk: the copy gets the sizes its bytes give first.
bool sizeStreamedData(const std::string &path, std::string *error)
{
    std::string ignored;
    const ContentProbe probe = ContentProbe::probe(path, &ignored);
    if (probe.unsizedDataAt < 0)
        return true;
    const auto le32 = [](int64_t v) {
        const auto u = static_cast<uint32_t>(std::min<int64_t>(v, 0xFFFFFFFFll));
        return std::string{static_cast<char>(u & 0xFF), static_cast<char>((u >> 8) & 0xFF),
                           static_cast<char>((u >> 16) & 0xFF), static_cast<char>(u >> 24)};
    };
    std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
    file.seekp(4);
    file << le32(probe.fileSize - 8);
    file.seekp(probe.unsizedDataAt);
    file << le32(probe.fileSize - (probe.unsizedDataAt + 4));
    if (!file.flush()) {
        *error = "Cannot copy the file.";
        return false;
    }
    return true;
}

bool writeWav(const std::string &path, const TagFields &f, bool writeV2, std::string *error)
{
    TagLib::RIFF::WAV::File file(path.c_str(), kOnFile);
    if (!file.isValid()) {
        *error = "TagLib cannot handle this WAV file.";
        return false;
    }
    applyFields(file.InfoTag(), f);
    // An ID3 chunk already there is kept in step, or it would win over the new
    // INFO list at the next read.
    writeV2 = writeV2 || file.hasID3v2Tag();
    if (writeV2)
        applyId3v2(file.ID3v2Tag(), f);
    const auto tags = writeV2 ? TagLib::RIFF::WAV::File::AllTags : TagLib::RIFF::WAV::File::Info;
    if (!file.save(tags, TagLib::File::StripNone, TagLib::ID3v2::v4)) {
        *error = "The tag could not be saved.";
        return false;
    }
    return true;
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

} // namespace

bool TagFields::empty() const
{
    return title.empty() && artist.empty() && album.empty() && year.empty() && comment.empty() &&
           genre.empty() && genreNumber < 0 && track == 0;
}

void TagIO::installTextHandlers()
{
    static std::once_flag once;
    // TagLib keeps the pointers for the life of the process.
    std::call_once(once, [] {
        TagLib::ID3v1::Tag::setStringHandler(new Id3v1Text);
        TagLib::ID3v2::Tag::setLatin1StringHandler(new Id3v2Latin1Text);
        TagLib::RIFF::Info::Tag::setStringHandler(new InfoText);
    });
}

SoundFileKind TagIO::kindOf(const std::string &path, std::string *error)
{
    std::string ignored;
    const std::optional<SoundFile> in = SoundFile::open(path, error ? error : &ignored);
    if (!in)
        return SoundFileKind::Unreadable;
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

std::string TagIO::genreName(int number)
{
    if (number < 0 || number > 255)
        return {};
    return toUtf8(TagLib::ID3v1::genre(number));
}

int TagIO::genreNumber(const std::string &name)
{
    if (name.empty())
        return -1;
    const int n = TagLib::ID3v1::genreIndex(fromUtf8(name));
    return n == 255 ? -1 : n;
}

std::optional<TagFields> TagIO::read(const std::string &path, std::string *error)
{
    installTextHandlers();
    switch (kindOf(path, error)) {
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
    case SoundFileKind::Mpeg:
        break;
    }
    return readMpeg(path, error);
}

bool TagIO::writeMpegInPlace(const std::string &path, const TagFields &f, bool writeV1, bool writeV2,
                             std::string *error)
{
    installTextHandlers();
    TagLib::MPEG::File file(path.c_str(), kOnFile);
    if (!file.isValid() || file.readOnly()) {
        *error = "TagLib cannot handle this MPEG file.";
        return false;
    }
    // A tag of the other version already there is kept in step, so the file
    // never holds two tags that disagree.
    writeV1 = writeV1 || file.hasID3v1Tag();
    writeV2 = writeV2 || file.hasID3v2Tag();
    int tags = 0;
    if (writeV2) {
        applyId3v2(file.ID3v2Tag(true), f);
        tags |= TagLib::MPEG::File::ID3v2;
    }
    if (writeV1) {
        applyFields(file.ID3v1Tag(true), f);
        tags |= TagLib::MPEG::File::ID3v1;
    }
    if (tags && !file.save(tags, TagLib::File::StripNone, TagLib::ID3v2::v4, TagLib::File::DoNotDuplicate)) {
        *error = "The tag could not be saved.";
        return false;
    }
    return true;
}

bool TagIO::write(const std::string &path, const TagFields &f, bool writeV1, bool writeV2, std::string *error)
{
    installTextHandlers();
    const SoundFileKind kind = kindOf(path, error);
    if (kind == SoundFileKind::Unreadable)
        return false;
    // Through a link, the file it points to is the one to replace.
    char *resolved = realpath(path.c_str(), nullptr);
    if (resolved) {
        const std::string target = resolved;
        free(resolved);
        if (target != path)
            return write(target, f, writeV1, writeV2, error);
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
        const std::optional<SoundFile> file = SoundFile::open(path, error);
        if (!file)
            return false;
        SF_INFO info{};
        SNDFILE *sound = sf_open_fd(file->fd(), SFM_READ, &info, SF_FALSE);
        if (!sound) {
            *error = "The WAV file cannot be read as sound.";
            return false;
        }
        sf_close(sound);
    }

    auto temp = ConvertersTempFile::create(path, error);
    if (!temp)
        return false;
    temp->copyModeFrom(path);
    bool ok = false;
    if (kind == SoundFileKind::Rmp) {
        ok = RmpTags::rewrite(path, *riff, temp->fd(), f, writeV1, error);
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
        if (ok && kind == SoundFileKind::Wav)
            ok = sizeStreamedData(temp->path(), error) && writeWav(temp->path(), f, writeV2, error);
        else if (ok)
            ok = writeMpegInPlace(temp->path(), f, writeV1, writeV2, error);
    }
    return ok && temp->commit(ConvertersTempFile::Replace::Allowed, error);
}

} // namespace engine
