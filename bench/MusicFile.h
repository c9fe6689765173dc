#pragma once
// The benchmarks' material: a minute of something music-like as MP3.
#include <string>

namespace bench
{

// A few drifting partials over soft noise, so the decoder does real work;
// 44.1 kHz stereo, 192 kbit/s CBR. False when the file cannot be written.
bool writeMusicMp3(const std::string &mp3, double seconds);

} // namespace bench
