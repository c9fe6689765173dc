#pragma once
// The chunk list of a RIFF file (WAV, RMP) or of its kin (RF64, the big-endian
// RIFX, and the IFF form of AIFF). This is the engine's one reader of chunk structure:
// the content probe, the decoders' view of a file, the tag reader and writer
// and the conversions all take their chunks from it. Chunk sizes in real files
// can be wrong, so the bytes are trusted over the sizes: a chunk that claims
// more than the file holds ends at the file's end, and the walk stops there.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine
{

class SoundFile;

struct RiffChunk {
    std::string id;          // four characters
    std::string listType;    // for LIST chunks: the first four bytes of the payload
    uint64_t dataOffset = 0; // where the payload starts in the file
    uint64_t size = 0;       // payload bytes actually in the file
    bool truncated = false;  // the chunk claimed more than the file holds
    // A WAV data chunk whose size says 0 while sound follows (a recording that
    // was never closed): size is what the file holds after it.
    bool unsized = false;
    // A LIST chunk one of whose sub-chunks claims more than the list holds
    // (for a truncated list: more than the file holds of it), or one too short
    // for its type.
    bool damagedList = false;
};

class RiffFile
{
  public:
    // Walks the top-level chunks; nullopt with *error when the file is not RIFF
    // or cannot be read. Any thread.
    static std::optional<RiffFile> scan(const std::string &path, std::string *error);
    static std::optional<RiffFile> scan(const SoundFile &file, std::string *error);

    // Reads size bytes at offset; false when the file holds fewer. Any thread.
    static bool readBytes(const std::string &path, uint64_t offset, uint64_t size, std::string *out);

    // "id" + little-endian size, the 8 bytes that start every chunk.
    static std::string chunkHeader(const char *id, uint32_t size);
    static void appendUint32(std::string *out, uint32_t value);
    // The same for the big-endian forms.
    static std::string chunkHeaderBigEndian(const char *id, uint32_t size);

    const RiffChunk *find(const std::string &id, const std::string &listType = {}) const;

    // The chunks a WAV's sound is made of, checked: a `fmt ` chunk of at least
    // 16 bytes before the `data` chunk, and the `fact` chunk when there is one
    // between them. Nullopt with *error when the file is no sound this way.
    struct WaveSound {
        const RiffChunk *fmt = nullptr;
        const RiffChunk *fact = nullptr;
        const RiffChunk *data = nullptr;
        int formatTag = 0;
    };
    std::optional<WaveSound> waveSound(std::string *error) const;

    std::string magic; // "RIFF", "RIFX", "RF64" or "FORM"
    std::string form;  // "WAVE", "RMP3", "AIFF", "AIFC", ...
    bool bigEndian = false;
    std::vector<RiffChunk> chunks;
    uint64_t fileSize = 0;
    int formatTag = -1; // of the first `fmt ` chunk, -1 when there is none
};

} // namespace engine
