/*
 * Builds sound files as byte strings. A synthetic signal goes through LAME, libsndfile or a plain
 * 16-bit conversion, and the tag and RIFF functions are nested from the inside out, since their
 * size fields come from the finished body they are given. The maker functions return closures that
 * do the work when a test calls them with a path. Encoded MPEG streams stay in a cache inside
 * stream(), which has no lock, so calls must not overlap between threads.
 */
#include "RealFiles.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <random>

#include <lame/lame.h>
#include <sndfile.h>

#include "ToneFiles.h"

namespace enginetest
{

std::vector<float> variedSamples(double seconds, int rate, int channels)
{
    const long frames = std::lround(seconds * rate);
    std::vector<float> out(static_cast<size_t>(frames) * channels);
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    double phase = 0;
    for (long i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / rate;
        // Summing the phase keeps the sweep free of jumps as its pitch climbs from 200 Hz to 650
        // Hz after 3 s.
        phase += 2.0 * M_PI * (200.0 + 150.0 * t) / rate;
        // Noise fills every second third of a second: t = 0.4 gives 1 and a burst, t = 0.7 gives 2
        // and none. Sine and noise together stay within 0.55, clear of clipping.
        const bool burst = static_cast<long>(t * 3) % 2 == 1;
        for (int c = 0; c < channels; ++c)
            out[static_cast<size_t>(i) * channels + c] =
                static_cast<float>(0.3 * std::sin(phase + c) + (burst ? 0.25 * noise(rng) : 0.0));
    }
    return out;
}

std::string mp3Stream(double seconds, const Mp3Options &o)
{
    Mp3Encoding e;
    e.kbps = o.kbps;
    e.encoderTag = o.encoderTag;
    e.freeFormat = o.freeFormat;
    e.quality = 7;
    return encodeMp3(variedSamples(seconds, o.rate, o.channels), o.rate, o.channels, e);
}

namespace
{
std::string be32(unsigned v)
{
    return std::string{static_cast<char>(v >> 24), static_cast<char>((v >> 16) & 0xFF),
                       static_cast<char>((v >> 8) & 0xFF), static_cast<char>(v & 0xFF)};
}
// Seven bits a byte, so no size byte can look like a sync: 300 becomes 00 00 02 2C. Values must
// fit 28 bits; higher bits are dropped.
std::string syncSafe(unsigned v)
{
    return std::string{static_cast<char>((v >> 21) & 0x7F), static_cast<char>((v >> 14) & 0x7F),
                       static_cast<char>((v >> 7) & 0x7F), static_cast<char>(v & 0x7F)};
}
std::string fixed(const std::string &s, size_t n)
{
    std::string out = s.substr(0, n);
    out.resize(n, '\0');
    return out;
}
} // namespace

std::string le32(unsigned v)
{
    return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
                       static_cast<char>((v >> 16) & 0xFF), static_cast<char>(v >> 24)};
}

std::string id3v2TextFrame(int version, const std::string &id, const std::string &text)
{
    const std::string body = std::string(1, version == 4 ? '\x03' : '\0') + text;
    // Version 2.2 frames have a three-letter id, a three-byte size and no flags, so the top size
    // byte is cut off.
    if (version == 2)
        return id + be32(static_cast<unsigned>(body.size())).substr(1) + body;
    const std::string size = version == 4 ? syncSafe(static_cast<unsigned>(body.size()))
                                          : be32(static_cast<unsigned>(body.size()));
    return id + size + std::string(2, '\0') + body;
}

std::string id3v2Tag(int version, unsigned char flags, const std::string &body)
{
    // The size leaves out these ten header bytes. The body must be final, already unsynchronised
    // if the flags say so.
    return std::string("ID3") + static_cast<char>(version) + '\0' + static_cast<char>(flags) +
           syncSafe(static_cast<unsigned>(body.size())) + body;
}

std::string unsynchronise(const std::string &bytes)
{
    std::string out;
    for (size_t i = 0; i < bytes.size(); ++i) {
        out += bytes[i];
        // The end of the input counts as a zero, so a closing 0xFF gets one too. FF 00 becomes FF
        // 00 00, or a reader that drops the zero after FF would lose a real byte.
        const auto next = i + 1 < bytes.size() ? static_cast<unsigned char>(bytes[i + 1]) : 0u;
        if (static_cast<unsigned char>(bytes[i]) == 0xFF && (next >= 0xE0 || next == 0))
            out += '\0';
    }
    return out;
}

std::string id3v1Tag(const std::string &title, const std::string &artist, int genre, int track)
{
    // The zero after the 28-byte comment marks the next byte as a track number, as in ID3v1.1: 3 +
    // 90 + 4 + 28 + 3 = 128.
    return "TAG" + fixed(title, 30) + fixed(artist, 30) + fixed("", 30) + "2000" + fixed("", 28) + '\0' +
           static_cast<char>(track) + static_cast<char>(genre);
}

std::string apeTag(const std::vector<std::pair<std::string, std::string>> &items)
{
    std::string body;
    for (const auto &[key, value] : items)
        body += le32(static_cast<unsigned>(value.size())) + le32(0) + key + '\0' + value;
    // Counts the items and the 32-byte footer, not the header: an item Title = Ape takes 4 + 4 + 5
    // + 1 + 3 = 17 bytes, which gives 49.
    const unsigned size = static_cast<unsigned>(body.size()) + 32;
    const std::string count = le32(static_cast<unsigned>(items.size()));
    const std::string header =
        "APETAGEX" + le32(2000) + le32(size) + count + le32(0xA0000000u) + fixed("", 8);
    const std::string footer =
        "APETAGEX" + le32(2000) + le32(size) + count + le32(0x80000000u) + fixed("", 8);
    return header + body + footer;
}

std::string riffChunk(const std::string &id, const std::string &payload)
{
    return id + le32(static_cast<unsigned>(payload.size())) + payload + std::string(payload.size() % 2, '\0');
}

std::string riffFile(const std::string &form, const std::string &chunks)
{
    return "RIFF" + le32(static_cast<unsigned>(chunks.size() + 4)) + form + chunks;
}

std::string pcmFormat(int channels, int rate, int bits)
{
    // Bytes per frame: 2 * 16 / 8 = 4, so 176,400 a second at 44.1 kHz. Channels, align and bits
    // are written as one byte and must stay under 256.
    const int align = channels * bits / 8;
    std::string f = std::string("\x01\x00", 2) + static_cast<char>(channels) + '\0' + le32(rate) +
                    le32(static_cast<unsigned>(rate * align));
    f += static_cast<char>(align);
    f += '\0';
    f += static_cast<char>(bits);
    f += '\0';
    return f;
}

std::string pcm16Bytes(double seconds, int rate, int channels)
{
    std::string out;
    for (float v : variedSamples(seconds, rate, channels)) {
        // Clamped first, so that the product stays within 32767 either way and fits 16 bits.
        const auto s = static_cast<int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767));
        out += static_cast<char>(s & 0xFF);
        out += static_cast<char>((s >> 8) & 0xFF);
    }
    return out;
}

bool writeEncodedWav(const std::string &path, double seconds, int rate, int channels, int major, int subtype)
{
    return writeSndfile(path, variedSamples(seconds, rate, channels), rate, channels, major | subtype);
}

// The streams the cases wrap, each encoded once per process.
const std::string &stream(const std::string &key)
{
    // Map entries stay in place when others are added, so returned references remain valid: mpeg()
    // holds one while after() may call stream() again.
    static std::map<std::string, std::string> cache;
    // Seconds, then Mp3Options by position: rate, channels, kbps, encoderTag, freeFormat.
    // Reordering that struct would change these rows.
    static const std::map<std::string, std::pair<double, Mp3Options>> kinds = {
        {"cbr", {3.0, {44100, 2, 128, true, false}}},
        {"vbr", {3.0, {44100, 2, 0, true, false}}},
        {"vbr-untagged", {3.0, {44100, 2, 0, false, false}}},
        {"vbr-untagged-10s", {10.0, {44100, 2, 0, false, false}}},
        {"mpeg2-16k-mono", {3.0, {16000, 1, 32, true, false}}},
        {"mpeg25-11k", {3.0, {11025, 2, 32, true, false}}},
        {"mpeg25-8k-mono", {3.0, {8000, 1, 16, true, false}}},
        {"free", {2.0, {44100, 2, 200, true, true}}},
    };
    auto it = cache.find(key);
    if (it == cache.end()) {
        // An unknown key throws std::out_of_range.
        const auto &[seconds, options] = kinds.at(key);
        it = cache.emplace(key, mp3Stream(seconds, options)).first;
    }
    return it->second;
}

// A stream with bytes before and after it (made when the case runs).
Maker mpeg(const std::string &key, Bytes before, Bytes after)
{
    return [=](const std::string &) {
        const std::string &s = stream(key);
        return Built{(before ? before() : std::string()) + s + (after ? after() : std::string()), s.size()};
    };
}

Maker wav(int major, int subtype, double seconds, int rate, int channels)
{
    return [=](const std::string &path) {
        // libsndfile writes to the test's own path and the bytes are read back from there; a
        // refusal gives an empty result.
        if (!writeEncodedWav(path, seconds, rate, channels, major, subtype))
            return Built{};
        return Built{readBytes(path), 0};
    };
}

Maker riffBytes(Bytes bytes)
{
    return [=](const std::string &) { return Built{bytes(), 0}; };
}

std::string mpegWaveFormat()
{
    // 44.1 kHz stereo, 16000 bytes a second, with the 12-byte MPEGLAYER3WAVEFORMAT extension.
    static const char kFormat[] = "\x55\x00\x02\x00\x44\xAC\x00\x00\x80\x3E\x00\x00\x01\x00\x00\x00"
                                  "\x0C\x00\x01\x00\x02\x00\x00\x00\x80\x01\x01\x00\x71\x05";
    // The length is explicit because the bytes hold NULs; minus 1 drops the literal's own, leaving
    // 18 + 12 = 30.
    return std::string(kFormat, sizeof kFormat - 1);
}

std::string infoList(const std::string &subChunks)
{
    return riffChunk("LIST", "INFO" + subChunks);
}

std::string streamedWav(unsigned sizeField)
{
    // Put together by hand because riffFile and riffChunk would fill in true sizes. The 352,800
    // PCM bytes run to the end of the file, whatever sizeField says.
    const std::string pcm = pcm16Bytes(2.0, 44100, 2);
    return "RIFF" + le32(sizeField) + "WAVE" + riffChunk("fmt ", pcmFormat(2, 44100, 16)) + "data" +
           le32(sizeField) + pcm;
}

} // namespace enginetest
