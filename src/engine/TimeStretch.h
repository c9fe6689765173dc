#pragma once
// Pitch 60..200 % with the tempo kept, and speed x1/x2/x3 with the pitch kept,
// through SoundTouch. At 100 % and x1 the stage is not used at all: the frames
// pass untouched.
#include <cstdint>
#include <memory>

namespace soundtouch
{
class SoundTouch;
}

namespace engine
{

class TimeStretch
{
  public:
    TimeStretch();
    ~TimeStretch();

    // Render thread, for every function below.
    void configure(int sampleRate, int channels);
    // Returns true when the setting changed whether the stage is in use.
    bool setParams(int pitchPercent, int speed);
    bool bypassed() const { return pitch_ == 100 && speed_ == 1; }
    int speed() const { return speed_; }

    void put(const float *interleaved, long frames);
    // Copies out up to maxFrames processed frames.
    long receive(float *interleaved, long maxFrames);
    // At the end of the stream: pushes the last frames through.
    void finish();
    void clear();
    // Track frames fed in but not yet handed out (the stage's delay).
    double pendingTrackFrames() const;

  private:
    std::unique_ptr<soundtouch::SoundTouch> st_;
    int pitch_ = 100;
    int speed_ = 1;
};

} // namespace engine
