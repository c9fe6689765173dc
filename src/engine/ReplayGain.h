#pragma once
// Even loudness: the gains a file's tags store for it (ReplayGain track and
// album gain and peak) and the one gain the player applies from them.
//
// Where the gains are read, first found wins field by field:
//   MPEG: ID3v2 TXXX frames REPLAYGAIN_TRACK_GAIN, ..._PEAK, REPLAYGAIN_ALBUM_
//         GAIN, ..._PEAK (the description in any case), then RVA2 frames
//         named "track" and "album" (their master volume), then the APEv2 tag
//         (as mp3gain leaves it), last the gain LAME stores in its header;
//   FLAC, Ogg Vorbis: the same names as Vorbis comments;
//   Opus: those, else R128_TRACK_GAIN / R128_ALBUM_GAIN (Q7.8 dB against
//         -23 LUFS, taken 5 dB up to the ReplayGain reference).
// Gains are dB against the ReplayGain reference; peaks are linear (1.0 full
// scale).
#include <optional>
#include <string>

namespace engine
{

struct StoredGain {
    std::optional<double> trackGain, trackPeak, albumGain, albumPeak;

    bool empty() const { return !trackGain && !albumGain; }
};

// How the gain is chosen; the values are those of vbmp3_setReplayGain.
enum class GainMode { Off = 0, Track = 1, Album = 2, Auto = 3 };

struct GainChoice {
    GainMode mode = GainMode::Off;
    double preampDb = 0.0;   // added to a stored gain
    double untaggedDb = 0.0; // the gain of a file that stores none
    bool preventClipping = true;
    bool orderedPlay = true; // Auto: album gain in order, track gain in random play
};

struct ReplayGain {
    // What the file stores; empty when it stores nothing or cannot be read.
    // Any thread.
    static StoredGain read(const std::string &path);

    // One tag value ("-6.20 dB", "+3.5", "0.988"): nullopt for anything that
    // is not a finite number. Any thread.
    static std::optional<double> parseNumber(const std::string &text);

    // The linear gain to apply to a file storing `stored` under `choice`:
    // exactly 1.0 when the mode is off. With clipping prevented the gain never
    // lifts the stored peak over full scale. Any thread.
    static double linearGain(const StoredGain &stored, const GainChoice &choice);
};

} // namespace engine
