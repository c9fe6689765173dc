#include "PortAudioOutput.h"

#include <portaudio.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <optional>

#include "SystemMixer.h"

namespace engine
{

namespace
{

std::mutex libraryMutex; // guards libraryReady
bool libraryReady = false;

bool ensureLibrary()
{
    std::lock_guard<std::mutex> lock(libraryMutex);
    if (!libraryReady) {
        // A missing device is an ordinary case (the null output takes over).
        SystemMixer::silenceAlsaMessages();
        libraryReady = Pa_Initialize() == paNoError;
    }
    return libraryReady;
}

// The default device for a float stream of that many channels; nullopt when
// there is none. The library is ready.
std::optional<PaStreamParameters> defaultDevice(int channels)
{
    const PaDeviceIndex device = Pa_GetDefaultOutputDevice();
    const PaDeviceInfo *deviceInfo = device == paNoDevice ? nullptr : Pa_GetDeviceInfo(device);
    if (!deviceInfo)
        return std::nullopt;
    PaStreamParameters params{};
    params.device = device;
    params.channelCount = channels;
    params.sampleFormat = paFloat32;
    params.suggestedLatency = deviceInfo->defaultHighOutputLatency;
    return params;
}

int callback(const void *, void *output, unsigned long frames, const PaStreamCallbackTimeInfo *,
             PaStreamCallbackFlags, void *user)
{
    static_cast<PortAudioOutput *>(user)->fill(static_cast<float *>(output), frames);
    return paContinue;
}

} // namespace

PortAudioOutput::~PortAudioOutput()
{
    if (stream_) {
        if (running_.load())
            Pa_AbortStream(stream_);
        Pa_CloseStream(stream_);
    }
}

void PortAudioOutput::terminate()
{
    std::lock_guard<std::mutex> lock(libraryMutex);
    if (libraryReady)
        Pa_Terminate();
    libraryReady = false;
}

bool PortAudioOutput::open(int sampleRate, int channels, FrameSource *source, std::string *error)
{
    if (!ensureLibrary()) {
        *error = "The sound system cannot be started.";
        return false;
    }
    const std::optional<PaStreamParameters> params = defaultDevice(channels);
    if (!params) {
        *error = "There is no sound output device.";
        return false;
    }
    channels_ = channels;
    source_ = source;
    if (Pa_OpenStream(&stream_, nullptr, &*params, sampleRate, paFramesPerBufferUnspecified, paClipOff,
                      callback, this) != paNoError) {
        stream_ = nullptr;
        *error = "The sound output device cannot play this stream.";
        return false;
    }
    const PaStreamInfo *info = Pa_GetStreamInfo(stream_);
    latencyFrames_ = info ? static_cast<int64_t>(info->outputLatency * sampleRate) : 0;
    return true;
}

bool PortAudioOutput::takesRate(int sampleRate, int channels) const
{
    if (!ensureLibrary())
        return true; // open will say what is wrong
    const std::optional<PaStreamParameters> params = defaultDevice(channels);
    return !params || Pa_IsFormatSupported(nullptr, &*params, sampleRate) == paFormatIsSupported;
}

int PortAudioOutput::ownRate() const
{
    if (!ensureLibrary())
        return 0;
    const std::optional<PaStreamParameters> params = defaultDevice(2);
    const PaDeviceInfo *deviceInfo = params ? Pa_GetDeviceInfo(params->device) : nullptr;
    return deviceInfo ? static_cast<int>(std::lround(deviceInfo->defaultSampleRate)) : 0;
}

void PortAudioOutput::start()
{
    if (stream_ && !running_.load() && Pa_StartStream(stream_) == paNoError)
        running_.store(true);
}

void PortAudioOutput::stop()
{
    if (stream_ && running_.load()) {
        Pa_StopStream(stream_);
        running_.store(false);
    }
}

int64_t PortAudioOutput::heardFrames() const
{
    const int64_t pulled = pulled_.load(std::memory_order_acquire);
    if (!running_.load(std::memory_order_acquire))
        return pulled;
    return std::max<int64_t>(0, pulled - latencyFrames_);
}

long PortAudioOutput::deviceBufferFrames() const
{
    return std::max(static_cast<long>(latencyFrames_), largestPeriod_.load(std::memory_order_relaxed));
}

long PortAudioOutput::fill(float *out, unsigned long frames)
{
    if (static_cast<long>(frames) > largestPeriod_.load(std::memory_order_relaxed))
        largestPeriod_.store(static_cast<long>(frames), std::memory_order_relaxed);
    const long got = source_->pull(out, static_cast<long>(frames));
    if (got < static_cast<long>(frames))
        std::memset(out + got * channels_, 0, sizeof(float) * (frames - got) * channels_);
    pulled_.fetch_add(got, std::memory_order_acq_rel);
    return got;
}

} // namespace engine
