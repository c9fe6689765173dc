#pragma once
// The one table of stream formats the engine plays. A decoder checks a file
// against it at open and refuses anything else there, never later on a worker
// thread. Every stage behind the decoder (equalizer, fader, volume, analyzer,
// the outputs and the converters) takes every rate in the file table; the
// time stretch (SoundTouch throws for rates above 192 kHz) and a device may
// take fewer, and a stream outside what they take is resampled once, right
// behind its decoder (see ResampledDecoder).
#include <string>

namespace engine
{

struct StreamFormat {
    static constexpr int kMinRateHz = 1;
    static constexpr int kMaxRateHz = 768000;
    // The rates the time stretch takes; a stream outside them is resampled.
    static constexpr int kMinStretchRateHz = 8000;
    static constexpr int kMaxStretchRateHz = 192000;
    // Where nothing else names a rate (no device, or one that names none).
    static constexpr int kFallbackRateHz = 48000;
    // Channels a file may carry; more than two are mixed down to stereo.
    static constexpr int kMaxFileChannels = 8;

    // Empty when the format is in the table, else the sentence for the last
    // error. Any thread.
    static std::string refusal(long long sampleRateHz, long long fileChannels)
    {
        if (fileChannels < 1)
            return "A sound without channels is not supported.";
        if (fileChannels > kMaxFileChannels)
            return "A sound with " + std::to_string(fileChannels) + " channels is not supported.";
        if (sampleRateHz < kMinRateHz || sampleRateHz > kMaxRateHz)
            return "The sample rate " + std::to_string(sampleRateHz) + " Hz is not supported.";
        return {};
    }

    static constexpr bool stretchTakes(long long sampleRateHz)
    {
        return sampleRateHz >= kMinStretchRateHz && sampleRateHz <= kMaxStretchRateHz;
    }
};

} // namespace engine
