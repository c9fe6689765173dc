#pragma once
// The tap behind the volume: keeps the newest rendered frames, indexed by their
// place in the output stream, so that wave and spectrum show the frames being
// heard now rather than those just rendered. A mono stream gives both
// channels the same data.
#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

namespace engine
{

class Analyzer
{
  public:
    static constexpr int kWindowFrames = 512;
    static constexpr int kPoints = 256;

    Analyzer();
    ~Analyzer();

    // Engine control thread: starts a new stream; history frames are kept.
    void reset(int channels, long historyFrames);
    // Render thread: frames starting at output index 'at'. Once no one has
    // asked for wave or spectrum for kIdleHistories histories' worth of
    // frames (some seconds), the frames are not kept: the next look then
    // shows silence until the frames rendered after it are heard.
    void push(const float *interleaved, long frames, int64_t at);
    // Any thread. heardIndex: the output index being heard now. Both fill
    // kPoints values a channel; nothing rendered yet gives silence.
    void wave(int64_t heardIndex, int *left, int *right);
    void spectrum(int64_t heardIndex, int *left, int *right);

    // Band level of a magnitude in the 512-point Hann-windowed FFT. Any thread.
    static int level(double magnitude);

  private:
    // Copies the kWindowFrames frames that end at heardIndex (or the newest).
    // Caller holds mutex_.
    void window(int64_t heardIndex, int channel, float *out) const;

    static constexpr int kIdleHistories = 8;
    // The output index of the latest look (0 at a stream's start, so that a
    // new stream is kept from its first frame). Written by the readers.
    std::atomic<int64_t> lastAsked_{0};

    std::mutex mutex_;  // guards everything below; never taken by the audio callback
    bool idle_ = false; // frames are not being kept (written by the render thread)
    int channels_ = 0;
    long history_ = 0;
    std::vector<float> frames_[2]; // planar rings of history_ frames
    int64_t written_ = 0;          // output index after the newest frame
    int64_t first_ = 0;            // output index of the stream's first frame
    std::array<int, kPoints + 1> bandEdges_{};
    std::vector<float> hann_;
    std::vector<float> fftIn_;
    void *fftOut_ = nullptr; // fftwf_complex[kWindowFrames / 2 + 1]
    void *plan_ = nullptr;
};

} // namespace engine
