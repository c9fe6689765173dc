#pragma once
// Every thread the engine starts (render, null output, conversion) is started
// here, and the faults the engine tests force on purpose are switched here.
// The hooks stay off in the program.
#include <atomic>
#include <system_error>
#include <thread>
#include <utility>

namespace engine
{

struct TestHooks {
    // startThread throws as std::thread does on a system out of threads.
    static inline std::atomic<bool> failThreadStart{false};
    // The next render step throws (then the hook is off again).
    static inline std::atomic<bool> throwOnRender{false};
    // The next conversion throws on its worker (then the hook is off again).
    static inline std::atomic<bool> throwOnConvert{false};
    // The next open of a sound file by libsndfile never returns, as an open
    // that loops would not (then the hook is off again).
    static inline std::atomic<bool> stallSoundOpen{false};
    // Set when that open has begun to stall.
    static inline std::atomic<bool> soundOpenStalled{false};
};

// Throws std::system_error when no thread can be made. Any thread.
template <typename F> std::thread startThread(F &&f)
{
    if (TestHooks::failThreadStart.load())
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again),
                                "no thread can be started");
    return std::thread(std::forward<F>(f));
}

} // namespace engine
