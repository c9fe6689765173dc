#pragma once
// The player's own volume, 0..100 a channel: 100 is unity and passes the sound
// bit for bit, 0 is silence, and the steps between are even to the ear (a cube
// law, about -18 dB at 50). Changes glide over ~30 ms.
#include <array>

namespace engine
{

class Volume
{
  public:
    // Gain for a volume value. Any thread.
    static double gain(int value);

    // Render thread, for every function below.
    void configure(int sampleRate, int channels);
    void setTarget(int left, int right);
    // A linear gain for every channel (1.0 passes the sound bit for bit).
    void setTargetGain(double gain) { target_ = {gain, gain}; }
    // Takes the target at once, without the glide.
    void settle() { current_ = target_; }
    void process(float *interleaved, long frames);

  private:
    int channels_ = 2;
    double coef_ = 0.0;
    std::array<double, 2> current_{1.0, 1.0};
    std::array<double, 2> target_{1.0, 1.0};
};

} // namespace engine
