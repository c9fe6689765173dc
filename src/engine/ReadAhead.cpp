#include "ReadAhead.h"

#include <algorithm>
#include <cstring>

namespace engine
{

namespace
{
// The decoder is asked for this many frames a call, as a playback asks.
constexpr long kReadFrames = 1024;
// A burst begins once fewer frames than this are held (about a period's
// worth), so that little is moved to the front first.
constexpr long kLowFrames = 4 * kReadFrames;
} // namespace

ReadAhead::ReadAhead(std::unique_ptr<Decoder> inner, long frames)
    : inner_(std::move(inner)), channels_(std::max(1, inner_->info().channels)),
      capacity_(std::max(frames, 2 * kLowFrames)), frames_(static_cast<size_t>(capacity_) * channels_)
{
}

void ReadAhead::topUp(std::chrono::steady_clock::time_point until)
{
    const long held = end_ - begin_;
    if (last_ <= 0 || held >= kLowFrames)
        return;
    std::memmove(frames_.data(), frames_.data() + begin_ * channels_, sizeof(float) * held * channels_);
    begin_ = 0;
    end_ = held;
    while (end_ < capacity_ && std::chrono::steady_clock::now() < until) {
        const long n =
            inner_->read(frames_.data() + end_ * channels_, std::min(kReadFrames, capacity_ - end_));
        if (n <= 0) {
            last_ = n;
            return;
        }
        end_ += n;
    }
}

long ReadAhead::read(float *interleaved, long maxFrames)
{
    if (maxFrames <= 0)
        return 0;
    if (begin_ == end_) {
        // The end (or an error) is told once the frames before it are out.
        if (last_ <= 0)
            return last_;
        const long n = inner_->read(interleaved, maxFrames);
        if (n <= 0)
            last_ = n;
        return n;
    }
    const long n = std::min(maxFrames, end_ - begin_);
    std::memcpy(interleaved, frames_.data() + begin_ * channels_, sizeof(float) * n * channels_);
    begin_ += n;
    return n;
}

bool ReadAhead::seek(int64_t frame)
{
    begin_ = end_ = 0;
    last_ = 1;
    return inner_->seek(frame);
}

} // namespace engine
