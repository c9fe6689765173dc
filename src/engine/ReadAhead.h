#pragma once
// A decoder read in bursts: a playback's render thread wakes once an output
// period and wants a period's frames, and a decoder woken that often runs
// with its tables out of the cache. Behind this it decodes a stretch of
// frames at a time (what the stages after it do is untouched: volume, bands,
// pitch and pause act on every frame as before), and hands them out as they
// are asked for; a seek drops what it holds. The frames are the decoder's
// own, in the same order.
#include <memory>
#include <vector>

#include "Decoder.h"

namespace engine
{

class ReadAhead : public Decoder
{
  public:
    // frames: the stretch decoded at a time (at least one read's worth).
    ReadAhead(std::unique_ptr<Decoder> inner, long frames);

    const StreamInfo &info() const override { return inner_->info(); }
    long read(float *interleaved, long maxFrames) override;
    bool seek(int64_t frame) override;

  private:
    void refill();

    std::unique_ptr<Decoder> inner_;
    const int channels_;
    const long capacity_; // frames
    std::vector<float> frames_;
    long begin_ = 0, end_ = 0; // the frames held, [begin_, end_)
    long last_ = 1;            // the decoder's last answer: 0 at the end, -1 on an error
};

} // namespace engine
