#pragma once
// The system's default device through PortAudio, opened at the stream's own
// rate. The device callback only copies frames out of the ring.
#include <atomic>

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

    // Releases the PortAudio library at engine shutdown. Engine control thread.
    static void terminate();

    // The device callback's view of the output. audio callback: real-time safe.
    long fill(float *out, unsigned long frames);

  private:
    void *stream_ = nullptr;
    int channels_ = 0;
    FrameSource *source_ = nullptr;
    int64_t latencyFrames_ = 0;
    std::atomic<bool> running_{false};
    std::atomic<int64_t> pulled_{0};     // written by the callback only
    std::atomic<long> largestPeriod_{0}; // written by the callback only
};

} // namespace engine
