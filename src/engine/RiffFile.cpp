/*
 * Splits a RIFF file into its top-level chunks and builds the small byte pieces needed to write
 * one. A scan reads just the headers, plus the first four payload bytes, and records offsets;
 * payloads are fetched later with a separate call that opens the file again. The file must
 * therefore stay unchanged between the scan and any use of the recorded offsets.
 */
#include "RiffFile.h"

#include <algorithm>

#include "SoundFile.h"

namespace engine
{

namespace
{

uint32_t le32(const unsigned char *p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

bool printableId(const unsigned char *p)
{
    for (int i = 0; i < 4; ++i)
        if (p[i] < 0x20 || p[i] > 0x7E)
            return false;
    return true;
}

} // namespace

std::optional<RiffFile> RiffFile::scan(const std::string &path, std::string *error)
{
    const std::optional<SoundFile> in = SoundFile::open(path, error);
    if (!in)
        return std::nullopt;
    const int64_t end = in->size();
    unsigned char head[12];
    if (end < 12 || !in->readExactly(0, head, 12) ||
        std::string(reinterpret_cast<char *>(head), 4) != "RIFF") {
        *error = "The file is not a RIFF file.";
        return std::nullopt;
    }
    RiffFile file;
    // The real file size bounds the walk; the size field in the RIFF header is not consulted.
    file.fileSize = static_cast<uint64_t>(end);
    file.form.assign(reinterpret_cast<char *>(head) + 8, 4);

    uint64_t pos = 12;
    while (pos + 8 <= file.fileSize) {
        unsigned char ch[12] = {};
        // Fewer than 12 bytes may be left, as with an empty last chunk of 8 header bytes. The
        // zeroed buffer covers the rest, and listType is set only when the payload really has four
        // bytes.
        const uint64_t want = std::min<uint64_t>(12, file.fileSize - pos);
        if (!in->readExactly(static_cast<int64_t>(pos), ch, static_cast<size_t>(want)))
            break;
        if (!printableId(ch))
            break; // trailing garbage, not a chunk
        RiffChunk chunk;
        chunk.id.assign(reinterpret_cast<char *>(ch), 4);
        chunk.dataOffset = pos + 8;
        const uint64_t claimed = le32(ch + 4);
        const uint64_t available = file.fileSize - chunk.dataOffset;
        chunk.size = std::min(claimed, available);
        chunk.truncated = claimed > available;
        if (chunk.id == "LIST" && chunk.size >= 4)
            chunk.listType.assign(reinterpret_cast<char *>(ch) + 8, 4);
        file.chunks.push_back(chunk);
        if (claimed > available)
            break;
        // Payloads are padded to an even length and the pad byte is not part of the size: a chunk
        // at 12 claiming 5 bytes has its data at 20 and the next chunk at 26.
        pos = chunk.dataOffset + claimed + (claimed & 1);
    }
    return file;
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
