// The loudness functions of the C interface, over LoudnessScan.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "EngineInternal.h"
#include "LoudnessScan.h"

namespace
{

// Converts between the scaled ints of the C interface and the doubles of LoudnessScan, which holds
// the album sets and the gain lookup. A caller takes a set number from vbmp3_loudnessBegin, passes
// it to vbmp3_measureLoudness for each song, reads vbmp3_loudnessTotal and gives the number back
// with vbmp3_loudnessEnd. The bodies run inside engine::guarded, so an exception never crosses
// into C code.
constexpr int kOk = 1;
constexpr int kNotOk = 0;

// Clamping comes before rounding so that the cast always fits: -23.0 gives -2300, and minus
// infinity ends at -2 000 000.
int hundredths(double lufs)
{
    return static_cast<int>(std::lround(std::clamp(lufs, -20000.0, 20000.0) * 100.0));
}
// The upper clamp is tied to the scale: 20000 x 100000 is 2 000 000 000, just under the int limit
// of 2 147 483 647, so neither may grow alone.
int peakUnits(double peak)
{
    return static_cast<int>(std::lround(std::clamp(peak, 0.0, 20000.0) * 100000.0));
}

} // namespace

VBMP3_API int vbmp3_measureLoudness(int set, const char *path, int *loudness, int *truePeak,
                                    vbmp3_Progress progress, void *context)
{
    return engine::guarded([&]() -> int {
        if (!path || !loudness || !truePeak) {
            engine::setLastError("No file or result was given.");
            return kNotOk;
        }
        std::string error;
        // A null progress becomes an empty std::function. The lambda may capture by reference
        // because the measurement finishes before this call returns.
        const auto measured = engine::LoudnessScan::measure(
            path, set,
            progress ? [&](int permille) { return progress(context, permille) != 0; }
                     : std::function<bool(int)>(),
            &error);
        if (!measured) {
            engine::setLastError(error);
            return kNotOk;
        }
        *loudness = hundredths(measured->lufs);
        *truePeak = peakUnits(measured->truePeak);
        return kOk;
    });
}

VBMP3_API int vbmp3_loudnessBegin(int *set)
{
    return engine::guarded([&]() -> int {
        if (!set)
            return kNotOk;
        *set = engine::LoudnessScan::beginSet();
        // 0 marks failure here, which leaves it free to mean "no set" in vbmp3_measureLoudness.
        if (*set == 0) {
            engine::setLastError("Too many album sets are in use.");
            return kNotOk;
        }
        return kOk;
    });
}

VBMP3_API int vbmp3_loudnessTotal(int set, int *loudness, int *truePeak)
{
    return engine::guarded([&]() -> int {
        if (!loudness || !truePeak)
            return kNotOk;
        const auto total = engine::LoudnessScan::total(set);
        if (!total) {
            engine::setLastError("The album set holds no measured sound.");
            return kNotOk;
        }
        *loudness = hundredths(total->lufs);
        *truePeak = peakUnits(total->truePeak);
        return kOk;
    });
}

VBMP3_API int vbmp3_loudnessEnd(int set)
{
    return engine::guarded([&]() -> int { return engine::LoudnessScan::endSet(set) ? kOk : kNotOk; });
}

VBMP3_API int vbmp3_setMeasuredGains(vbmp3_GainLookup lookup, void *context)
{
    return engine::guarded([&]() -> int {
        if (!lookup) {
            engine::LoudnessScan::setLookup({});
            return kOk;
        }
        // Captured by value, since the stored function is called long after this one has returned;
        // context must stay valid until the lookup is replaced or removed.
        engine::LoudnessScan::setLookup([lookup, context](const std::string &path, engine::Loudness *out) {
            int lufs = 0;
            int peak = 0;
            if (!lookup(context, path.c_str(), &lufs, &peak))
                return false;
            // Undoes the scaling of hundredths and peakUnits: -2300 becomes -23.0 LUFS, and a peak
            // of 100000 becomes 1.0.
            out->lufs = lufs / 100.0;
            out->truePeak = peak / 100000.0;
            return true;
        });
        return kOk;
    });
}
