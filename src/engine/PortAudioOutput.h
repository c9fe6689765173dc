#pragma once
// The system's default device through PortAudio, opened at the stream's own
// rate. The device callback only copies frames out of the ring.
//
// What has been heard is read off the device's own clock: each period the
// callback notes when its first frame reaches the DAC and which ring frames it
// carried (the silence padded after an empty ring carries none), and
// heardFrames places the stream's time now among those periods. So a track
// that ends (the ring runs dry, the device plays silence) is heard to its
// last frame exactly when the device plays it.
#include <array>
#include <atomic>
#include <cstdint>

#include "Output.h"

namespace engine
{

class PortAudioOutput : public Output
{
  public:
    PortAudioOutput() = default;
    ~PortAudioOutput() override;

    bool open(int sampleRate, int channels, FrameSource *source, std::string *error) override;
    void start() override;
    void stop() override;
    int64_t heardFrames() const override;
    bool realTime() const override { return true; }
    long deviceBufferFrames() const override;
    bool takesRate(int sampleRate, int channels) const override;
    int ownRate() const override;
    bool failed(std::string *why) const override;

    // Releases the PortAudio library at engine shutdown. Engine control thread.
    static void terminate();

    // The device callback's view of the output: fills one period whose first
    // frame reaches the DAC at dacTime (stream time, seconds; 0 when the host
    // does not say, and the latency is then added to now). audio callback:
    // real-time safe.
    long fill(float *out, unsigned long frames, double dacTime, double now);

  protected:
    // For tests: the output without a device, as open leaves it. Engine
    // control thread.
    void bind(int sampleRate, int channels, FrameSource *source, double latencySeconds);
    // The stream's clock now, in the time base of the DAC times. Any thread.
    virtual double streamTime() const;
    // Marks the stream started or stopped, as start and stop do once the
    // device has done so.
    void setRunning(bool running);

  private:
    // One period as the callback handed it to the device. Written by the
    // callback only; seq is the period's number + 1, stored last, so that a
    // reader sees a whole record or knows it was overwritten.
    struct Period {
        std::atomic<uint64_t> seq{0};
        std::atomic<double> dacTime{0};
        std::atomic<int64_t> firstIndex{0}; // ring frames pulled before this period
        std::atomic<long> realFrames{0};    // ring frames in it (the rest is silence)
    };
    // About a second and a half of periods at the smallest sizes hosts use;
    // more than any device holds between a callback and the DAC.
    static constexpr int kPeriods = 64;

    void *stream_ = nullptr;
    int rate_ = 0;
    int channels_ = 0;
    FrameSource *source_ = nullptr;
    int64_t latencyFrames_ = 0;
    double latencySeconds_ = 0;
    std::atomic<bool> running_{false};
    std::atomic<int64_t> pulled_{0};     // written by the callback only
    std::atomic<long> largestPeriod_{0}; // written by the callback only
    std::atomic<uint64_t> periods_{0};   // periods written; written by the callback only
    std::array<Period, kPeriods> history_;
    // heardFrames never steps back (readers race with a stop and a restart).
    mutable std::atomic<int64_t> heardHigh_{0};
    // Steady-clock ns of the last callback (or of the start): a stream whose
    // callbacks stop coming has lost its device.
    std::atomic<int64_t> lastCallbackNs_{0};
    std::atomic<long> leadIn_{0}; // silent frames still to give after a start; the callback's
};

} // namespace engine
