#pragma once
// A decoder seen at another rate: the one place a stream changes its rate,
// right behind its decoder, so that every stage after it (time stretch,
// equalizer, fades, analysis, the output) runs at the rate the output plays.
// Used only where the file's own rate cannot be played as it is (outside what
// the time stretch takes, or refused by the device); a file at a rate that
// plays passes untouched, sample for sample.
#include <memory>
#include <string>
#include <vector>

#include "Decoder.h"
#include "Resampler.h"

namespace engine
{

class Output;

class ResampledDecoder : public Decoder
{
  public:
    // The rate a stream of fileRateHz plays at on output: its own where the
    // time stretch and the output take it, else the output's own rate (the
    // device's), else 48 kHz. Engine control thread.
    static int playRate(int fileRateHz, int channels, const Output &output);
    // inner itself when it already has outRateHz, else inner behind a
    // resampler; null with *error set when none can be made. Any thread.
    static std::unique_ptr<Decoder> wrap(std::unique_ptr<Decoder> inner, int outRateHz, std::string *error);

    const StreamInfo &info() const override { return info_; }
    long read(float *interleaved, long maxFrames) override;
    bool seek(int64_t frame) override;
    int64_t totalFrames() const override;

  private:
    ResampledDecoder(std::unique_ptr<Decoder> inner, std::unique_ptr<Resampler> resampler, int outRateHz);

    std::unique_ptr<Decoder> inner_;
    std::unique_ptr<Resampler> resampler_;
    StreamInfo info_;
    double ratio_;             // output frames per input frame
    std::vector<float> input_; // decoded frames not yet taken by the resampler
    long inputAt_ = 0;         // first untaken frame in input_
    long inputFrames_ = 0;     // frames in input_
    bool innerEnded_ = false;  // the decoder has given its last frame
    bool drained_ = false;     // and the resampler has given out what it held
    int64_t position_ = 0;     // output frames handed out since the start
};

} // namespace engine
