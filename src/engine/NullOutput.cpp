#include "NullOutput.h"

#include "EngineThreads.h"

namespace engine
{

namespace
{
// The paced output wakes this often, as a device's period would.
constexpr auto kPeriod = std::chrono::milliseconds(20);
constexpr long kBlockFrames = 4096;
} // namespace

NullOutput::~NullOutput()
{
    stop();
}

bool NullOutput::open(int sampleRate, int channels, FrameSource *source, std::string *)
{
    rate_ = sampleRate;
    channels_ = channels;
    source_ = source;
    buffer_.assign(static_cast<size_t>(kBlockFrames) * channels, 0.0f);
    return true;
}

void NullOutput::start()
{
    if (running_.exchange(true))
        return;
    try {
        thread_ = startThread([this] { run(); });
    } catch (...) {
        running_.store(false);
        throw;
    }
}

void NullOutput::stop()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!running_.exchange(false))
            return;
    }
    cv_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

void NullOutput::run()
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point begin = Clock::now();
    int64_t deviceFrames = 0; // frames the imagined device has played since start
    while (running_.load(std::memory_order_acquire)) {
        long want = kBlockFrames;
        if (paced_) {
            const double elapsed = std::chrono::duration<double>(Clock::now() - begin).count();
            const int64_t due = static_cast<int64_t>(elapsed * rate_) - deviceFrames;
            want = static_cast<long>(std::min<int64_t>(due, kBlockFrames));
        }
        long got = 0;
        if (want > 0) {
            got = source_->pull(buffer_.data(), want);
            if (got > 0) {
                consume(buffer_.data(), got);
                heard_.fetch_add(got, std::memory_order_acq_rel);
                source_->framesTaken();
            }
            // An underrun plays silence on a paced device: its clock goes on.
            deviceFrames += paced_ ? want : got;
        }
        if (paced_) {
            if (want < kBlockFrames) {
                std::unique_lock<std::mutex> lock(mutex_);
                cv_.wait_for(lock, kPeriod, [this] { return !running_.load(); });
            }
        } else if (got == 0) {
            source_->waitForFrames(std::chrono::milliseconds(5));
        }
    }
}

} // namespace engine
