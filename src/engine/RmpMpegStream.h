#pragma once
// Where the MPEG audio stream of an MPEG file lies: after any ID3v2 tag, before
// any APEv2 and ID3v1 tag at the end. This byte range is what an RMP file's data
// chunk carries unchanged.
#include <cstdint>
#include <optional>
#include <string>

namespace engine
{

struct MpegRange {
    uint64_t offset = 0;
    uint64_t size = 0;
};

class RmpMpegStream
{
  public:
    // The stream's range; nullopt with *error when the file cannot be read, a
    // tag claims more than the file holds, or no run of MPEG audio frames starts
    // near the beginning. Any thread.
    static std::optional<MpegRange> locate(const std::string &path, std::string *error);

    // Where the ID3v2 tags at the start of the file end (0 when there are none);
    // nullopt with *error when one claims more bytes than the file holds or the
    // file cannot be read. Any thread.
    static std::optional<uint64_t> id3v2End(const std::string &path, std::string *error);

    // Offset of the first of two consecutive matching frame headers in bytes,
    // or -1. Any thread.
    static long firstFrame(const unsigned char *bytes, size_t size);
};

} // namespace engine
