/*
 * Scales each channel in place by a gain that glides from current_ to target_. setTarget moves the
 * goal, and process steps towards it frame by frame, keeping the gain it reached for the next
 * block.
 */
#include "Volume.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine
{

double Volume::gain(int value)
{
    const double v = std::clamp(value, 0, 100) / 100.0;
    return v * v * v;
}

void Volume::configure(int sampleRate, int channels)
{
    channels_ = channels;
    coef_ = 1.0 - std::exp(-1.0 / (0.008 * sampleRate)); // ~30 ms to settle within 1 %
    current_ = target_;
}

void Volume::setTarget(int left, int right)
{
    // Mono uses the left value alone; configure must have set channels_ before this.
    target_ = {gain(left), gain(channels_ == 1 ? left : right)};
}

void Volume::process(float *interleaved, long frames)
{
    for (int c = 0; c < channels_; ++c) {
        double g = current_[c];
        const double t = target_[c];
        if (g == t) {
            if (t == 1.0)
                continue; // unity: not one bit changes
            for (long i = 0; i < frames; ++i)
                interleaved[i * channels_ + c] = static_cast<float>(interleaved[i * channels_ + c] * t);
            continue;
        }
        for (long i = 0; i < frames; ++i) {
            g += (t - g) * coef_;
            // The steps shrink with the distance, so the gain is snapped to the target; g == t
            // then holds and the next block takes the constant-gain path.
            if (std::abs(t - g) < 1e-5)
                g = t;
            interleaved[i * channels_ + c] = static_cast<float>(interleaved[i * channels_ + c] * g);
        }
        current_[c] = g;
    }
}

} // namespace engine
