#include "Equalizer.h"

#include <algorithm>
#include <cmath>

namespace engine
{

namespace
{
// The gains move once per kGlideFrames frames by at most kGlideStepDb: 24 dB
// in ~45 ms at 44.1 kHz. Each move is a small step in the sound's level, so
// the steps must stay small (1.5 dB steps are heard as a zipper).
constexpr long kGlideFrames = 8;
constexpr double kGlideStepDb = 0.1;
constexpr double kQ = 1.41;        // one octave wide, so neighbouring bands meet near -3 dB of their gain
constexpr double kCeiling = 0.989; // -0.1 dBFS
constexpr double kReleaseSeconds = 0.15;
} // namespace

double Equalizer::gainDb(int bandValue)
{
    return std::clamp(bandValue, -128, 128) / 128.0 * 12.0;
}

void Equalizer::configure(int sampleRate, int channels)
{
    rate_ = sampleRate;
    channels_ = channels;
    state_.assign(static_cast<size_t>(kBands) * channels * 2, 0.0);
    limiterRelease_ = 1.0 - std::exp(-1.0 / (kReleaseSeconds * sampleRate));
    for (int b = 0; b < kBands; ++b) {
        const double w = 2.0 * M_PI * kCentresHz[b] / sampleRate;
        sinW_[b] = std::sin(w);
        cosW_[b] = std::cos(w);
        updateCoefficients(b);
    }
}

void Equalizer::setBands(const std::array<int, kBands> &values)
{
    for (int b = 0; b < kBands; ++b)
        targetDb_[b] = gainDb(values[b]);
    if (targetDb_ != currentDb_)
        flat_ = false;
}

void Equalizer::reset()
{
    std::fill(state_.begin(), state_.end(), 0.0);
    limiterGain_ = 1.0;
}

void Equalizer::settle()
{
    currentDb_ = targetDb_;
    for (int b = 0; b < kBands; ++b)
        updateCoefficients(b);
    flat_ = std::all_of(currentDb_.begin(), currentDb_.end(), [](double g) { return g == 0.0; });
    reset();
}

void Equalizer::updateCoefficients(int band)
{
    Biquad &c = coef_[band];
    const double f = kCentresHz[band];
    // A band at or above ~Nyquist cannot be shaped at this rate: it stays flat.
    active_[band] = currentDb_[band] != 0.0 && f < 0.45 * rate_;
    if (!active_[band]) {
        c = Biquad{};
        return;
    }
    const double a = std::pow(10.0, currentDb_[band] / 40.0);
    const double alpha = sinW_[band] / (2.0 * kQ);
    const double cosw = cosW_[band];
    const double a0 = 1.0 + alpha / a;
    c.b0 = (1.0 + alpha * a) / a0;
    c.b1 = -2.0 * cosw / a0;
    c.b2 = (1.0 - alpha * a) / a0;
    c.a1 = -2.0 * cosw / a0;
    c.a2 = (1.0 - alpha / a) / a0;
}

void Equalizer::step()
{
    for (int b = 0; b < kBands; ++b) {
        if (currentDb_[b] == targetDb_[b])
            continue;
        const double d = std::clamp(targetDb_[b] - currentDb_[b], -kGlideStepDb, kGlideStepDb);
        currentDb_[b] =
            std::abs(targetDb_[b] - currentDb_[b]) <= kGlideStepDb ? targetDb_[b] : currentDb_[b] + d;
        if (currentDb_[b] == 0.0) // back at flat: no memory left to carry
            std::fill_n(state_.begin() + static_cast<long>(b) * channels_ * 2, channels_ * 2, 0.0);
        updateCoefficients(b);
    }
}

void Equalizer::process(float *interleaved, long frames)
{
    for (long done = 0; done < frames && !flat_;) {
        const bool gliding = currentDb_ != targetDb_;
        if (gliding) {
            step();
        } else if (limiterGain_ >= 1.0 &&
                   std::all_of(currentDb_.begin(), currentDb_.end(), [](double g) { return g == 0.0; })) {
            flat_ = true;
            break;
        }
        // Settled gains filter the rest of the block in one go.
        const long n = gliding ? std::min(kGlideFrames, frames - done) : frames - done;
        filter(interleaved + done * channels_, n);
        limit(interleaved + done * channels_, n);
        done += n;
    }
}

void Equalizer::filter(float *interleaved, long frames)
{
    for (int b = 0; b < kBands; ++b) {
        if (!active_[b])
            continue;
        const Biquad c = coef_[b];
        for (int ch = 0; ch < channels_; ++ch) {
            double *s = &state_[(static_cast<size_t>(b) * channels_ + ch) * 2];
            double s1 = s[0], s2 = s[1];
            for (long i = 0; i < frames; ++i) {
                float &x = interleaved[i * channels_ + ch];
                const double in = x;
                const double y = c.b0 * in + s1;
                s1 = c.b1 * in - c.a1 * y + s2;
                s2 = c.b2 * in - c.a2 * y;
                x = static_cast<float>(y);
            }
            s[0] = s1;
            s[1] = s2;
        }
    }
}

void Equalizer::limit(float *interleaved, long frames)
{
    for (long i = 0; i < frames; ++i) {
        float *frame = interleaved + i * channels_;
        double p = 0.0;
        for (int ch = 0; ch < channels_; ++ch)
            p = std::max(p, static_cast<double>(std::fabs(frame[ch])));
        // Instant attack: the frame never leaves full scale; slow release.
        if (p * limiterGain_ > kCeiling)
            limiterGain_ = kCeiling / p;
        if (limiterGain_ < 1.0) {
            for (int ch = 0; ch < channels_; ++ch)
                frame[ch] = static_cast<float>(frame[ch] * limiterGain_);
            limiterGain_ = std::min(1.0, limiterGain_ + (1.0 - limiterGain_) * limiterRelease_);
            if (limiterGain_ > 0.99999)
                limiterGain_ = 1.0;
        }
    }
}

} // namespace engine
