#pragma once
// A decoder of silence for ever (44.1 kHz stereo), counting the frames the
// render thread has taken: for tests of the ring between render thread and
// output.
#include <algorithm>
#include <atomic>

#include "Decoder.h"

namespace enginetest
{

class EndlessSilence : public engine::Decoder
{
  public:
    explicit EndlessSilence(std::atomic<int64_t> &decoded) : decoded(decoded)
    {
        stream.channels = 2;
        stream.sampleRate = 44100;
        stream.totalFrames = 44100 * 600;
    }
    const engine::StreamInfo &info() const override { return stream; }
    long read(float *interleaved, long maxFrames) override
    {
        std::fill(interleaved, interleaved + maxFrames * 2, 0.0f);
        decoded += maxFrames;
        return maxFrames;
    }
    bool seek(int64_t) override { return true; }

  private:
    engine::StreamInfo stream;
    std::atomic<int64_t> &decoded;
};

} // namespace enginetest
