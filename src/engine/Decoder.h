#pragma once
// A source of float frames, opened on one file. The decoder is chosen by the
// file's content (RIFF/WAVE, RIFF/RMP3, MPEG sync, fLaC, OggS), never by its
// extension.
#include <cstdint>
#include <memory>
#include <string>

namespace engine
{

struct StreamInfo {
    int channels = 0;   // 1 or 2 after the decoder's down-mix rule
    int sampleRate = 0; // Hz
    // The length at open: exact (gapless for MPEG), except for an MPEG stream
    // whose length no header gives, where it is an estimate until the count
    // made on a thread of its own is in (Decoder::totalFrames).
    int64_t totalFrames = 0;
    int bitRateKbps = 0; // average for VBR
};

// Threads: open on any thread; from then on one thread at a time reads and
// seeks it, the one that owns it: the render thread of a playback, or the
// worker of a decode conversion (which opens a decoder of its own).
class Decoder
{
  public:
    virtual ~Decoder() = default;
    virtual const StreamInfo &info() const = 0;
    // Fills up to maxFrames interleaved float frames (-1..1); returns the number
    // written, 0 at the end of the stream, -1 on an error that ends the stream.
    virtual long read(float *interleaved, long maxFrames) = 0;
    // Positions the stream at a frame; returns false when it cannot.
    virtual bool seek(int64_t frame) = 0;
    // The length as now known: the exact count once a decoder that had only an
    // estimate at open has it, else info().totalFrames. Any thread.
    virtual int64_t totalFrames() const { return info().totalFrames; }
};

// Opens a decoder for a file by its content; null with *error set when the file
// is missing, empty, unreadable or not a supported sound file.
std::unique_ptr<Decoder> openDecoder(const std::string &path, std::string *error);

} // namespace engine
