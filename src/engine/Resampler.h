#pragma once
// One stream's sample-rate conversion (libsoxr at its high quality), for
// interleaved float frames. The output is aligned with the input: the first
// frame out is the first frame in, the filter's delay is soxr's to hide.
#include <cstdint>
#include <memory>
#include <string>

struct soxr;

namespace engine
{

class Resampler
{
  public:
    // Null with *error set when libsoxr refuses the rates. Any thread.
    static std::unique_ptr<Resampler> create(double inRateHz, double outRateHz, int channels,
                                             std::string *error);
    ~Resampler();

    // Takes up to inFrames frames (nullptr and 0 at the end of the input,
    // to drain what the filter still holds) and writes up to outCapacity
    // frames. *taken: input frames consumed. Returns the frames written, -1
    // on a failure. The thread that owns the stream.
    long process(const float *in, long inFrames, long *taken, float *out, long outCapacity);
    // Forgets all input, as after a seek.
    void clear();

  private:
    explicit Resampler(soxr *s) : soxr_(s) {}
    soxr *soxr_;
};

} // namespace engine
