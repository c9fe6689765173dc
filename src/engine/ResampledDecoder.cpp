/*
 * Puts a decoder behind a sample-rate converter, so that callers see one stream at the output's
 * rate. playRate picks that rate, wrap builds the chain or hands the decoder back untouched, and
 * read pulls blocks from the inner decoder through the resampler. Positions and lengths are
 * counted in output frames; ratio_ converts to and from the inner decoder's frames. Input the
 * resampler has not taken stays in input_ between reads, so seek has to reset that state together
 * with the filter.
 */
#include "ResampledDecoder.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Output.h"
#include "StreamFormat.h"

namespace engine
{

namespace
{
constexpr long kInputChunkFrames = 4096;
} // namespace

int ResampledDecoder::playRate(int fileRateHz, int channels, const Output &output)
{
    if (StreamFormat::stretchTakes(fileRateHz) && output.takesRate(fileRateHz, channels))
        return fileRateHz;
    const int own = output.ownRate();
    return StreamFormat::stretchTakes(own) ? own : StreamFormat::kFallbackRateHz;
}

std::unique_ptr<Decoder> ResampledDecoder::wrap(std::unique_ptr<Decoder> inner, int outRateHz,
                                                std::string *error)
{
    // A null inner comes back as null with *error left as it was.
    if (!inner || inner->info().sampleRate == outRateHz)
        return inner;
    auto resampler = Resampler::create(inner->info().sampleRate, outRateHz, inner->info().channels, error);
    if (!resampler)
        return nullptr;
    return std::unique_ptr<Decoder>(new ResampledDecoder(std::move(inner), std::move(resampler), outRateHz));
}

ResampledDecoder::ResampledDecoder(std::unique_ptr<Decoder> inner, std::unique_ptr<Resampler> resampler,
                                   int outRateHz)
    : inner_(std::move(inner)), resampler_(std::move(resampler)), info_(inner_->info()),
      ratio_(static_cast<double>(outRateHz) / inner_->info().sampleRate)
{
    // Going from 44100 to 48000 Hz, 1000000 inner frames become llround(1088435.37) = 1088435.
    info_.sampleRate = outRateHz;
    // The length at the new rate, to the frame: the track lasts as long as the file.
    info_.totalFrames = std::llround(static_cast<double>(inner_->info().totalFrames) * ratio_);
    input_.resize(static_cast<size_t>(kInputChunkFrames) * info_.channels);
}

int64_t ResampledDecoder::totalFrames() const
{
    // The inner decoder may report another length later than its info() did; the length is then
    // converted afresh.
    const int64_t inner = inner_->totalFrames();
    return inner == inner_->info().totalFrames ? info_.totalFrames
                                               : std::llround(static_cast<double>(inner) * ratio_);
}

long ResampledDecoder::read(float *interleaved, long maxFrames)
{
    // Capping at the remaining length drops whatever the filter makes beyond it, so the stream
    // ends on the exact frame.
    const long want = static_cast<long>(std::min<int64_t>(maxFrames, totalFrames() - position_));
    const int channels = info_.channels;
    long done = 0;
    while (done < want) {
        // Input is fetched only once the last block is used up, so input_ can be refilled from its
        // start without losing frames.
        if (inputFrames_ == 0 && !innerEnded_) {
            const long got = inner_->read(input_.data(), kInputChunkFrames);
            if (got < 0)
                return done > 0 ? done : -1;
            innerEnded_ = got == 0;
            inputAt_ = 0;
            inputFrames_ = got;
        }
        if (drained_) {
            // The filter gave a frame or so less than the length at this
            // rate: the end is made up with silence, so the track keeps
            // its length to the frame.
            std::fill(interleaved + done * channels, interleaved + want * channels, 0.0f);
            done = want;
            break;
        }
        long taken = 0;
        // innerEnded_ is set only by a read of 0 frames, so inputFrames_ is 0 whenever the null
        // pointer asks the resampler to drain.
        const float *in = innerEnded_ ? nullptr : input_.data() + inputAt_ * channels;
        const long made =
            resampler_->process(in, inputFrames_, &taken, interleaved + done * channels, want - done);
        if (made < 0)
            return done > 0 ? done : -1;
        inputAt_ += taken;
        inputFrames_ -= taken;
        done += made;
        // Making nothing is normal while the filter is still filling; only after the end of the
        // input does it mean that the filter is empty.
        if (innerEnded_ && made == 0)
            drained_ = true;
    }
    position_ += done;
    return done;
}

bool ResampledDecoder::seek(int64_t frame)
{
    frame = std::max<int64_t>(frame, 0);
    // At 44100 to 48000 Hz, output frame 48000 is inner frame 44100.
    bool sought = inner_->seek(std::llround(static_cast<double>(frame) / ratio_));
    // Past the end is the end; the inner length is known once it has sought.
    if (frame > totalFrames()) {
        frame = totalFrames();
        sought = inner_->seek(std::llround(static_cast<double>(frame) / ratio_));
    }
    if (!sought)
        return false;
    // The filter still holds sound from the old position, which would otherwise be heard at the
    // new one.
    resampler_->clear();
    inputAt_ = inputFrames_ = 0;
    innerEnded_ = drained_ = false;
    position_ = frame;
    return true;
}

} // namespace engine
