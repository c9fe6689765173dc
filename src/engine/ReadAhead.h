#pragma once
// A decoder read in bursts: a playback's render thread wakes once an output
// period and wants a period's frames, and a decoder woken that often runs
// with its tables out of the cache. topUp decodes a long stretch at once,
// called when the ring after the stages is full, so that the burst never
// keeps the ring waiting; read hands the frames out as they are asked for,
// and goes to the decoder itself when it holds none (after a seek, or before
// the first burst). What the stages after it do is untouched (volume, bands,
// pitch and pause act on every frame as before); a seek drops what it holds.
// The frames are the decoder's own, in the same order.
#include <chrono>
#include <memory>
#include <vector>

#include "Decoder.h"

namespace engine
{

class ReadAhead : public Decoder
{
  public:
    // frames: the stretch held at most.
    ReadAhead(std::unique_ptr<Decoder> inner, long frames);

    const StreamInfo &info() const override { return inner_->info(); }
    int64_t totalFrames() const override { return inner_->totalFrames(); }
    long read(float *interleaved, long maxFrames) override;
    bool seek(int64_t frame) override;

    // Fills the stretch once little of it is left, stopping at until (a slow
    // decoder or disk goes on at the next burst). The thread that reads.
    void topUp(std::chrono::steady_clock::time_point until);

  private:
    std::unique_ptr<Decoder> inner_;
    const int channels_;
    const long capacity_; // frames
    std::vector<float> frames_;
    long begin_ = 0, end_ = 0; // the frames held, [begin_, end_)
    long last_ = 1;            // the decoder's last answer: 0 at the end, -1 on an error
};

} // namespace engine
