#pragma once
// How a file of three to eight channels is heard in stereo: each channel's
// weight in left and right, by the positions the file names (a WAVE_FORMAT_
// EXTENSIBLE channel mask) or else the usual WAV order for its count. 5.1 and
// the other layouts with a centre take the ITU-R BS.775 weights (centre and
// surrounds at -3 dB, LFE left out); a quad's front and back pairs are summed.
#include <array>
#include <vector>

namespace engine
{

struct StereoMix {
    // positions: libsndfile's SF_CHANNEL_MAP_* of each channel, or empty when
    // the file names none. Any thread.
    static std::vector<std::array<float, 2>> weights(int channels, const std::vector<int> &positions);
};

} // namespace engine
