#pragma once
// The chunk list of a RIFF file (WAV, RMP). Chunk sizes in real files can be
// wrong, so the bytes are trusted over the sizes: a chunk that claims more
// than the file holds ends at the file's end, and the walk stops there.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine
{

struct RiffChunk {
    std::string id;          // four characters
    std::string listType;    // for LIST chunks: the first four bytes of the payload
    uint64_t dataOffset = 0; // where the payload starts in the file
    uint64_t size = 0;       // payload bytes actually in the file
    bool truncated = false;  // the chunk claimed more than the file holds
};

class RiffFile
{
  public:
    // Walks the top-level chunks; nullopt with *error when the file is not RIFF
    // or cannot be read. Any thread.
    static std::optional<RiffFile> scan(const std::string &path, std::string *error);

    // Reads size bytes at offset; false when the file holds fewer. Any thread.
    static bool readBytes(const std::string &path, uint64_t offset, uint64_t size, std::string *out);

    // "id" + little-endian size, the 8 bytes that start every chunk.
    static std::string chunkHeader(const char *id, uint32_t size);
    static void appendUint32(std::string *out, uint32_t value);

    const RiffChunk *find(const std::string &id, const std::string &listType = {}) const;

    std::string form; // "WAVE", "RMP3", ...
    std::vector<RiffChunk> chunks;
    uint64_t fileSize = 0;
};

} // namespace engine
