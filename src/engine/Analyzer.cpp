#include "Analyzer.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>

namespace engine
{

namespace
{
// FFTW's planner is not thread-safe; plans are made and destroyed under this.
std::mutex plannerMutex;
// How strongly the bands crowd towards the low end: with 3.5 about 60 % of the
// width shows what lies below 5 kHz, where most of any music's energy is.
constexpr double kBandCurve = 3.5;
} // namespace

Analyzer::Analyzer()
{
    hann_.resize(kWindowFrames);
    for (int i = 0; i < kWindowFrames; ++i)
        hann_[i] = static_cast<float>(0.5 * (1.0 - std::cos(2.0 * M_PI * i / kWindowFrames)));
    fftIn_.assign(kWindowFrames, 0.0f);
    fftOut_ = fftwf_malloc(sizeof(fftwf_complex) * (kWindowFrames / 2 + 1));
    {
        std::lock_guard<std::mutex> lock(plannerMutex);
        plan_ = fftwf_plan_dft_r2c_1d(kWindowFrames, fftIn_.data(), static_cast<fftwf_complex *>(fftOut_),
                                      FFTW_ESTIMATE);
    }
    // Band k covers the bins [edge k, edge k+1); bins 1..256, bin 0 (DC) unused.
    const int bins = kWindowFrames / 2;
    for (int k = 0; k <= kPoints; ++k) {
        const double x = static_cast<double>(k) / kPoints;
        const double bin = 1.0 + (bins - 1) * (std::exp(kBandCurve * x) - 1.0) / (std::exp(kBandCurve) - 1.0);
        bandEdges_[k] = static_cast<int>(std::floor(bin));
    }
}

Analyzer::~Analyzer()
{
    std::lock_guard<std::mutex> lock(plannerMutex);
    fftwf_destroy_plan(static_cast<fftwf_plan>(plan_));
    fftwf_free(fftOut_);
}

void Analyzer::reset(int channels, long historyFrames)
{
    std::lock_guard<std::mutex> lock(mutex_);
    channels_ = channels;
    history_ = std::max<long>(historyFrames, kWindowFrames);
    for (auto &f : frames_)
        f.assign(static_cast<size_t>(history_), 0.0f);
    written_ = 0;
    first_ = 0;
    idle_ = false;
    lastAsked_.store(0, std::memory_order_relaxed);
}

void Analyzer::push(const float *interleaved, long frames, int64_t at)
{
    // No one looks: the copy is left out, and the lock with it.
    const bool unwatched = at - lastAsked_.load(std::memory_order_relaxed) > kIdleHistories * history_;
    if (unwatched && idle_)
        return;
    std::lock_guard<std::mutex> lock(mutex_);
    if (channels_ == 0)
        return;
    if (unwatched) {
        idle_ = true;
        return;
    }
    // A new stream, or the first frames kept after a stretch no one looked
    // at: what lies before them is silence, not the frames of long ago.
    if (written_ == 0 || idle_)
        first_ = at;
    idle_ = false;
    // Only the newest history_ frames can ever be asked for.
    if (frames > history_) {
        interleaved += (frames - history_) * channels_;
        at += frames - history_;
        frames = history_;
    }
    long slot = static_cast<long>(at % history_);
    float *left = frames_[0].data();
    float *right = frames_[1].data();
    const int last = channels_ - 1;
    // In runs up to the history's wrap, with no test per frame, so that the
    // copy of every rendered block stays cheap beside the decoding.
    for (long i = 0; i < frames;) {
        const long run = std::min(frames - i, history_ - slot);
        const float *src = interleaved + i * channels_;
        float *l = left + slot;
        float *r = right + slot;
        if (channels_ == 2) {
            for (long k = 0; k < run; ++k) {
                l[k] = src[2 * k];
                r[k] = src[2 * k + 1];
            }
        } else {
            for (long k = 0; k < run; ++k) {
                l[k] = src[k * channels_];
                r[k] = src[k * channels_ + last];
            }
        }
        i += run;
        slot += run;
        if (slot == history_)
            slot = 0;
    }
    written_ = at + frames;
}

void Analyzer::window(int64_t heardIndex, int channel, float *out) const
{
    if (idle_) {
        std::fill(out, out + kWindowFrames, 0.0f);
        return;
    }
    const int64_t end = std::min(heardIndex, written_);
    for (int i = 0; i < kWindowFrames; ++i) {
        const int64_t at = end - kWindowFrames + i;
        // Outside what the history still holds (or before the stream): silence.
        out[i] = (channels_ == 0 || at < first_ || at < written_ - history_)
                     ? 0.0f
                     : frames_[channel][static_cast<size_t>(at % history_)];
    }
}

void Analyzer::wave(int64_t heardIndex, int *left, int *right)
{
    lastAsked_.store(heardIndex, std::memory_order_relaxed);
    std::lock_guard<std::mutex> lock(mutex_);
    float buf[kWindowFrames];
    int *outs[2] = {left, right};
    for (int c = 0; c < 2; ++c) {
        if (!outs[c])
            continue;
        window(heardIndex, c, buf);
        // The newest kPoints frames.
        for (int i = 0; i < kPoints; ++i)
            outs[c][i] = static_cast<int>(
                std::lround(std::clamp(buf[kWindowFrames - kPoints + i] * 100.0f, -100.0f, 100.0f)));
    }
}

int Analyzer::level(double magnitude)
{
    // A full-scale sine on a bin centre gives N/4 through the Hann window;
    // that is 110, and one step is one decibel, so -70 dB and below is <= 40.
    constexpr double kFullScale = kWindowFrames / 4.0;
    if (magnitude <= 0.0)
        return 0;
    const double db = 20.0 * std::log10(magnitude / kFullScale);
    return static_cast<int>(std::lround(std::clamp(110.0 + db, 0.0, 110.0)));
}

void Analyzer::spectrum(int64_t heardIndex, int *left, int *right)
{
    lastAsked_.store(heardIndex, std::memory_order_relaxed);
    std::lock_guard<std::mutex> lock(mutex_);
    float buf[kWindowFrames];
    int *outs[2] = {left, right};
    auto *bins = static_cast<fftwf_complex *>(fftOut_);
    for (int c = 0; c < 2; ++c) {
        if (!outs[c])
            continue;
        window(heardIndex, c, buf);
        for (int i = 0; i < kWindowFrames; ++i)
            fftIn_[i] = buf[i] * hann_[i];
        fftwf_execute(static_cast<fftwf_plan>(plan_));
        for (int k = 0; k < kPoints; ++k) {
            const int lo = bandEdges_[k];
            const int hi = std::max(lo + 1, bandEdges_[k + 1]);
            double m = 0.0;
            for (int b = lo; b < hi && b <= kWindowFrames / 2; ++b)
                m = std::max(m, std::hypot(static_cast<double>(bins[b][0]), static_cast<double>(bins[b][1])));
            outs[c][k] = level(m);
        }
    }
}

} // namespace engine
