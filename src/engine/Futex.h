#pragma once
// Waiting on a 32-bit atomic word with a deadline, straight on the kernel's
// futex: a waiter woken by another thread costs one system call on each side
// and takes no lock, where a condition variable takes its mutex back on every
// wake-up (and releases it with another call). For the two waits playback
// makes every period: the render thread for room in the ring and the paced
// null output for its next period.
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <ctime>

namespace engine
{

static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t) &&
              std::atomic<uint32_t>::is_always_lock_free);

// Returns once word no longer holds expected (or a wake-up came), or at the
// deadline of the steady clock (CLOCK_MONOTONIC); false when the deadline
// passed with word still holding expected. Any thread.
inline bool futexWaitUntil(std::atomic<uint32_t> &word, uint32_t expected,
                           std::chrono::steady_clock::time_point deadline)
{
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline.time_since_epoch()).count();
    timespec at{};
    at.tv_sec = static_cast<time_t>(ns / 1000000000);
    at.tv_nsec = static_cast<long>(ns % 1000000000);
    while (word.load(std::memory_order_acquire) == expected) {
        // FUTEX_WAIT_BITSET takes an absolute time on CLOCK_MONOTONIC.
        const long r = syscall(SYS_futex, reinterpret_cast<uint32_t *>(&word), FUTEX_WAIT_BITSET_PRIVATE,
                               expected, &at, nullptr, FUTEX_BITSET_MATCH_ANY);
        if (r == 0)
            return true; // woken; the caller looks again
        if (errno == ETIMEDOUT)
            return word.load(std::memory_order_acquire) != expected;
        // EAGAIN: the word changed before the wait began; EINTR: look again.
    }
    return true;
}

// Wakes every thread waiting on word. Any thread; never blocks.
inline void futexWakeAll(std::atomic<uint32_t> &word)
{
    syscall(SYS_futex, reinterpret_cast<uint32_t *>(&word), FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0);
}

} // namespace engine
