#pragma once
// WAV -> MP3 with LAME: the encode conversion's work.
#include <cstdint>
#include <optional>
#include <string>

#include "ConvertersProgress.h"

namespace engine
{

struct EncodeSettings {
    int bitRateKbps = 0; // > 0: constant bit rate; 0: variable
    int vbrQuality = 2;  // LAME's VBR quality 0 (best) .. 9
};

class EncodeMp3
{
  public:
    struct Source {
        int sampleRate = 0;
        int channels = 0;
        int64_t frames = 0;
    };

    // Checks that path is a WAV file libsndfile can read. Any thread.
    static std::optional<Source> probe(const std::string &path, std::string *error);

    // The caller's four settings: [2] > 0 asks for that constant bit rate,
    // [3] in 1..9 for that VBR quality; zeros give VBR quality 2. Any thread.
    static EncodeSettings settingsFrom(const int *settings);
    // What the settings record reports back: rate, channels, bit rate (0 = VBR), quality.
    static void report(const Source &source, const EncodeSettings &settings, int *out);

    // Encodes source into fd (an empty file) with a LAME tag, so decoders know
    // the exact length. Worker thread.
    static bool run(const std::string &source, int fd, const EncodeSettings &settings,
                    ConvertersProgress *progress, std::string *error);
};

} // namespace engine
