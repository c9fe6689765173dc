#include "ContentProbe.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace engine
{

namespace
{

// How far the probe looks for the first MPEG frame past a tag or at the start
// of a region, and how many frames in a row must follow each other: random
// bytes contain sync words, but hardly ever a chain of valid frames.
constexpr int64_t kSyncSearchBytes = 64 * 1024;
constexpr int kChainFrames = 4;

struct FileCloser {
    void operator()(FILE *f) const { std::fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

std::vector<unsigned char> readAt(FILE *f, int64_t offset, size_t count)
{
    std::vector<unsigned char> buf(count);
    if (fseeko(f, offset, SEEK_SET) != 0)
        return {};
    buf.resize(std::fread(buf.data(), 1, count, f));
    return buf;
}

uint32_t le32(const unsigned char *p)
{
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// The offset of the first frame in [from, limit) that starts a chain of valid
// frames of one stream, or -1. A chain may also end exactly at the region's end
// (a very short file) or at a trailing tag.
int64_t findFrameChain(FILE *f, int64_t from, int64_t regionEnd)
{
    const int64_t searchEnd = std::min(regionEnd, from + kSyncSearchBytes);
    const size_t window =
        static_cast<size_t>(std::min<int64_t>(regionEnd - from, kSyncSearchBytes + 8 * 4608));
    if (window < 4)
        return -1;
    const std::vector<unsigned char> buf = readAt(f, from, window);
    const int64_t bufEnd = from + static_cast<int64_t>(buf.size());
    for (int64_t at = from; at + 4 <= searchEnd && at + 4 <= bufEnd; ++at) {
        MpegHeader first;
        if (!MpegHeader::parse(&buf[at - from], &first))
            continue;
        int64_t pos = at + first.frameBytes;
        int count = 1;
        bool ok = true;
        while (count < kChainFrames) {
            if (pos == regionEnd || (pos + 3 <= bufEnd && std::memcmp(&buf[pos - from], "TAG", 3) == 0))
                break; // the stream ends here
            MpegHeader next;
            if (pos + 4 > bufEnd || !MpegHeader::parse(&buf[pos - from], &next) || !next.sameStream(first)) {
                ok = false;
                break;
            }
            pos += next.frameBytes;
            ++count;
        }
        if (ok && pos <= regionEnd)
            return at;
    }
    return -1;
}

} // namespace

bool MpegHeader::parse(const unsigned char *b, MpegHeader *out)
{
    if (b[0] != 0xFF || (b[1] & 0xE0) != 0xE0)
        return false;
    static const int kRates[3][3] = {{44100, 48000, 32000}, {22050, 24000, 16000}, {11025, 12000, 8000}};
    static const int kBitRates[5][15] = {
        {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448}, // MPEG-1 layer I
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},    // MPEG-1 layer II
        {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},     // MPEG-1 layer III
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},    // MPEG-2 layer I
        {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},         // MPEG-2 layers II, III
    };
    const int versionBits = (b[1] >> 3) & 3;
    const int layerBits = (b[1] >> 1) & 3;
    const int bitRateIndex = b[2] >> 4;
    const int rateIndex = (b[2] >> 2) & 3;
    if (versionBits == 1 || layerBits == 0 || bitRateIndex == 0 || bitRateIndex == 15 || rateIndex == 3)
        return false;
    MpegHeader h;
    h.version = versionBits == 3 ? 1 : versionBits == 2 ? 2 : 25;
    h.layer = 4 - layerBits;
    const int rateRow = h.version == 1 ? 0 : h.version == 2 ? 1 : 2;
    h.sampleRate = kRates[rateRow][rateIndex];
    const int table = h.version == 1 ? h.layer - 1 : (h.layer == 1 ? 3 : 4);
    h.bitRateKbps = kBitRates[table][bitRateIndex];
    const int padding = (b[2] >> 1) & 1;
    const int bps = h.bitRateKbps * 1000;
    if (h.layer == 1)
        h.frameBytes = (12 * bps / h.sampleRate + padding) * 4;
    else if (h.layer == 3 && h.version != 1)
        h.frameBytes = 72 * bps / h.sampleRate + padding;
    else
        h.frameBytes = 144 * bps / h.sampleRate + padding;
    if (h.frameBytes < 4)
        return false;
    *out = h;
    return true;
}

ContentProbe ContentProbe::probe(const std::string &path, std::string *error)
{
    ContentProbe result;
    File f(std::fopen(path.c_str(), "rb"));
    if (!f) {
        *error = "The file cannot be opened: " + path;
        return result;
    }
    if (fseeko(f.get(), 0, SEEK_END) != 0) {
        *error = "The file cannot be read: " + path;
        return result;
    }
    result.fileSize = ftello(f.get());
    if (result.fileSize <= 0) {
        *error = "The file is empty: " + path;
        return result;
    }
    const std::vector<unsigned char> head = readAt(f.get(), 0, 12);

    if (head.size() == 12 && std::memcmp(head.data(), "RIFF", 4) == 0) {
        const bool rmp = std::memcmp(&head[8], "RMP3", 4) == 0;
        const bool wave = std::memcmp(&head[8], "WAVE", 4) == 0;
        int formatTag = -1;
        int64_t dataStart = -1, dataEnd = -1;
        // Walk the chunks as far as the real bytes go; a size running past the
        // end of the file is cut at the end of the file.
        for (int64_t at = 12; at + 8 <= result.fileSize;) {
            const std::vector<unsigned char> c = readAt(f.get(), at, 10);
            if (c.size() < 8)
                break;
            const int64_t size = le32(&c[4]);
            if (std::memcmp(c.data(), "fmt ", 4) == 0 && c.size() == 10)
                formatTag = c[8] | (c[9] << 8);
            if (std::memcmp(c.data(), "data", 4) == 0) {
                dataStart = at + 8;
                dataEnd =
                    (size == 0 || dataStart + size > result.fileSize) ? result.fileSize : dataStart + size;
                break;
            }
            at += 8 + size + (size & 1);
        }
        const bool mpegInRiff = rmp || (wave && (formatTag == 0x50 || formatTag == 0x55));
        if (wave && !mpegInRiff) {
            result.kind = Kind::Wave;
            return result;
        }
        if (mpegInRiff && dataStart >= 0) {
            const int64_t first = findFrameChain(f.get(), dataStart, dataEnd);
            if (first >= 0) {
                result.kind = Kind::Mpeg;
                result.start = first;
                result.end = dataEnd;
                return result;
            }
        }
        *error = "The file holds no sound this player can decode: " + path;
        return result;
    }

    int64_t from = 0;
    if (head.size() >= 10 && std::memcmp(head.data(), "ID3", 3) == 0) {
        const int64_t tagSize =
            ((head[6] & 0x7F) << 21) | ((head[7] & 0x7F) << 14) | ((head[8] & 0x7F) << 7) | (head[9] & 0x7F);
        const int64_t footer = (head[5] & 0x10) ? 10 : 0;
        const int64_t end = 10 + tagSize + footer;
        // A tag claiming more bytes than the file has is not believed: the audio
        // is looked for right behind its header instead.
        from = end <= result.fileSize ? end : 10;
    }
    int64_t first = findFrameChain(f.get(), from, result.fileSize);
    if (first < 0 && from > 0)
        first = findFrameChain(f.get(), 10, result.fileSize);
    if (first >= 0) {
        result.kind = Kind::Mpeg;
        result.start = first;
        result.end = result.fileSize;
        return result;
    }
    // Other containers libsndfile reads, known by their own magic. Anything
    // else is refused here: handed to libsndfile, bytes that are not MPEG would
    // only be tried as MPEG once more.
    static const char *const kMagics[] = {"RIFX", "RF64", "FORM", "fLaC", "OggS", ".snd", "caff", "wvpk"};
    for (const char *magic : kMagics) {
        if (head.size() >= 4 && std::memcmp(head.data(), magic, 4) == 0) {
            result.kind = Kind::Wave;
            return result;
        }
    }
    *error = "The file holds no sound this player can decode: " + path;
    return result;
}

} // namespace engine
