#pragma once
// The one table of stream formats the engine plays. Every stage behind a
// decoder (time stretch, equalizer, fader, volume, analyzer, the outputs and
// the converters) takes every rate and channel count in it, so a decoder
// checks a file against it at open and refuses anything else there, never
// later on a worker thread. SoundTouch, for one, throws for rates above
// 192 kHz; resampling such a file down would be a feature of its own.
#include <string>

namespace engine
{

struct StreamFormat {
    static constexpr int kMinRateHz = 8000;
    static constexpr int kMaxRateHz = 192000;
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
};

} // namespace engine
