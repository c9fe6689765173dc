#include "ContentProbe.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "RiffFile.h"
#include "SoundFile.h"

namespace engine
{

namespace
{

// How far the probe looks for the first MPEG frame past a tag or at the start
// of a region, and how many frames in a row must follow each other: random
// bytes contain sync words, but hardly ever a chain of valid frames.
constexpr int64_t kSyncSearchBytes = 64 * 1024;
constexpr int kChainFrames = 4;

uint32_t le32(const unsigned char *p)
{
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Free format: the frame size is not in the header, so it is the distance to
// the next header of the same stream (padding aside). 0 when none follows.
int freeFormatSlot(const std::vector<unsigned char> &buf, size_t at, const MpegHeader &h)
{
    constexpr size_t kLongestFreeFrame = 8192;
    for (size_t p = at + 16; p + 4 <= buf.size() && p < at + kLongestFreeFrame; ++p) {
        // Same sync, version, layer and protection; bit rate index 0, same rate.
        if (buf[p] == 0xFF && buf[p + 1] == buf[at + 1] && (buf[p + 2] & 0xFC) == (buf[at + 2] & 0xFC))
            return static_cast<int>(p - at) - h.paddingBytes;
    }
    return 0;
}

// MPEG-1 layer II in joint stereo whose stereo bound lies past the sub-band
// limit of the allocation table its bit rate selects (32 to 96 kbit/s, rates
// layer II does not allow for stereo): mpg123 cuts the bound and says so on
// stderr once a frame, whatever its quiet flag says. Such a frame is not taken
// for a valid one, so the stream never reaches that decoder.
bool boundBeyondSubbands(const unsigned char *b, const MpegHeader &h)
{
    if (h.version != 1 || h.layer != 2 || (b[3] >> 6) != 1)
        return false;
    const int bitRateIndex = b[2] >> 4;
    if (bitRateIndex < 1 || bitRateIndex > 6)
        return false;
    const int subbands = h.sampleRate == 32000 ? 12 : 8;
    const int bound = ((b[3] >> 4) & 3) * 4 + 4;
    return bound > subbands;
}

// The offset of the first frame in [from, limit) that starts a chain of valid
// frames of one stream, or -1. A chain may also end exactly at the region's end
// (a very short file) or at a trailing tag.
int64_t findFrameChain(const SoundFile &f, int64_t from, int64_t regionEnd)
{
    const int64_t searchEnd = std::min(regionEnd, from + kSyncSearchBytes);
    const size_t window =
        static_cast<size_t>(std::min<int64_t>(regionEnd - from, kSyncSearchBytes + 8 * 4608));
    if (window < 4)
        return -1;
    const std::vector<unsigned char> buf = f.readAt(from, window);
    const int64_t bufEnd = from + static_cast<int64_t>(buf.size());
    for (int64_t at = from; at + 4 <= searchEnd && at + 4 <= bufEnd; ++at) {
        MpegHeader first;
        if (!MpegHeader::parse(&buf[at - from], &first) || boundBeyondSubbands(&buf[at - from], first))
            continue;
        const int slot = first.freeFormat ? freeFormatSlot(buf, static_cast<size_t>(at - from), first) : 0;
        if (first.freeFormat && slot <= 0)
            continue;
        const auto frameBytes = [slot](const MpegHeader &h) {
            return h.freeFormat ? slot + h.paddingBytes : h.frameBytes;
        };
        int64_t pos = at + frameBytes(first);
        int count = 1;
        bool ok = true;
        while (count < kChainFrames) {
            if (pos == regionEnd || (pos + 3 <= bufEnd && std::memcmp(&buf[pos - from], "TAG", 3) == 0))
                break; // the stream ends here
            MpegHeader next;
            if (pos + 4 > bufEnd || !MpegHeader::parse(&buf[pos - from], &next) || !next.sameStream(first) ||
                next.freeFormat != first.freeFormat || boundBeyondSubbands(&buf[pos - from], next)) {
                ok = false;
                break;
            }
            pos += frameBytes(next);
            ++count;
        }
        if (ok && pos <= regionEnd)
            return at;
    }
    return -1;
}

uint64_t syncSafe(const unsigned char *p)
{
    return (static_cast<uint64_t>(p[0] & 0x7F) << 21) | ((p[1] & 0x7F) << 14) | ((p[2] & 0x7F) << 7) |
           (p[3] & 0x7F);
}

// Where the audio ends when tags follow it: ID3v1, APEv2 (with or without its
// header), Lyrics3 v2 and an appended ID3v2 tag, in any order. Left in the
// decoder's range they are tried as frames: a large picture in an APE tag is
// heard as noise and counted into the bit rate.
int64_t audioEnd(const SoundFile &f, int64_t from, int64_t end)
{
    for (int round = 0; round < 8; ++round) {
        const int64_t room = end - from;
        if (room >= 128) {
            const std::vector<unsigned char> t = f.readAt(end - 128, 3);
            if (t.size() == 3 && std::memcmp(t.data(), "TAG", 3) == 0) {
                end -= 128;
                continue;
            }
        }
        if (room >= 32) {
            const std::vector<unsigned char> t = f.readAt(end - 32, 32);
            if (t.size() == 32 && std::memcmp(t.data(), "APETAGEX", 8) == 0) {
                const int64_t size = le32(&t[12]) + ((le32(&t[20]) & 0x80000000u) ? 32 : 0);
                if (size >= 32 && size <= room) {
                    end -= size;
                    continue;
                }
            }
        }
        if (room >= 15) {
            const std::vector<unsigned char> t = f.readAt(end - 15, 15);
            if (t.size() == 15 && std::memcmp(&t[6], "LYRICS200", 9) == 0 &&
                std::all_of(t.begin(), t.begin() + 6, [](unsigned char c) { return c >= '0' && c <= '9'; })) {
                const int64_t size = std::stoll(std::string(t.begin(), t.begin() + 6)) + 15;
                if (size <= room) {
                    end -= size;
                    continue;
                }
            }
        }
        if (room >= 20) {
            const std::vector<unsigned char> t = f.readAt(end - 10, 10);
            if (t.size() == 10 && std::memcmp(t.data(), "3DI", 3) == 0) {
                const int64_t size = static_cast<int64_t>(syncSafe(&t[6])) + 20;
                if (size <= room) {
                    end -= size;
                    continue;
                }
            }
        }
        break;
    }
    return end;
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
    if (versionBits == 1 || layerBits == 0 || bitRateIndex == 15 || rateIndex == 3)
        return false;
    MpegHeader h;
    h.version = versionBits == 3 ? 1 : versionBits == 2 ? 2 : 25;
    h.layer = 4 - layerBits;
    const int rateRow = h.version == 1 ? 0 : h.version == 2 ? 1 : 2;
    h.sampleRate = kRates[rateRow][rateIndex];
    const int table = h.version == 1 ? h.layer - 1 : (h.layer == 1 ? 3 : 4);
    h.bitRateKbps = kBitRates[table][bitRateIndex];
    const int padding = (b[2] >> 1) & 1;
    h.paddingBytes = h.layer == 1 ? 4 * padding : padding;
    h.freeFormat = bitRateIndex == 0;
    if (h.freeFormat) {
        *out = h;
        return true;
    }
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
    const std::optional<SoundFile> file = SoundFile::open(path, error);
    if (!file)
        return result;
    const SoundFile &f = *file;
    result.fileSize = f.size();
    if (result.fileSize <= 0) {
        *error = "The file is empty: " + path;
        return result;
    }
    const std::vector<unsigned char> head = f.readAt(0, 12);

    if (head.size() == 12 && std::memcmp(head.data(), "RIFF", 4) == 0) {
        const std::optional<RiffFile> riff = RiffFile::scan(f, error);
        if (!riff)
            return result;
        const bool rmp = riff->form == "RMP3";
        const bool wave = riff->form == "WAVE";
        const bool mpegInRiff = rmp || (wave && (riff->formatTag == 0x50 || riff->formatTag == 0x55));
        const RiffChunk *data = riff->find("data");
        if (wave && !mpegInRiff) {
            // The decoder library is shown this file only through the chunks
            // its sound is made of; without them there is nothing to show.
            if (!riff->waveSound(error)) {
                error->pop_back();
                *error += ": " + path;
                return result;
            }
            result.kind = Kind::Wave;
            return result;
        }
        if (mpegInRiff && data) {
            const auto dataStart = static_cast<int64_t>(data->dataOffset);
            // A data chunk that says 0 runs to the end of the file.
            const int64_t dataEnd =
                data->size == 0 ? result.fileSize : dataStart + static_cast<int64_t>(data->size);
            const int64_t first = findFrameChain(f, dataStart, dataEnd);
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

    // Behind the ID3v2 tags at the start (some taggers leave more than one). A
    // tag claiming more bytes than the file has is not believed: the audio is
    // looked for right behind its header instead.
    int64_t from = 0;
    for (int tags = 0; tags < 16; ++tags) {
        const std::vector<unsigned char> tag = f.readAt(from, 10);
        if (tag.size() < 10 || std::memcmp(tag.data(), "ID3", 3) != 0)
            break;
        const int64_t end = from + 10 + static_cast<int64_t>(syncSafe(&tag[6])) + ((tag[5] & 0x10) ? 10 : 0);
        if (end > result.fileSize) {
            result.untrustedTagAt = from;
            from += 10;
            break;
        }
        from = end;
    }
    const int64_t audioStop = audioEnd(f, from, result.fileSize);
    int64_t first = findFrameChain(f, from, audioStop);
    if (first < 0 && from > 10) {
        first = findFrameChain(f, 10, audioStop);
        result.untrustedTagAt = -1;
    }
    if (first >= 0) {
        result.kind = Kind::Mpeg;
        result.start = first;
        result.end = audioStop;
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
