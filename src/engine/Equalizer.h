#pragma once
// Ten peaking biquads at the ISO octave centres 31 Hz .. 16 kHz; band value v
// (-128..128) gives v/128 x 12 dB. With every band at 0 the stage is skipped
// and the sound passes bit for bit. Band changes glide in small steps (24 dB in
// ~45 ms) so a change never clicks. A peak limiter behind the filters keeps boosted sound within
// full scale; it does nothing while the sound stays below its ceiling.
#include <array>
#include <vector>

namespace engine
{

class Equalizer
{
  public:
    static constexpr int kBands = 10;
    static constexpr std::array<double, kBands> kCentresHz = {31.25, 62.5, 125,  250,  500,
                                                              1000,  2000, 4000, 8000, 16000};
    // v/128 x 12 dB. Any thread.
    static double gainDb(int bandValue);

    // Render thread, for every stage function below.
    void configure(int sampleRate, int channels);
    void setBands(const std::array<int, kBands> &values);
    void reset(); // drops the filters' memory (after a seek); keeps the gains
    // Takes the target gains at once, without the glide (before the first
    // frame of a play: nothing is heard yet that a jump could click in).
    void settle();
    void process(float *interleaved, long frames);
    bool bypassed() const { return flat_; }

  private:
    struct Biquad {
        double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    };
    void updateCoefficients(int band);
    void step(); // moves the current gains one glide step towards the targets
    void filter(float *interleaved, long frames);
    void limit(float *interleaved, long frames);

    int rate_ = 44100;
    int channels_ = 2;
    bool flat_ = true;
    std::array<double, kBands> currentDb_{};
    std::array<double, kBands> targetDb_{};
    std::array<Biquad, kBands> coef_{};
    std::array<bool, kBands> active_{};
    std::array<double, kBands> sinW_{}, cosW_{}; // of each centre at this rate
    // Transposed direct form II state: [band][channel][2].
    std::vector<double> state_;
    double limiterGain_ = 1.0;
    double limiterRelease_ = 0.0;
};

} // namespace engine
