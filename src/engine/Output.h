#pragma once
// Where rendered frames go. An output pulls frames from a FrameSource at its
// own pace: a device callback (PortAudio), a thread paced by the clock (null)
// or a thread that takes frames as fast as they come (null-fast, wav:).
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

namespace engine
{

class FrameSource
{
  public:
    virtual ~FrameSource() = default;
    // Copies up to frames interleaved frames; returns the number copied.
    // audio callback: real-time safe.
    virtual long pull(float *out, long frames) = 0;
    // For outputs that run on a thread of their own (never a device callback):
    // waits until frames are there or the timeout passes, and wakes the
    // producer after a pull.
    virtual void waitForFrames(std::chrono::milliseconds timeout) = 0;
    virtual void framesTaken() = 0;
    // Frames ready to be pulled now. Any thread; lock-free.
    virtual long framesReady() const = 0;
};

class Output
{
  public:
    virtual ~Output() = default;
    // Opens the output for a stream; false with *error set when it cannot.
    // Engine control thread.
    virtual bool open(int sampleRate, int channels, FrameSource *source, std::string *error) = 0;
    // Begins and ends pulling. stop returns once every pulled frame was heard.
    // start: render thread. stop: render thread, or the engine control thread
    // once the render thread has ended (a playback being closed); never both.
    virtual void start() = 0;
    virtual void stop() = 0;
    // Frames the listener has heard since open: those pulled, less what still
    // sits in the device's buffers, by the output's own live clock (the
    // silence an output plays after an empty ring moves that clock on but
    // adds no frames). Any thread.
    virtual int64_t heardFrames() const = 0;
    // True when the output plays in real time, so the producer keeps the ring
    // shallow (short reaction to pause, seek and parameter changes).
    virtual bool realTime() const = 0;
    // Frames a device holds between a pull and the ear: the larger of its
    // latency and the largest period it has asked for so far (0 for outputs
    // without a device). The producer keeps the ring at least twice this
    // full, so a device that takes large periods never meets an empty ring.
    // Any thread.
    virtual long deviceBufferFrames() const { return 0; }
    // True when the output runs on a thread of its own that calls
    // FrameSource::framesTaken after its pulls, so a waiting producer needs
    // no polling. Any thread.
    virtual bool wakesProducer() const { return false; }
    // Whether the output plays a stream at this rate as it is, and the rate
    // it plays at when left to itself (0: none of its own). A stream it
    // does not take is resampled to its own rate before it arrives.
    // Engine control thread.
    virtual bool takesRate(int /*sampleRate*/, int /*channels*/) const { return true; }
    virtual int ownRate() const { return 0; }
    // True, with *why set, when the running output has stopped playing (its
    // device went away): the playback ends instead of waiting on a clock that
    // no longer moves. Any thread.
    virtual bool failed(std::string *why) const
    {
        (void)why;
        return false;
    }
};

// The output named by spec: "default", "null", "null-fast" or "wav:PATH"; null
// with *error set for anything else. Any thread.
std::unique_ptr<Output> makeOutput(const std::string &spec, std::string *error);
// True when spec names an output makeOutput knows. Any thread.
bool isOutputSpec(const std::string &spec);

} // namespace engine
