#pragma once
// No sound. Paced: takes frames as a device at the stream's rate would, so
// positions advance in real time and tracks end on time. Unpaced ("null-fast"):
// takes frames as fast as they come, for tests and measurements.
#include <atomic>
#include <thread>
#include <vector>

#include "Output.h"

namespace engine
{

class NullOutput : public Output
{
  public:
    explicit NullOutput(bool paced) : paced_(paced) {}
    ~NullOutput() override;

    bool open(int sampleRate, int channels, FrameSource *source, std::string *error) override;
    void start() override;
    void stop() override;
    int64_t heardFrames() const override;
    bool realTime() const override { return paced_; }
    bool wakesProducer() const override { return true; }

    // How often the output thread has woken (for measurements and tests).
    // Any thread.
    int64_t wakeups() const { return wakeups_.load(std::memory_order_relaxed); }

  protected:
    // What a frame block does once taken (the WAV output writes it). Output thread.
    virtual void consume(const float *, long) {}

  private:
    void run();
    // Paced: the frames the imagined device has played by the clock and not
    // taken yet. Output thread, or stop once the thread has ended.
    int64_t dueFrames() const;
    // Paced: takes what is due (at most a buffer's worth) and moves the
    // device's clock on by it. Output thread, or stop once the thread has
    // ended; returns the frames asked for.
    long takeDue();

    const bool paced_;
    int rate_ = 0;
    int channels_ = 0;
    long blockFrames_ = 0;
    std::chrono::nanoseconds period_{0};
    FrameSource *source_ = nullptr;
    std::thread thread_;
    // 1 while the thread is to run; the paced thread sleeps on it (a futex)
    // between periods, so that stop wakes it at once.
    std::atomic<uint32_t> running_{0};
    std::vector<float> buffer_;
    std::atomic<int64_t> wakeups_{0};

    // What heardFrames reads, written by the taking side under a sequence
    // count (odd while a take is under way), so that readers never lock and
    // never see a take half done.
    std::atomic<uint32_t> seq_{0};
    std::atomic<int64_t> taken_{0};        // frames pulled since open
    std::atomic<int64_t> clockBegin_{0};   // steady clock ns when the device began
    std::atomic<int64_t> deviceFrames_{0}; // frames the device has played up to its last take
    std::atomic<bool> clockRunning_{false};
};

} // namespace engine
