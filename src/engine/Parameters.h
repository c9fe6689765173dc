#pragma once
// The sound settings the player commits (volume, bands, pitch, speed, fades,
// even loudness), handed to the render thread without locks. They belong to the engine, not to
// an open file, so they stay as set across opens and closes.
//
// Threads: written by the engine control thread (Player, which serialises its
// callers: vbmp3_reload, vbmp3_setPitch, vbmp3_setStepPitch, the fades,
// vbmp3_setReplayGain, vbmp3_setOrderedPlay); read
// by the render thread at every block and when a play starts. Each value is
// one atomic; the ten bands change together under a sequence lock.
#include <array>
#include <atomic>
#include <cstdint>

#include "ReplayGain.h"

namespace engine
{

struct Parameters {
    std::atomic<int> volumeLeft{100};
    std::atomic<int> volumeRight{100};
    std::atomic<int> pitchPercent{100};
    std::atomic<int> speed{1};
    std::atomic<bool> fadeIn{false};
    std::atomic<bool> fadeOut{false};
    std::atomic<bool> skipLeadingSilence{false};
    // Even loudness (see ReplayGain): GainMode, pre-amp and the gain of a file
    // that stores none in tenths of a dB, the clipping guard, and whether the
    // list plays in order (the automatic mode's album or track gain).
    std::atomic<int> gainMode{0};
    std::atomic<int> preampTenthsDb{0};
    std::atomic<int> untaggedTenthsDb{0};
    std::atomic<bool> preventClipping{true};
    std::atomic<bool> orderedPlay{true};

    // Any thread.
    GainChoice gainChoice() const
    {
        GainChoice c;
        c.mode = static_cast<GainMode>(gainMode.load());
        c.preampDb = preampTenthsDb.load() / 10.0;
        c.untaggedDb = untaggedTenthsDb.load() / 10.0;
        c.preventClipping = preventClipping.load();
        c.orderedPlay = orderedPlay.load();
        return c;
    }

    // Engine control thread (callers are serialised).
    void setBands(const std::array<int, 10> &values)
    {
        bandsSequence.fetch_add(1, std::memory_order_relaxed); // odd: being written
        // The band stores may not be seen before the odd number: a reader that
        // sees a new band also sees that a write is under way.
        std::atomic_thread_fence(std::memory_order_release);
        for (size_t i = 0; i < values.size(); ++i)
            bands[i].store(values[i], std::memory_order_relaxed);
        bandsSequence.fetch_add(1, std::memory_order_release);
    }
    // Render thread. True with *out filled when the bands changed since the
    // sequence number in *seen; a read torn by a concurrent write is retried
    // at the next call.
    bool bandsChanged(uint32_t *seen, std::array<int, 10> *out) const
    {
        const uint32_t before = bandsSequence.load(std::memory_order_acquire);
        if (before == *seen || (before & 1))
            return false;
        for (size_t i = 0; i < out->size(); ++i)
            (*out)[i] = bands[i].load(std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_acquire);
        if (bandsSequence.load(std::memory_order_relaxed) != before)
            return false;
        *seen = before;
        return true;
    }
    std::array<int, 10> currentBands() const
    {
        std::array<int, 10> b{};
        for (size_t i = 0; i < b.size(); ++i)
            b[i] = bands[i].load(std::memory_order_relaxed);
        return b;
    }

  private:
    std::array<std::atomic<int>, 10> bands{};
    std::atomic<uint32_t> bandsSequence{0};
};

} // namespace engine
