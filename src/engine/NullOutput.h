#pragma once
// No sound. Paced: takes frames as a device at the stream's rate would, so
// positions advance in real time and tracks end on time. Unpaced ("null-fast"):
// takes frames as fast as they come, for tests and measurements.
#include <atomic>
#include <condition_variable>
#include <mutex>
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
    int64_t heardFrames() const override { return heard_.load(std::memory_order_acquire); }
    bool realTime() const override { return paced_; }
    bool wakesProducer() const override { return true; }

  protected:
    // What a frame block does once taken (the WAV output writes it). Output thread.
    virtual void consume(const float *, long) {}

  private:
    void run();

    const bool paced_;
    int rate_ = 0;
    int channels_ = 0;
    FrameSource *source_ = nullptr;
    std::thread thread_;
    std::mutex mutex_; // guards running_ changes with cv_
    std::condition_variable cv_;
    std::atomic<bool> running_{false};
    std::atomic<int64_t> heard_{0};
    std::vector<float> buffer_;
};

} // namespace engine
