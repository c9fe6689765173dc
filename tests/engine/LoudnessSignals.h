#pragma once
// Sounds of known loudness for the even-loudness tests, and the meter they
// are checked with (libebur128, as a reference independent of the engine's
// own use of it: whole buffers, no blocks of ours).
#include <vector>

namespace enginetest
{

// Integrated loudness (EBU R128) of interleaved stereo frames, LUFS.
double lufs(const std::vector<float> &interleaved, int rate);
// The largest true peak of interleaved stereo frames, linear.
double truePeak(const std::vector<float> &interleaved, int rate);
// Pink noise (Paul Kellett's filter over white noise), the same for a seed.
std::vector<float> pinkNoise(double seconds, unsigned seed, int rate = 44100);
// Something like music: chords of decaying partials struck twice a second,
// with quiet passages and a rest, so that the gates have work to do.
std::vector<float> musicLike(double seconds, unsigned seed, int rate = 44100);
// The samples scaled to the loudness.
void scaleTo(std::vector<float> &interleaved, int rate, double targetLufs);

} // namespace enginetest
