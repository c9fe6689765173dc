/*
 * Turns a list of speaker positions into one left/right weight pair per channel, in channel order.
 * The list is the one passed in when its length equals the channel count, else the one from
 * defaultLayout; when neither fits, the first two channels go straight to left and right and the
 * rest stay silent. The pairs are not scaled to a sum of 1: in 5.1 each side adds up to 1 + 0.707
 * + 0.707, about 2.41.
 */
#include "StereoMix.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>

namespace engine
{

namespace
{

// The WAV order of the channels of a file without a channel mask.
std::vector<int> defaultLayout(int channels)
{
    // Each list must hold exactly as many entries as its case number, since weights compares the
    // two. Other counts give an empty list, which sends weights to its plain front pair.
    switch (channels) {
    case 3:
        return {SF_CHANNEL_MAP_LEFT, SF_CHANNEL_MAP_RIGHT, SF_CHANNEL_MAP_CENTER};
    case 4:
        return {SF_CHANNEL_MAP_LEFT, SF_CHANNEL_MAP_RIGHT, SF_CHANNEL_MAP_REAR_LEFT,
                SF_CHANNEL_MAP_REAR_RIGHT};
    case 5:
        return {SF_CHANNEL_MAP_LEFT, SF_CHANNEL_MAP_RIGHT, SF_CHANNEL_MAP_CENTER, SF_CHANNEL_MAP_REAR_LEFT,
                SF_CHANNEL_MAP_REAR_RIGHT};
    case 6:
        return {SF_CHANNEL_MAP_LEFT, SF_CHANNEL_MAP_RIGHT,     SF_CHANNEL_MAP_CENTER,
                SF_CHANNEL_MAP_LFE,  SF_CHANNEL_MAP_REAR_LEFT, SF_CHANNEL_MAP_REAR_RIGHT};
    case 7:
        return {SF_CHANNEL_MAP_LEFT,      SF_CHANNEL_MAP_RIGHT,       SF_CHANNEL_MAP_CENTER,
                SF_CHANNEL_MAP_LFE,       SF_CHANNEL_MAP_REAR_CENTER, SF_CHANNEL_MAP_SIDE_LEFT,
                SF_CHANNEL_MAP_SIDE_RIGHT};
    case 8:
        return {SF_CHANNEL_MAP_LEFT,      SF_CHANNEL_MAP_RIGHT,     SF_CHANNEL_MAP_CENTER,
                SF_CHANNEL_MAP_LFE,       SF_CHANNEL_MAP_REAR_LEFT, SF_CHANNEL_MAP_REAR_RIGHT,
                SF_CHANNEL_MAP_SIDE_LEFT, SF_CHANNEL_MAP_SIDE_RIGHT};
    default:
        return {};
    }
}

bool isCentre(int p)
{
    return p == SF_CHANNEL_MAP_CENTER || p == SF_CHANNEL_MAP_FRONT_CENTER || p == SF_CHANNEL_MAP_MONO;
}

} // namespace

std::vector<std::array<float, 2>> StereoMix::weights(int channels, const std::vector<int> &named)
{
    std::vector<int> positions = named;
    // A list of the wrong length is dropped whole, so four names for six channels count as none.
    // The loop below relies on this when it indexes positions by channel.
    if (static_cast<int>(positions.size()) != channels)
        positions = defaultLayout(channels);
    // The max keeps a negative count from becoming a huge size_t; such a call returns an empty
    // vector.
    std::vector<std::array<float, 2>> w(static_cast<size_t>(std::max(channels, 0)), {0.0f, 0.0f});
    if (static_cast<int>(positions.size()) != channels) {
        // No layout known: the first two channels are the front pair.
        if (channels >= 1)
            w[0] = {1.0f, 0.0f};
        if (channels >= 2)
            w[1] = {0.0f, 1.0f};
        return w;
    }
    const float k = static_cast<float>(std::sqrt(0.5));
    const bool centre = std::any_of(positions.begin(), positions.end(), isCentre);
    // Without a centre (quad) the surround pair is summed at full weight.
    const float surround = centre ? k : 1.0f;
    for (int c = 0; c < channels; ++c) {
        switch (positions[static_cast<size_t>(c)]) {
        case SF_CHANNEL_MAP_LEFT:
        case SF_CHANNEL_MAP_FRONT_LEFT:
        case SF_CHANNEL_MAP_FRONT_LEFT_OF_CENTER:
            w[c] = {1.0f, 0.0f};
            break;
        case SF_CHANNEL_MAP_RIGHT:
        case SF_CHANNEL_MAP_FRONT_RIGHT:
        case SF_CHANNEL_MAP_FRONT_RIGHT_OF_CENTER:
            w[c] = {0.0f, 1.0f};
            break;
        case SF_CHANNEL_MAP_CENTER:
        case SF_CHANNEL_MAP_FRONT_CENTER:
        case SF_CHANNEL_MAP_MONO:
            w[c] = {k, k};
            break;
        case SF_CHANNEL_MAP_REAR_LEFT:
        case SF_CHANNEL_MAP_SIDE_LEFT:
            w[c] = {surround, 0.0f};
            break;
        case SF_CHANNEL_MAP_REAR_RIGHT:
        case SF_CHANNEL_MAP_SIDE_RIGHT:
            w[c] = {0.0f, surround};
            break;
        case SF_CHANNEL_MAP_REAR_CENTER:
            // The rear centre is split over both sides on top of the surround weight: 0.707 *
            // 0.707 = 0.5 each with a centre, 0.707 without.
            w[c] = {surround * k, surround * k};
            break;
        case SF_CHANNEL_MAP_LFE:
        default:
            break; // LFE and heights are left out of a stereo mix
        }
    }
    return w;
}

} // namespace engine
