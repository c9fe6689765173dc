#include "NullOutput.h"

#include "EngineThreads.h"

namespace engine
{

namespace
{
// The paced output wakes this often, as a device with a high-latency buffer
// would take its periods: short beside the ring the producer keeps (about
// 120 ms), long enough that playing costs few wake-ups.
constexpr auto kPeriod = std::chrono::milliseconds(40);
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
    // The imagined device plays one period after another on the clock: the
    // thread sleeps to each period's absolute deadline, so it wakes once a
    // period and never drifts, however long a pull took.
    Clock::time_point deadline = begin;
    int64_t deviceFrames = 0; // frames the imagined device has played since start
    while (running_.load(std::memory_order_acquire)) {
        long want = kBlockFrames;
        if (paced_) {
            const auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - begin);
            const int64_t due = elapsed.count() * rate_ / 1000000000 - deviceFrames;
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
                const Clock::time_point now = Clock::now();
                while (deadline <= now)
                    deadline += kPeriod;
                std::unique_lock<std::mutex> lock(mutex_);
                cv_.wait_until(lock, deadline, [this] { return !running_.load(); });
            }
        } else if (got == 0) {
            source_->waitForFrames(std::chrono::milliseconds(5));
        }
    }
}

} // namespace engine
