#include "RiffFile.h"

#include <algorithm>
#include <cstring>

#include "SoundFile.h"

namespace engine
{

namespace
{

// A LIST larger than this is not walked for its sub-chunks: no tag list is
// that large, and whoever reads a list bounds it as well.
constexpr uint64_t kMaxCheckedList = 1 << 20;
// A fmt chunk larger than this is no format description.
constexpr uint64_t kMaxFormatBytes = 64 * 1024;

uint32_t le32(const unsigned char *p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

uint32_t be32(const unsigned char *p)
{
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]);
}

bool printableId(const unsigned char *p)
{
    for (int i = 0; i < 4; ++i)
        if (p[i] < 0x20 || p[i] > 0x7E)
            return false;
    return true;
}

// True when a chunk header (an id of four printable characters and a size
// within the file) stands at offset.
bool chunkFollows(const SoundFile &in, uint64_t offset, uint64_t fileSize, bool bigEndian)
{
    unsigned char c[8];
    if (offset + 8 > fileSize || !in.readExactly(static_cast<int64_t>(offset), c, 8) || !printableId(c))
        return false;
    const uint64_t size = bigEndian ? be32(c + 4) : le32(c + 4);
    return offset + 8 + size <= fileSize;
}

// Whether every sub-chunk of a LIST payload ("type" + chunks) lies within it;
// a last pad byte missing at the very end is forgiven.
bool subChunksFit(const SoundFile &in, const RiffChunk &list, bool bigEndian)
{
    if (list.size < 4 || list.size > kMaxCheckedList)
        return list.size >= 4 || list.size == 0;
    std::string payload(list.size, '\0');
    if (!in.readExactly(static_cast<int64_t>(list.dataOffset), payload.data(), payload.size()))
        return false;
    const auto *p = reinterpret_cast<const unsigned char *>(payload.data());
    uint64_t pos = 4;
    while (pos < list.size) {
        if (pos + 8 > list.size)
            return false; // a sub-chunk header cut short
        const uint64_t size = bigEndian ? be32(p + pos + 4) : le32(p + pos + 4);
        if (size > list.size - pos - 8)
            return false;
        pos += 8 + size + (size & 1);
    }
    return true;
}

} // namespace

std::optional<RiffFile> RiffFile::scan(const std::string &path, std::string *error)
{
    const std::optional<SoundFile> in = SoundFile::open(path, error);
    if (!in)
        return std::nullopt;
    return scan(*in, error);
}

std::optional<RiffFile> RiffFile::scan(const SoundFile &in, std::string *error)
{
    const int64_t end = in.size();
    unsigned char head[12];
    if (end < 12 || !in.readExactly(0, head, 12)) {
        *error = "The file is not a RIFF file.";
        return std::nullopt;
    }
    RiffFile file;
    file.magic.assign(reinterpret_cast<char *>(head), 4);
    if (file.magic != "RIFF" && file.magic != "RIFX" && file.magic != "FORM" && file.magic != "RF64") {
        *error = "The file is not a RIFF file.";
        return std::nullopt;
    }
    file.bigEndian = file.magic == "RIFX" || file.magic == "FORM";
    const bool rf64 = file.magic == "RF64";
    uint64_t rf64DataSize = 0; // from the ds64 chunk
    file.fileSize = static_cast<uint64_t>(end);
    file.form.assign(reinterpret_cast<char *>(head) + 8, 4);
    const bool soundChunks = file.magic == "RIFF" && (file.form == "WAVE" || file.form == "RMP3");

    uint64_t pos = 12;
    while (pos + 8 <= file.fileSize) {
        unsigned char ch[12] = {};
        const uint64_t want = std::min<uint64_t>(12, file.fileSize - pos);
        if (!in.readExactly(static_cast<int64_t>(pos), ch, static_cast<size_t>(want)))
            break;
        if (!printableId(ch))
            break; // trailing garbage, not a chunk
        RiffChunk chunk;
        chunk.id.assign(reinterpret_cast<char *>(ch), 4);
        chunk.dataOffset = pos + 8;
        uint64_t claimed = file.bigEndian ? be32(ch + 4) : le32(ch + 4);
        // RF64: sizes past 32 bits stand in the ds64 chunk, the data chunk's
        // own field says 0xFFFFFFFF.
        if (rf64 && chunk.id == "ds64" && claimed >= 28 && file.chunks.empty()) {
            unsigned char sizes[16];
            if (in.readExactly(static_cast<int64_t>(chunk.dataOffset), sizes, sizeof sizes))
                rf64DataSize =
                    static_cast<uint64_t>(le32(sizes + 8)) | (static_cast<uint64_t>(le32(sizes + 12)) << 32);
        }
        if (rf64 && chunk.id == "data" && claimed == 0xFFFFFFFFu && rf64DataSize > 0)
            claimed = rf64DataSize;
        const uint64_t available = file.fileSize - chunk.dataOffset;
        chunk.size = std::min(claimed, available);
        chunk.truncated = claimed > available;
        if (chunk.id == "LIST" && chunk.size >= 4)
            chunk.listType.assign(reinterpret_cast<char *>(ch) + 8, 4);
        if (chunk.id == "fmt " && file.formatTag < 0 && chunk.size >= 2)
            file.formatTag = file.bigEndian ? (ch[8] << 8) | ch[9] : ch[8] | (ch[9] << 8);
        if (chunk.id == "LIST")
            chunk.damagedList = !subChunksFit(in, chunk, file.bigEndian);
        // A recording that was never closed says 0 for its data; an empty data
        // chunk with more chunks behind it says 0 too, and is left as it is.
        if (soundChunks && chunk.id == "data" && claimed == 0 && available > 0 &&
            !chunkFollows(in, chunk.dataOffset, file.fileSize, file.bigEndian)) {
            chunk.unsized = true;
            chunk.size = available;
            file.chunks.push_back(chunk);
            break;
        }
        file.chunks.push_back(chunk);
        if (claimed > available)
            break;
        pos = chunk.dataOffset + claimed + (claimed & 1);
    }
    return file;
}

std::optional<RiffFile::WaveSound> RiffFile::waveSound(std::string *error) const
{
    WaveSound sound;
    for (const RiffChunk &c : chunks) {
        if (c.id == "fmt " && !sound.fmt)
            sound.fmt = &c;
        else if (c.id == "fact" && !sound.fact && !sound.data)
            sound.fact = &c;
        else if (c.id == "data" && !sound.data)
            sound.data = &c;
    }
    if (!sound.data) {
        *error = "The WAV file has no data chunk.";
        return std::nullopt;
    }
    if (!sound.fmt || sound.fmt->dataOffset > sound.data->dataOffset) {
        *error = "The WAV file holds no sound: it has no fmt chunk before its data.";
        return std::nullopt;
    }
    if (sound.fmt->size < 16 || sound.fmt->size > kMaxFormatBytes || sound.fmt->truncated) {
        *error = "The WAV file holds no sound: its fmt chunk is damaged.";
        return std::nullopt;
    }
    if (sound.fact && (sound.fact->size < 4 || sound.fact->size > kMaxFormatBytes))
        sound.fact = nullptr; // a damaged fact chunk is left out; the sound does without it
    sound.formatTag = formatTag;
    return sound;
}

bool RiffFile::readBytes(const std::string &path, uint64_t offset, uint64_t size, std::string *out)
{
    std::string ignored;
    const std::optional<SoundFile> in = SoundFile::open(path, &ignored);
    if (!in)
        return false;
    // Allocates the full size before reading, so callers must bound a size taken from a file.
    // After a failed read, out does not hold usable data.
    out->assign(size, '\0');
    return in->readExactly(static_cast<int64_t>(offset), out->data(), size);
}

void RiffFile::appendUint32(std::string *out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out->push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

std::string RiffFile::chunkHeader(const char *id, uint32_t size)
{
    std::string out(id, 4);
    appendUint32(&out, size);
    return out;
}

std::string RiffFile::chunkHeaderBigEndian(const char *id, uint32_t size)
{
    std::string out(id, 4);
    for (int i = 3; i >= 0; --i)
        out.push_back(static_cast<char>((size >> (8 * i)) & 0xFF));
    return out;
}

// The first match wins, and an empty listType matches every chunk with that id. The pointer leads
// into chunks, so it must not outlive this object or a change to the vector.
const RiffChunk *RiffFile::find(const std::string &id, const std::string &listType) const
{
    for (const RiffChunk &c : chunks)
        if (c.id == id && (listType.empty() || c.listType == listType))
            return &c;
    return nullptr;
}

} // namespace engine
