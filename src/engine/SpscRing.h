#pragma once
// A lock-free ring of interleaved float frames between exactly one producer
// (the render thread) and one consumer (the output: an audio callback or an
// output thread). Neither side ever locks or allocates after construction.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <vector>

namespace engine
{

class SpscRing
{
  public:
    // capacityFrames is rounded up to a power of two. Any thread, before use.
    SpscRing(long capacityFrames, int channels) : channels_(channels)
    {
        long cap = 1;
        while (cap < capacityFrames)
            cap <<= 1;
        capacity_ = cap;
        data_.assign(static_cast<size_t>(cap) * channels, 0.0f);
    }

    long capacity() const { return capacity_; }
    int channels() const { return channels_; }

    // Cumulative frames written and read since construction. Any thread.
    int64_t written() const { return writeIndex_.load(std::memory_order_acquire); }
    int64_t read() const { return readIndex_.load(std::memory_order_acquire); }
    long available() const { return static_cast<long>(written() - read()); }
    long space() const { return capacity_ - available(); }

    // Producer only. Copies as many frames as fit; returns the number copied.
    long write(const float *frames, long count)
    {
        const int64_t w = writeIndex_.load(std::memory_order_relaxed);
        const int64_t r = readIndex_.load(std::memory_order_acquire);
        const long n = std::min<long>(count, capacity_ - static_cast<long>(w - r));
        copyIn(w, frames, n);
        writeIndex_.store(w + n, std::memory_order_release);
        return n;
    }

    // Consumer only; audio callback: real-time safe. Returns the number copied.
    long readInto(float *frames, long count)
    {
        const int64_t r = readIndex_.load(std::memory_order_relaxed);
        const int64_t w = writeIndex_.load(std::memory_order_acquire);
        const long n = std::min<long>(count, static_cast<long>(w - r));
        copyOut(r, frames, n);
        readIndex_.store(r + n, std::memory_order_release);
        return n;
    }

  private:
    void copyIn(int64_t at, const float *src, long n)
    {
        const long pos = static_cast<long>(at & (capacity_ - 1));
        const long first = std::min(n, capacity_ - pos);
        std::memcpy(&data_[static_cast<size_t>(pos) * channels_], src, sizeof(float) * first * channels_);
        if (n > first)
            std::memcpy(data_.data(), src + first * channels_, sizeof(float) * (n - first) * channels_);
    }
    void copyOut(int64_t at, float *dst, long n) const
    {
        const long pos = static_cast<long>(at & (capacity_ - 1));
        const long first = std::min(n, capacity_ - pos);
        std::memcpy(dst, &data_[static_cast<size_t>(pos) * channels_], sizeof(float) * first * channels_);
        if (n > first)
            std::memcpy(dst + first * channels_, data_.data(), sizeof(float) * (n - first) * channels_);
    }

    int channels_;
    long capacity_ = 0;
    std::vector<float> data_;
    // Each index is written by one side only.
    alignas(64) std::atomic<int64_t> writeIndex_{0};
    alignas(64) std::atomic<int64_t> readIndex_{0};
};

} // namespace engine
