#pragma once
// The shapes sound files from other programs come in, built byte by byte
// around streams made with LAME and libsndfile: ID3v2 tags of every version
// and flag, APEv2 and ID3v1 at the end, junk before the audio, RIFF wrappers, WAV
// files in the encodings and chunk layouts other tools write.
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace enginetest
{

// A signal that keeps a VBR encoder busy: a sweep with bursts of noise.
std::vector<float> variedSamples(double seconds, int rate, int channels);

struct Mp3Options {
    int rate = 44100;
    int channels = 2;
    int kbps = 128;         // 0: VBR quality 2
    bool encoderTag = true; // the Xing/Info frame with LAME's delay and padding
    bool freeFormat = false;
};
// An MPEG layer III stream of variedSamples; empty when LAME refuses the options.
std::string mp3Stream(double seconds, const Mp3Options &options);

// ID3v2 pieces. A text frame of version 2, 3 or 4 (ISO-8859-1, or UTF-8 in 4).
std::string id3v2TextFrame(int version, const std::string &id, const std::string &text);
// A tag: header of version/flags around body (size computed from body).
std::string id3v2Tag(int version, unsigned char flags, const std::string &body);
// The unsynchronisation scheme: 0x00 after every 0xFF that precedes 0xE0+ or 0x00.
std::string unsynchronise(const std::string &bytes);
// A 128-byte ID3v1 tag.
std::string id3v1Tag(const std::string &title, const std::string &artist, int genre, int track);
// An APEv2 tag (header and footer) with the given items.
std::string apeTag(const std::vector<std::pair<std::string, std::string>> &items);

// RIFF pieces: a chunk (padded to even length) and a file of a form.
std::string riffChunk(const std::string &id, const std::string &payload);
std::string riffFile(const std::string &form, const std::string &chunks);
// A PCM "fmt " payload.
std::string pcmFormat(int channels, int rate, int bits);
// PCM 16-bit bytes of variedSamples.
std::string pcm16Bytes(double seconds, int rate, int channels);

std::string le32(unsigned value);

// A WAV file of variedSamples written by libsndfile with the given subtype
// (SF_FORMAT_*) and major format (SF_FORMAT_WAV or SF_FORMAT_WAVEX); false
// when libsndfile refuses.
bool writeEncodedWav(const std::string &path, double seconds, int rate, int channels, int major, int subtype);

// Named streams of variedSamples, each encoded once per process: "cbr",
// "vbr" (3 s, 44.1 kHz stereo, with the encoder's tag), "vbr-untagged",
// "vbr-untagged-10s", "mpeg2-16k-mono", "mpeg25-11k", "mpeg25-8k-mono", "free"
// (free format, 200 kbit/s, 2 s).
const std::string &stream(const std::string &key);

// A file's bytes, and how many of them are the MPEG stream (0: not MPEG).
struct Built {
    std::string bytes;
    size_t streamBytes = 0;
};
// Makes a case's bytes; path is where the file will be (a maker may use it).
using Maker = std::function<Built(const std::string &path)>;
using Bytes = std::function<std::string()>;

// A named stream with bytes before and after it, made when the case runs.
Maker mpeg(const std::string &key, Bytes before = {}, Bytes after = {});
// A WAV written by libsndfile (see writeEncodedWav).
Maker wav(int major, int subtype, double seconds, int rate, int channels);
Maker riffBytes(Bytes bytes);

// WAVEFORMATEX for MPEG layer III (format 0x55), 44.1 kHz stereo.
std::string mpegWaveFormat();
std::string infoList(const std::string &subChunks);
// Two seconds of 16-bit stereo PCM whose RIFF and data sizes both say sizeField.
std::string streamedWav(unsigned sizeField);

} // namespace enginetest
