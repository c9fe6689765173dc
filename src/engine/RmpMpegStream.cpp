/*
 * Finds the byte range of the MPEG audio in a file by peeling tags off both ends and then checking
 * that frames really start near the front of what remains. Leading ID3v2 tags are skipped first;
 * then a closing ID3v1 tag and the APE tag before it are cut from the end. The remaining range is
 * accepted only if a frame header is confirmed by a second one exactly one frame later, or by a
 * single frame that fills the window. The returned range begins where the leading tags end, so
 * junk before the first frame stays in it.
 */
#include "RmpMpegStream.h"

#include <fstream>
#include <vector>

namespace engine
{

namespace
{

// Audio may start after some junk; this far is searched for the first frame.
constexpr size_t kSearchBytes = 64 * 1024;
constexpr size_t kLongestFrame = 4096;

struct Header {
    int version = 0; // 1, 2 or 25 (2.5)
    int layer = 0;
    int sampleRate = 0;
    size_t length = 0;
};

// Decodes a four-byte frame header; p must have four readable bytes. For FF FB 90 00 the version
// bits are 3 (MPEG 1), the layer bits 1 (layer 3), the bitrate index 9 (128 kbps) and the rate
// index 0 (44100 Hz). The length is then 144 * 128000 / 44100 = 417 bytes, or 418 with padding.
std::optional<Header> parseHeader(const unsigned char *p)
{
    if (p[0] != 0xFF || (p[1] & 0xE0) != 0xE0)
        return std::nullopt;
    const int versionBits = (p[1] >> 3) & 3;
    const int layerBits = (p[1] >> 1) & 3;
    const int bitrateIndex = p[2] >> 4;
    const int rateIndex = (p[2] >> 2) & 3;
    // These bit patterns are reserved or invalid. Rejecting them also keeps the table lookups
    // below within bounds.
    if (versionBits == 1 || layerBits == 0 || bitrateIndex == 15 || rateIndex == 3)
        return std::nullopt;
    static const int kBitrates[2][3][15] = {
        {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
         {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
         {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}},
        {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
         {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
         {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}}};
    static const int kRates[3] = {44100, 48000, 32000};
    Header h;
    h.version = versionBits == 3 ? 1 : versionBits == 2 ? 2 : 25;
    h.layer = 4 - layerBits;
    const int kbps = kBitrates[h.version == 1 ? 0 : 1][h.layer - 1][bitrateIndex];
    // MPEG 2 halves the base rates and MPEG 2.5 quarters them: 44100 becomes 22050 or 11025.
    h.sampleRate = kRates[rateIndex] / (h.version == 1 ? 1 : h.version == 2 ? 2 : 4);
    const int padding = (p[2] >> 1) & 1;
    if (bitrateIndex == 0)
        return h; // free format: the length is not in the header (0)
    // Layer 1 counts in slots of four bytes, so the division is rounded down and the padding added
    // before multiplying: 384 kbps at 44100 Hz gives 104 slots, 416 bytes, or 420 with padding.
    if (h.layer == 1)
        h.length = static_cast<size_t>((12 * kbps * 1000 / h.sampleRate + padding) * 4);
    else if (h.layer == 3 && h.version != 1)
        h.length = static_cast<size_t>(72 * kbps * 1000 / h.sampleRate + padding);
    else
        h.length = static_cast<size_t>(144 * kbps * 1000 / h.sampleRate + padding);
    return h;
}

// Four bytes of seven bits each, highest first: 00 00 02 01 is 2 * 128 + 1 = 257.
uint64_t syncSafe(const unsigned char *p)
{
    return (static_cast<uint64_t>(p[0] & 0x7F) << 21) | (static_cast<uint64_t>(p[1] & 0x7F) << 14) |
           (static_cast<uint64_t>(p[2] & 0x7F) << 7) | static_cast<uint64_t>(p[3] & 0x7F);
}

bool readAt(std::ifstream &in, uint64_t offset, unsigned char *out, size_t size)
{
    // A short read leaves the stream in a failed state, in which later seeks and reads would fail
    // too.
    in.clear();
    in.seekg(static_cast<std::streamoff>(offset));
    return static_cast<bool>(in.read(reinterpret_cast<char *>(out), static_cast<std::streamsize>(size)));
}

} // namespace

long RmpMpegStream::firstFrame(const unsigned char *bytes, size_t size)
{
    for (size_t p = 0; p + 4 <= size && p < kSearchBytes; ++p) {
        const auto h = parseHeader(bytes + p);
        if (!h)
            continue;
        size_t length = h->length;
        // Free format: the frame runs to the next header of the same stream.
        for (size_t q = p + 16; length == 0 && q + 4 <= size && q < p + kLongestFrame * 2; ++q)
            if (bytes[q] == 0xFF && bytes[q + 1] == bytes[p + 1] &&
                (bytes[q + 2] & 0xFC) == (bytes[p + 2] & 0xFC))
                length = q - p;
        if (length == 0)
            continue;
        // A sync pattern can occur by chance inside junk, so a candidate counts only when another
        // header stands exactly where its frame ends. Bitrate and padding may differ between the
        // two; version, layer and sample rate may not.
        const size_t next = p + length;
        if (next == size)
            return static_cast<long>(p); // a stream of one frame
        // The following header lies outside the buffer, so this candidate cannot be confirmed.
        if (next + 4 > size)
            continue;
        const auto h2 = parseHeader(bytes + next);
        if (h2 && h2->version == h->version && h2->layer == h->layer && h2->sampleRate == h->sampleRate)
            return static_cast<long>(p);
    }
    return -1;
}

std::optional<uint64_t> RmpMpegStream::id3v2End(const std::string &path, std::string *error)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        *error = "The file cannot be opened.";
        return std::nullopt;
    }
    const auto fileSize = static_cast<uint64_t>(in.tellg());
    uint64_t start = 0;
    unsigned char head[10];
    // Some taggers leave more than one ID3v2 tag in front.
    while (start + 10 <= fileSize && readAt(in, start, head, 10) && head[0] == 'I' && head[1] == 'D' &&
           head[2] == '3') {
        // The stored size leaves out the 10-byte header and the optional 10-byte footer: a size of
        // 257 advances by 267, or by 277 with a footer.
        const uint64_t tagSize = 10 + syncSafe(head + 6) + ((head[5] & 0x10) ? 10 : 0);
        if (start + tagSize > fileSize) {
            *error = "The ID3v2 tag claims more bytes than the file holds.";
            return std::nullopt;
        }
        start += tagSize;
    }
    return start;
}

std::optional<MpegRange> RmpMpegStream::locate(const std::string &path, std::string *error)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        *error = "The file cannot be opened.";
        return std::nullopt;
    }
    const auto fileSize = static_cast<uint64_t>(in.tellg());
    const auto tagsEnd = id3v2End(path, error);
    if (!tagsEnd)
        return std::nullopt;
    const uint64_t start = *tagsEnd;
    uint64_t end = fileSize;
    unsigned char tail[32];
    // ID3v1 is checked first because it occupies the last 128 bytes; an APE footer is found only
    // once end has moved in front of it.
    if (end >= start + 128 && readAt(in, end - 128, tail, 3) && tail[0] == 'T' && tail[1] == 'A' &&
        tail[2] == 'G')
        end -= 128;
    if (end >= start + 32 && readAt(in, end - 32, tail, 32) &&
        std::string(reinterpret_cast<char *>(tail), 8) == "APETAGEX") {
        const uint64_t apeSize =
            tail[12] | (tail[13] << 8) | (tail[14] << 16) | (static_cast<uint64_t>(tail[15]) << 24);
        // The APE size covers the items and the 32-byte footer but not the optional header. A size
        // of 200 with the header flag set removes 232 bytes.
        const uint64_t withHeader = apeSize + ((tail[23] & 0x80) ? 32 : 0);
        // A size reaching back past start is ignored rather than treated as an error, which keeps
        // end from dropping below start.
        if (withHeader <= end - start)
            end -= withHeader;
    }
    // The extra kLongestFrame bytes let a frame that starts late in the search area still have its
    // following header in the window.
    std::vector<unsigned char> window(
        static_cast<size_t>(std::min<uint64_t>(end - start, kSearchBytes + kLongestFrame)));
    if (window.empty() || !readAt(in, start, window.data(), window.size()) ||
        firstFrame(window.data(), window.size()) < 0) {
        *error = "The file holds no MPEG audio.";
        return std::nullopt;
    }
    return MpegRange{start, end - start};
}

} // namespace engine
