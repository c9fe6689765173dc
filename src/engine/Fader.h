#pragma once
// The gains that follow the transport: the short ramps that keep play, pause,
// stop and seek from clicking, the 2 s fade-in after play or restart and the
// fade-out over the last 3 s of the track. At unity the stage touches nothing.
#include <cstdint>

namespace engine
{

class Fader
{
  public:
    static constexpr double kFadeInSeconds = 2.0;
    static constexpr double kFadeOutSeconds = 3.0;
    static constexpr double kRampSeconds = 0.006;

    // Render thread, for every function below.
    void configure(int sampleRate, int channels);
    // Starts anew: with the fade-in when it is on, else with a short ramp up
    // from silence (ramp false: at once, at unity).
    void begin(bool fadeIn, bool ramp = true);
    // Ramps down from wherever the gain is; rampedOut() once silent.
    void rampOut();
    bool rampedOut() const { return rampingOut_ && ramp_ <= 0.0; }
    // trackFrame: the track position of the first frame; trackPerFrame: track
    // frames per output frame (the speed). fadeOut applies the end fade of a
    // track of totalFrames.
    void process(float *interleaved, long frames, double trackFrame, double trackPerFrame,
                 int64_t totalFrames, bool fadeOut);

  private:
    int rate_ = 44100;
    int channels_ = 2;
    double ramp_ = 1.0;     // transport ramp gain, 0..1
    double rampStep_ = 0.0; // per frame
    bool rampingOut_ = false;
    double fadeIn_ = 1.0; // fade-in gain, 0..1
    double fadeInStep_ = 0.0;
};

} // namespace engine
