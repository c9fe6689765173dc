#include "NullOutput.h"

#include <algorithm>

#include "EngineThreads.h"
#include "Futex.h"

namespace engine
{

namespace
{
using Clock = std::chrono::steady_clock;

// The paced output wakes at most this often, as a device with a
// high-latency buffer would take its periods: shorter than the ring the
// producer keeps (about 120 ms), so a period's frames are there when it
// wakes, and long enough that playing costs few wake-ups (each pull drains
// enough that the producer, too, wakes once a period). What is heard moves on
// with the clock between wake-ups, so positions advance smoothly however long
// the period.
constexpr auto kMaxPeriod = std::chrono::milliseconds(100);
// A pull takes at most this many frames; a period is at most half of it, so
// that at high rates one pull still takes a whole period.
constexpr long kBlockFrames = 8192;

int64_t nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}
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
    blockFrames_ = kBlockFrames;
    const auto halfBlock =
        std::chrono::nanoseconds(int64_t{1000000000} * (kBlockFrames / 2) / std::max(1, rate_));
    period_ = std::min<std::chrono::nanoseconds>(kMaxPeriod, halfBlock);
    buffer_.assign(static_cast<size_t>(kBlockFrames) * channels, 0.0f);
    return true;
}

void NullOutput::start()
{
    if (running_.exchange(1))
        return;
    try {
        thread_ = startThread([this] { run(); });
    } catch (...) {
        running_.store(0);
        throw;
    }
}

void NullOutput::stop()
{
    if (!running_.exchange(0))
        return;
    futexWakeAll(running_);
    if (thread_.joinable())
        thread_.join();
    if (paced_ && clockRunning_.load(std::memory_order_relaxed)) {
        // What heardFrames counted as playing since the last take is taken
        // now, so that it stays heard once the clock stops.
        takeDue();
        const uint32_t s = seq_.load(std::memory_order_relaxed);
        seq_.store(s + 1, std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_release);
        clockRunning_.store(false, std::memory_order_relaxed);
        seq_.store(s + 2, std::memory_order_release);
    }
}

int64_t NullOutput::heardFrames() const
{
    if (!paced_)
        return taken_.load(std::memory_order_acquire);
    for (;;) {
        const uint32_t s = seq_.load(std::memory_order_acquire);
        if (s & 1u) {
            std::this_thread::yield(); // a take is under way (a copy of a few µs)
            continue;
        }
        const int64_t taken = taken_.load(std::memory_order_relaxed);
        const int64_t begin = clockBegin_.load(std::memory_order_relaxed);
        const int64_t device = deviceFrames_.load(std::memory_order_relaxed);
        const bool running = clockRunning_.load(std::memory_order_relaxed);
        // Read inside the count: a take in between lowers it, and is seen.
        const long ready = running ? source_->framesReady() : 0;
        std::atomic_thread_fence(std::memory_order_acquire);
        if (seq_.load(std::memory_order_relaxed) != s)
            continue;
        if (!running)
            return taken;
        // The device plays on between takes: frames due by the clock count as
        // heard as long as they are there to be taken, which the next take
        // does (it takes at least these), so the count never steps back.
        const int64_t ns = std::max<int64_t>(0, nowNs() - begin);
        const int64_t played = ns / 1000000000 * rate_ + ns % 1000000000 * rate_ / 1000000000;
        const int64_t playing = std::clamp<int64_t>(played - device, 0, std::min(ready, blockFrames_));
        return taken + playing;
    }
}

int64_t NullOutput::dueFrames() const
{
    const int64_t ns = std::max<int64_t>(0, nowNs() - clockBegin_.load(std::memory_order_relaxed));
    const int64_t played = ns / 1000000000 * rate_ + ns % 1000000000 * rate_ / 1000000000;
    return played - deviceFrames_.load(std::memory_order_relaxed);
}

long NullOutput::takeDue()
{
    const long want = static_cast<long>(std::min<int64_t>(dueFrames(), blockFrames_));
    if (want <= 0)
        return 0;
    const uint32_t s = seq_.load(std::memory_order_relaxed);
    seq_.store(s + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    const long got = source_->pull(buffer_.data(), want);
    taken_.store(taken_.load(std::memory_order_relaxed) + got, std::memory_order_relaxed);
    // An underrun plays silence on a paced device: its clock goes on.
    deviceFrames_.store(deviceFrames_.load(std::memory_order_relaxed) + want, std::memory_order_relaxed);
    seq_.store(s + 2, std::memory_order_release);
    if (got > 0) {
        consume(buffer_.data(), got);
        source_->framesTaken();
    }
    return want;
}

void NullOutput::run()
{
    if (!paced_) {
        while (running_.load(std::memory_order_acquire) != 0) {
            wakeups_.fetch_add(1, std::memory_order_relaxed);
            const long got = source_->pull(buffer_.data(), blockFrames_);
            if (got > 0) {
                consume(buffer_.data(), got);
                taken_.fetch_add(got, std::memory_order_acq_rel);
                source_->framesTaken();
            } else {
                source_->waitForFrames(std::chrono::milliseconds(5));
            }
        }
        return;
    }
    // The imagined device plays one period after another on the clock: the
    // thread sleeps to each period's absolute deadline, so it wakes once a
    // period and never drifts, however long a pull took.
    const Clock::time_point begin = Clock::now();
    {
        const uint32_t s = seq_.load(std::memory_order_relaxed);
        seq_.store(s + 1, std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_release);
        clockBegin_.store(
            std::chrono::duration_cast<std::chrono::nanoseconds>(begin.time_since_epoch()).count(),
            std::memory_order_relaxed);
        deviceFrames_.store(0, std::memory_order_relaxed);
        clockRunning_.store(true, std::memory_order_relaxed);
        seq_.store(s + 2, std::memory_order_release);
    }
    Clock::time_point deadline = begin;
    while (running_.load(std::memory_order_acquire) != 0) {
        wakeups_.fetch_add(1, std::memory_order_relaxed);
        if (takeDue() < blockFrames_) {
            const Clock::time_point now = Clock::now();
            while (deadline <= now)
                deadline += period_;
            futexWaitUntil(running_, 1, deadline);
        }
    }
}

} // namespace engine
