/*
 * Scales interleaved sound in place by the product of a transport ramp, a fade-in and an end fade,
 * bent through one S-curve. begin() sets where the first two start and rampOut() turns the ramp
 * downwards. process() moves both one step per frame, so their state carries over between blocks.
 */
#include "Fader.h"

#include <algorithm>

namespace engine
{

void Fader::configure(int sampleRate, int channels)
{
    rate_ = sampleRate;
    channels_ = channels;
    rampStep_ = 1.0 / (kRampSeconds * sampleRate);
    fadeInStep_ = 1.0 / (kFadeInSeconds * sampleRate);
    ramp_ = 1.0;
    fadeIn_ = 1.0;
    rampingOut_ = false;
}

void Fader::begin(bool fadeIn, bool ramp)
{
    rampingOut_ = false;
    ramp_ = ramp ? 0.0 : 1.0;
    fadeIn_ = fadeIn ? 0.0 : 1.0;
}

void Fader::rampOut()
{
    // ramp_ stays where it is; once at 0 it holds silence until begin() or configure().
    rampingOut_ = true;
}

void Fader::process(float *interleaved, long frames, double trackFrame, double trackPerFrame,
                    int64_t totalFrames, bool fadeOut)
{
    const double fadeOutFrames = kFadeOutSeconds * rate_;
    // Judged at the block's end, so a block in which the fade starts is not skipped; its earlier
    // frames clamp to 1.
    const bool nearEnd = fadeOut && totalFrames - (trackFrame + trackPerFrame * frames) < fadeOutFrames;
    if (!rampingOut_ && ramp_ >= 1.0 && fadeIn_ >= 1.0 && !nearEnd)
        return;
    for (long i = 0; i < frames; ++i) {
        ramp_ = rampingOut_ ? std::max(0.0, ramp_ - rampStep_) : std::min(1.0, ramp_ + rampStep_);
        fadeIn_ = std::min(1.0, fadeIn_ + fadeInStep_);
        double gain = ramp_ * fadeIn_;
        if (nearEnd) {
            const double left = static_cast<double>(totalFrames) - (trackFrame + trackPerFrame * i);
            gain *= std::clamp(left / fadeOutFrames, 0.0, 1.0);
        }
        // An equal-power-like curve sounds even where a straight line drops
        // away at the end.
        const double g = gain * gain * (3.0 - 2.0 * gain);
        for (int c = 0; c < channels_; ++c)
            interleaved[i * channels_ + c] = static_cast<float>(interleaved[i * channels_ + c] * g);
    }
}

} // namespace engine
