#include "PortAudioOutput.h"

#include <portaudio.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <mutex>
#include <optional>

#include "SoundSystem.h"

namespace engine
{

namespace
{

int64_t steadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A float stream of that many channels on the given device.
PaStreamParameters streamOn(int device, int channels)
{
    const PaDeviceInfo *deviceInfo = Pa_GetDeviceInfo(device);
    PaStreamParameters params{};
    params.device = device;
    params.channelCount = channels;
    params.sampleFormat = paFloat32;
    params.suggestedLatency = deviceInfo ? deviceInfo->defaultHighOutputLatency : 0.1;
    return params;
}

// A stream whose callbacks have not come for this long (and for three of its
// largest periods) has lost its device.
// Well above the pause a sound server makes while a stream starts (up to
// about 0.8 s seen); a stream whose server went away is seen at once as no
// longer active, this is the backstop for a host that just stops calling.
constexpr int64_t kSilentDeviceNs = 2'000'000'000;
// A DAC time less than this after now says nothing about the device's delay.
constexpr double kLeastDelaySeconds = 0.001;

int callback(const void *, void *output, unsigned long frames, const PaStreamCallbackTimeInfo *time,
             PaStreamCallbackFlags, void *user)
{
    static_cast<PortAudioOutput *>(user)->fill(static_cast<float *>(output), frames,
                                               time ? time->outputBufferDacTime : 0.0,
                                               time ? time->currentTime : 0.0);
    return paContinue;
}

} // namespace

PortAudioOutput::~PortAudioOutput()
{
    if (stream_) {
        // Abort drops the buffered sound instead of waiting for it to play out, so destruction is
        // quick.
        if (running_.load())
            Pa_AbortStream(stream_);
        Pa_CloseStream(stream_);
    }
}

void PortAudioOutput::terminate()
{
    SoundSystem::release();
}

void PortAudioOutput::bind(int sampleRate, int channels, FrameSource *source, double latencySeconds)
{
    rate_ = sampleRate;
    channels_ = channels;
    source_ = source;
    latencySeconds_ = std::max(0.0, latencySeconds);
    latencyFrames_ = static_cast<int64_t>(latencySeconds_ * sampleRate);
}

bool PortAudioOutput::open(int sampleRate, int channels, FrameSource *source, std::string *error)
{
    const int device = SoundSystem::defaultOutput(error);
    if (device < 0)
        return false;
    const PaStreamParameters params = streamOn(device, channels);
    if (Pa_OpenStream(&stream_, nullptr, &params, sampleRate, paFramesPerBufferUnspecified, paClipOff,
                      callback, this) != paNoError) {
        stream_ = nullptr;
        SoundSystem::deviceFailed();
        *error = "The sound output device cannot play this stream.";
        return false;
    }
    const PaStreamInfo *info = Pa_GetStreamInfo(stream_);
    bind(sampleRate, channels, source, info ? info->outputLatency : 0.0);
    return true;
}

bool PortAudioOutput::takesRate(int sampleRate, int channels) const
{
    std::string ignored;
    const int device = SoundSystem::defaultOutput(&ignored);
    if (device < 0)
        return true; // open will say what is wrong
    const PaStreamParameters params = streamOn(device, channels);
    return Pa_IsFormatSupported(nullptr, &params, sampleRate) == paFormatIsSupported;
}

int PortAudioOutput::ownRate() const
{
    std::string ignored;
    const int device = SoundSystem::defaultOutput(&ignored);
    const PaDeviceInfo *deviceInfo = device < 0 ? nullptr : Pa_GetDeviceInfo(device);
    return deviceInfo ? static_cast<int>(std::lround(deviceInfo->defaultSampleRate)) : 0;
}

void PortAudioOutput::setRunning(bool running)
{
    if (running)
        lastCallbackNs_.store(steadyNs(), std::memory_order_relaxed);
    running_.store(running, std::memory_order_release);
}

void PortAudioOutput::start()
{
    if (!stream_ || running_.load())
        return;
    // A stream begins with its latency's worth of silence: ALSA over a sound
    // server loses about the first 20 ms a stream is given (seen on
    // PulseAudio), and silence is what may be lost.
    leadIn_.store(static_cast<long>(latencyFrames_), std::memory_order_relaxed);
    if (Pa_StartStream(stream_) == paNoError)
        setRunning(true);
}

void PortAudioOutput::stop()
{
    if (stream_ && running_.load()) {
        // Returns once the device has played all it was given.
        Pa_StopStream(stream_);
        setRunning(false);
    }
}

double PortAudioOutput::streamTime() const
{
    return stream_ ? Pa_GetStreamTime(stream_) : 0.0;
}

bool PortAudioOutput::failed(std::string *why) const
{
    if (!running_.load(std::memory_order_acquire))
        return false;
    bool lost = stream_ && Pa_IsStreamActive(stream_) != 1;
    if (!lost) {
        const int64_t periodNs =
            rate_ > 0 ? int64_t{1000000000} * largestPeriod_.load(std::memory_order_relaxed) / rate_ : 0;
        const int64_t silentNs = steadyNs() - lastCallbackNs_.load(std::memory_order_relaxed);
        lost = silentNs > std::max(kSilentDeviceNs, 3 * periodNs);
    }
    if (lost)
        SoundSystem::deviceFailed();
    if (lost && why)
        *why = "The sound output device stopped playing.";
    return lost;
}

int64_t PortAudioOutput::heardFrames() const
{
    const int64_t pulled = pulled_.load(std::memory_order_acquire);
    int64_t heard = pulled;
    if (running_.load(std::memory_order_acquire)) {
        const double now = streamTime();
        const uint64_t n = periods_.load(std::memory_order_acquire);
        const uint64_t oldest = n > kPeriods ? n - kPeriods : 0;
        heard = -1;
        int64_t before = 0; // ring frames pulled before the oldest period looked at
        for (uint64_t k = n; k > oldest; --k) {
            const Period &p = history_[(k - 1) % kPeriods];
            if (p.seq.load(std::memory_order_acquire) != k)
                break; // overwritten while looked at: what was read so far stands
            const double dac = p.dacTime.load(std::memory_order_relaxed);
            const int64_t first = p.firstIndex.load(std::memory_order_relaxed);
            const long real = p.realFrames.load(std::memory_order_relaxed);
            std::atomic_thread_fence(std::memory_order_acquire);
            if (p.seq.load(std::memory_order_relaxed) != k)
                break;
            before = first;
            if (dac <= now) {
                // The newest period that has reached the DAC: its frames are
                // heard as the clock passes them, the silence after them
                // carries none.
                const double played = std::floor((now - dac) * rate_);
                heard = first + static_cast<int64_t>(std::min<double>(real, played));
                break;
            }
        }
        if (heard < 0)
            heard = n == 0 ? pulled : before; // nothing of what was handed on is heard yet
        heard = std::min(heard, pulled);
    }
    // Never back: a reader that raced a restart keeps what was already heard.
    int64_t high = heardHigh_.load(std::memory_order_relaxed);
    while (heard > high && !heardHigh_.compare_exchange_weak(high, heard, std::memory_order_relaxed)) {
    }
    return std::max(heard, high);
}

long PortAudioOutput::deviceBufferFrames() const
{
    return std::max(static_cast<long>(latencyFrames_), largestPeriod_.load(std::memory_order_relaxed));
}

long PortAudioOutput::fill(float *out, unsigned long frames, double dacTime, double now)
{
    lastCallbackNs_.store(steadyNs(), std::memory_order_relaxed);
    if (static_cast<long>(frames) > largestPeriod_.load(std::memory_order_relaxed))
        largestPeriod_.store(static_cast<long>(frames), std::memory_order_relaxed);
    const long lead = leadIn_.load(std::memory_order_relaxed);
    long got = 0;
    if (lead > 0)
        leadIn_.store(lead - static_cast<long>(frames), std::memory_order_relaxed);
    else
        got = source_->pull(out, static_cast<long>(frames));
    if (got < static_cast<long>(frames))
        std::memset(out + got * channels_, 0, sizeof(float) * (frames - got) * channels_);
    const int64_t first = pulled_.load(std::memory_order_relaxed);
    const uint64_t k = periods_.load(std::memory_order_relaxed) + 1;
    Period &p = history_[(k - 1) % kPeriods];
    p.seq.store(0, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    // Where the host's DAC time says nothing beyond now (ALSA over a sound
    // server reports no delay once running), the period is heard after the
    // stream's latency.
    p.dacTime.store(dacTime > now + kLeastDelaySeconds ? dacTime : now + latencySeconds_,
                    std::memory_order_relaxed);
    p.firstIndex.store(first, std::memory_order_relaxed);
    p.realFrames.store(got, std::memory_order_relaxed);
    p.seq.store(k, std::memory_order_release);
    pulled_.store(first + got, std::memory_order_release);
    periods_.store(k, std::memory_order_release);
    return got;
}

} // namespace engine
