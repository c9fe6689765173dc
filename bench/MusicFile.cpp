/*
 * Synthesises interleaved stereo in memory, three sines plus noise, and encodes the whole buffer
 * in one call.
 */
#include "MusicFile.h"

#include <cmath>
#include <random>
#include <vector>

#include "ToneFiles.h"

namespace bench
{

bool writeMusicMp3(const std::string &mp3, double seconds)
{
    const int rate = 44100;
    // Two floats per frame: 60 s gives 2,646,000 frames, 5,292,000 floats.
    std::vector<float> pcm(static_cast<size_t>(seconds * rate) * 2);
    // Fixed seed, so each run gets the same noise.
    std::mt19937 rng(7);
    std::normal_distribution<float> noise(0.0f, 0.02f);
    for (size_t i = 0; i < pcm.size() / 2; ++i) {
        const double t = static_cast<double>(i) / rate;
        // The amplitudes sum to 0.35, leaving headroom for the noise.
        const double v = 0.2 * std::sin(2 * M_PI * (220 + 20 * std::sin(t)) * t) +
                         0.1 * std::sin(2 * M_PI * 660 * t + std::sin(3 * t)) +
                         0.05 * std::sin(2 * M_PI * 3100 * t);
        pcm[2 * i] = static_cast<float>(v) + noise(rng);
        pcm[2 * i + 1] = static_cast<float>(v * 0.9) + noise(rng);
    }
    return enginetest::writeMp3(mp3, pcm, rate, 2, 192);
}

} // namespace bench
