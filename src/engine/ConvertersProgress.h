#pragma once
// What a conversion job shares with the one who started it.
#include <atomic>

namespace engine
{

struct ConvertersProgress {
    std::atomic<int> percent{0};   // 0..100, written by the worker
    std::atomic<bool> stop{false}; // set by the starter; the worker ends soon after

    void set(long long done, long long total)
    {
        percent.store(total > 0 ? static_cast<int>(std::min(100LL, done * 100 / total)) : 0);
    }
    bool stopped() const { return stop.load(); }
};

} // namespace engine
