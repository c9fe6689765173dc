/*
 * Makes seeded stereo signals and measures them with libebur128. Buffers are interleaved, left
 * then right, so a vector holds twice as many floats as frames. lufs and truePeak share no state:
 * both build a meter, feed it the whole buffer and destroy it before returning. scaleTo measures a
 * signal with lufs and applies one gain in place.
 */
#include "LoudnessSignals.h"

#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace enginetest
{

double lufs(const std::vector<float> &interleaved, int rate)
{
    ebur128_state *st = ebur128_init(2, static_cast<unsigned long>(rate), EBUR128_MODE_I);
    ebur128_add_frames_float(st, interleaved.data(), interleaved.size() / 2);
    double out = 0;
    ebur128_loudness_global(st, &out);
    ebur128_destroy(&st);
    return out;
}

double truePeak(const std::vector<float> &interleaved, int rate)
{
    ebur128_state *st = ebur128_init(2, static_cast<unsigned long>(rate), EBUR128_MODE_TRUE_PEAK);
    ebur128_add_frames_float(st, interleaved.data(), interleaved.size() / 2);
    double peak = 0;
    for (unsigned c = 0; c < 2; ++c) {
        double p = 0;
        ebur128_true_peak(st, c, &p);
        peak = std::max(peak, p);
    }
    ebur128_destroy(&st);
    return peak;
}

// Both channels draw from one generator, the left in full before the right, so their noise
// differs; swapping the loops would change a seed's samples.
std::vector<float> pinkNoise(double seconds, unsigned seed, int rate)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> white(-1.0, 1.0);
    const size_t frames = static_cast<size_t>(seconds * rate);
    std::vector<float> out(frames * 2);
    for (int c = 0; c < 2; ++c) {
        double b0 = 0, b1 = 0, b2 = 0, b3 = 0, b4 = 0, b5 = 0, b6 = 0;
        for (size_t i = 0; i < frames; ++i) {
            const double w = white(gen);
            b0 = 0.99886 * b0 + w * 0.0555179;
            b1 = 0.99332 * b1 + w * 0.0750759;
            b2 = 0.96900 * b2 + w * 0.1538520;
            b3 = 0.86650 * b3 + w * 0.3104856;
            b4 = 0.55000 * b4 + w * 0.5329522;
            b5 = -0.7616 * b5 - w * 0.0168980;
            out[i * 2 + c] = static_cast<float>((b0 + b1 + b2 + b3 + b4 + b5 + b6 + w * 0.5362) * 0.11);
            // Set after the output is formed, so this white sample's share is added one frame
            // late.
            b6 = w * 0.115926;
        }
    }
    return out;
}

std::vector<float> musicLike(double seconds, unsigned seed, int rate)
{
    std::mt19937 gen(seed);
    std::uniform_int_distribution<int> note(40, 76); // MIDI notes
    const size_t frames = static_cast<size_t>(seconds * rate);
    std::vector<float> out(frames * 2, 0.0f);
    const size_t beat = static_cast<size_t>(rate / 2);
    for (size_t start = 0; start < frames; start += beat) {
        const double bar = static_cast<double>(start) / rate;
        // A quiet passage in the second quarter, a rest in the third.
        const double level = bar > seconds * 0.5 && bar < seconds * 0.6    ? 0.0
                             : bar > seconds * 0.25 && bar < seconds * 0.5 ? 0.15
                                                                           : 0.6;
        // A silent beat draws no notes, but chords struck before it still ring into it.
        if (level == 0.0)
            continue;
        for (int voice = 0; voice < 3; ++voice) {
            const double f = 440.0 * std::pow(2.0, (note(gen) - 69) / 12.0);
            const double pan = voice / 2.0;
            // A note lasts two beats and overlaps the next chord, hence the += below: at 44100 Hz,
            // 44100 frames struck every 22050.
            for (size_t i = 0; i < 2 * beat && start + i < frames; ++i) {
                const double t = static_cast<double>(i) / rate;
                // Dividing by the 3 voices here and by 1.75, the sum of the partials' weights,
                // below keeps one chord within level.
                const double env = level * std::exp(-3.0 * t) / 3.0;
                const double v = env *
                                 (std::sin(2 * M_PI * f * t) + 0.5 * std::sin(4 * M_PI * f * t) +
                                  0.25 * std::sin(6 * M_PI * f * t)) /
                                 1.75;
                out[(start + i) * 2] += static_cast<float>(v * (1.0 - pan));
                out[(start + i) * 2 + 1] += static_cast<float>(v * pan);
            }
        }
    }
    return out;
}

// The input must not be silent: its loudness would be minus infinity and the gain infinite. From
// -23 to a target of -17, the 6 dB give a factor of about 2.
void scaleTo(std::vector<float> &interleaved, int rate, double targetLufs)
{
    const double scale = std::pow(10.0, (targetLufs - lufs(interleaved, rate)) / 20.0);
    for (float &v : interleaved)
        v = static_cast<float>(v * scale);
}

} // namespace enginetest
