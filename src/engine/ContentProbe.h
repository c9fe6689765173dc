#pragma once
// Decides what a file holds by its bytes, never by its name: RIFF/WAVE with a
// `fmt ` chunk before its `data` (for libsndfile, through SoundView), MPEG
// audio inside RIFF (RMP3, or WAVE with an MPEG format tag) or bare MPEG
// audio, possibly behind an ID3v2 tag. Sizes written in the file
// are trusted only as far as the file's real length allows. The byte range it
// finds is the one answer for everything that reads the audio of a file: the
// decoders, the tag reader and writer and the conversions.
#include <cstdint>
#include <string>

namespace engine
{

struct ContentProbe {
    enum class Kind { Unknown, Wave, Mpeg };
    Kind kind = Kind::Unknown;
    // For Mpeg: the bytes [start, end) to hand to the MPEG decoder: behind any
    // ID3v2 tags and junk, before any APEv2, Lyrics3 and ID3v1 tags at the end.
    int64_t start = 0;
    int64_t end = 0;
    int64_t fileSize = 0;
    // For Mpeg: where an ID3v2 tag in front of the audio stands whose size
    // claims more than the file holds, else -1. Its frames end where the audio
    // starts; whoever rewrites the tag must replace [that offset, start).
    int64_t untrustedTagAt = -1;

    // Any thread. Unknown with *error set when the file cannot be read or holds
    // nothing this engine decodes.
    static ContentProbe probe(const std::string &path, std::string *error);
};

// One MPEG audio frame header, as far as the probe needs it.
struct MpegHeader {
    int version = 0; // 1 MPEG-1, 2 MPEG-2, 25 MPEG-2.5
    int layer = 0;   // 1..3
    int sampleRate = 0;
    int bitRateKbps = 0; // 0 for free format
    int frameBytes = 0;  // 0 for free format: the size is not in the header
    int paddingBytes = 0;
    bool freeFormat = false;

    // False for anything that is not a complete, valid frame header.
    static bool parse(const unsigned char *b, MpegHeader *out);
    bool sameStream(const MpegHeader &o) const
    {
        return version == o.version && layer == o.layer && sampleRate == o.sampleRate;
    }
};

} // namespace engine
