/*
 * Owns one libsoxr stream: create makes it, process pushes input frames in and pulls converted
 * ones out, clear resets it for a new position, and the destructor frees it.
 */
#include "Resampler.h"

#include <soxr.h>

namespace engine
{

std::unique_ptr<Resampler> Resampler::create(double inRateHz, double outRateHz, int channels,
                                             std::string *error)
{
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    const soxr_runtime_spec_t runtime = soxr_runtime_spec(1); // the caller's thread only
    soxr_error_t failure = nullptr;
    soxr_t s =
        soxr_create(inRateHz, outRateHz, static_cast<unsigned>(channels), &failure, &io, &quality, &runtime);
    // Either sign counts as failure; a handle that came with an error is freed here, as no
    // Resampler will own it.
    if (!s || failure) {
        if (s)
            soxr_delete(s);
        *error = std::string("The sound cannot be resampled: ") + (failure ? failure : "no resampler") + ".";
        return nullptr;
    }
    return std::unique_ptr<Resampler>(new Resampler(s));
}

Resampler::~Resampler()
{
    soxr_delete(soxr_);
}

long Resampler::process(const float *in, long inFrames, long *taken, float *out, long outCapacity)
{
    size_t used = 0, made = 0;
    // A null input tells soxr that the input has ended. It may use fewer frames than offered when
    // out fills up, so the caller has to offer the rest again.
    const soxr_error_t failure = soxr_process(soxr_, in, in ? static_cast<size_t>(inFrames) : 0, &used, out,
                                              static_cast<size_t>(outCapacity), &made);
    if (taken)
        *taken = static_cast<long>(used);
    return failure ? -1 : static_cast<long>(made);
}

void Resampler::clear()
{
    soxr_clear(soxr_);
}

} // namespace engine
