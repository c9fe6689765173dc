#pragma once
// Measuring a song's loudness (EBU R128: ITU-R BS.1770 integrated loudness
// and true peak, through libebur128) from its own decoded sound, on the
// caller's thread, and the gains of songs that store none: the player asks the
// program's table of measured songs (vbmp3_setMeasuredGains) for them.
//
// Songs measured into one album set give the album's loudness too: every
// 400 ms block of every song counts, gated as one programme.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "ReplayGain.h"

namespace engine
{

struct Loudness {
    double lufs = 0.0;     // integrated loudness
    double truePeak = 0.0; // linear, 1.0 full scale
};

class LoudnessScan
{
  public:
    // The loudness ReplayGain 2.0 levels every song to.
    static constexpr double ReferenceLufs = -18.0;

    // Measures the file; `progress` (may be empty) hears 0..1000 as the file
    // is read and stops the work by returning false. With set != 0 the song
    // also counts towards that album set. nullopt with *error set when the
    // file cannot be decoded, is silent (no block above -70 LUFS) or the work
    // was stopped (*stopped then true). Any thread.
    static std::optional<Loudness> measure(const std::string &path, int set,
                                           const std::function<bool(int)> &progress, std::string *error,
                                           bool *stopped = nullptr);

    // Album sets: begin gives a new empty set (at most 64 at once), total the
    // loudness of every song measured into it so far, end drops it. Any thread.
    static int beginSet();
    static std::optional<Loudness> total(int set);
    static bool endSet(int set);

    // The table of measured songs: lookup(path, &lufs, &peak) is asked, on the
    // thread that opens a song, for the gains of a song whose tags store none.
    using Lookup = std::function<bool(const std::string &path, Loudness *measured)>;
    static void setLookup(Lookup lookup);

    // What the song stores, else the gains of its measured loudness
    // (ReferenceLufs - lufs, the true peak) when the table holds them. The
    // player reads a song's gains through this. Any thread.
    static StoredGain storedOrMeasured(const std::string &path);
};

} // namespace engine
