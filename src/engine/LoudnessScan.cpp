/*
 * Measures a song by decoding it in 100 ms steps into a libebur128 meter, which gives the song's
 * own loudness and peak, while the momentary readings are collected in a local histogram. Only a
 * song measured to its end has that histogram added to its album set, from which the album's
 * loudness is later gated as if it were one long song. The sets and the lookup for measured songs
 * are process-wide, each behind its own lock, and neither lock is held while a file is decoded or
 * the lookup runs. A set must be begun before songs are measured into it, and its total read
 * before it is ended.
 */
#include "LoudnessScan.h"

#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "Decoder.h"

namespace engine
{

namespace
{

// The 400 ms blocks of an album set, counted by their loudness in steps of
// 0.01 LU from the absolute gate (-70 LUFS) up to +30 LUFS: the album's
// gating needs every block of every song, and this keeps a set's memory the
// same however many songs it holds.
constexpr double kGateLufs = -70.0;
constexpr double kTopLufs = 30.0;
constexpr double kStep = 0.01;
// 100 LU in steps of 0.01 make 10000 bins, so a set takes about 80 kB of counts.
constexpr int kBins = static_cast<int>((kTopLufs - kGateLufs) / kStep);
constexpr int kMaxSets = 64;

// The inverse of lufsOf. Loudness has to be averaged as energy, since LUFS values are logarithmic.
double energyOf(double lufs)
{
    return std::pow(10.0, (lufs + 0.691) / 10.0);
}
double lufsOf(double energy)
{
    return 10.0 * std::log10(energy) - 0.691;
}

struct Blocks {
    std::vector<uint64_t> bins = std::vector<uint64_t>(kBins, 0);
    double peak = 0.0;

    void add(double lufs)
    {
        // Written as a negated comparison so that NaN is turned away too, along with the minus
        // infinity of digital silence.
        if (!(lufs > kGateLufs))
            return;
        // A block of -22.995 LUFS lies 47.005 LU above the gate and goes to bin 4700. Blocks
        // louder than the top are counted in the last bin.
        const int bin = std::clamp(static_cast<int>((lufs - kGateLufs) / kStep), 0, kBins - 1);
        ++bins[bin];
    }
    void add(const Blocks &other)
    {
        for (int i = 0; i < kBins; ++i)
            bins[i] += other.bins[i];
        peak = std::max(peak, other.peak);
    }
    // BS.1770's gating: the blocks over the absolute gate, then those within
    // 10 LU of their mean.
    std::optional<double> integrated() const
    {
        // The mean energy of the blocks from bin `from` up, each block taken at the middle of its
        // bin, so the error is at most half a step (0.005 LU). Empty when no block is there.
        const auto mean = [&](int from) -> std::optional<double> {
            double sum = 0.0;
            uint64_t count = 0;
            for (int i = std::max(from, 0); i < kBins; ++i) {
                sum += static_cast<double>(bins[i]) * energyOf(kGateLufs + (i + 0.5) * kStep);
                count += bins[i];
            }
            if (count == 0)
                return std::nullopt;
            return sum / static_cast<double>(count);
        };
        const std::optional<double> ungated = mean(0);
        if (!ungated)
            return std::nullopt;
        // An ungated mean of -20 LUFS puts the relative gate at -30 LUFS, which is bin 4000. A
        // mean under -60 LUFS gives a negative bin, which mean() raises to 0, so the absolute gate
        // still holds.
        const double relative = lufsOf(*ungated) - 10.0;
        const std::optional<double> gated =
            mean(static_cast<int>(std::floor((relative - kGateLufs) / kStep)));
        return gated ? std::optional<double>(lufsOf(*gated)) : std::nullopt;
    }
};

struct Sets {
    std::mutex lock;
    std::map<int, Blocks> sets;
    int next = 1;
};

Sets &sets()
{
    static Sets s;
    return s;
}

struct LookupSlot {
    std::mutex lock;
    LoudnessScan::Lookup lookup;
};

LookupSlot &lookupSlot()
{
    static LookupSlot slot;
    return slot;
}

// ebur128_destroy takes the address of the pointer in order to clear it; here that is the
// deleter's own copy.
struct StateDeleter {
    void operator()(ebur128_state *st) const { ebur128_destroy(&st); }
};

} // namespace

std::optional<Loudness> LoudnessScan::measure(const std::string &path, int set,
                                              const std::function<bool(int)> &progress, std::string *error,
                                              bool *stopped)
{
    if (stopped)
        *stopped = false;
    // Checked before the long work so that a wrong number fails at once. The lock is released
    // again here, so the set has to be looked up anew at the end.
    if (set != 0) {
        Sets &s = sets();
        std::lock_guard<std::mutex> lock(s.lock);
        if (!s.sets.count(set)) {
            *error = "No such album set.";
            return std::nullopt;
        }
    }
    std::unique_ptr<Decoder> decoder = openDecoder(path, error);
    if (!decoder)
        return std::nullopt;
    const StreamInfo info = decoder->info();
    // libebur128's filters take rates from 16 Hz up.
    if (info.sampleRate < 16 || info.channels < 1) {
        *error = "The sample rate is too low to measure loudness.";
        return std::nullopt;
    }
    std::unique_ptr<ebur128_state, StateDeleter> st(ebur128_init(static_cast<unsigned>(info.channels),
                                                                 static_cast<unsigned long>(info.sampleRate),
                                                                 EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK));
    if (!st) {
        *error = "The loudness meter cannot start.";
        return std::nullopt;
    }
    // Fed 100 ms at a time, so that each momentary reading after the first
    // four is exactly one of the meter's gating blocks.
    const long step = (info.sampleRate + 5) / 10;
    std::vector<float> buffer(static_cast<size_t>(step) * static_cast<size_t>(info.channels));
    Blocks blocks;
    int64_t read = 0;
    int chunks = 0;
    int lastShown = -1;
    // At least 1, because the progress below divides by it.
    const int64_t total = std::max<int64_t>(decoder->totalFrames(), 1);
    for (;;) {
        long filled = 0;
        // A decoder may return fewer frames than asked for, so reads are repeated until the step
        // is full; only a read of 0 ends the song.
        while (filled < step) {
            const long got = decoder->read(buffer.data() + filled * info.channels, step - filled);
            if (got < 0) {
                *error = "The file cannot be read to its end.";
                return std::nullopt;
            }
            if (got == 0)
                break;
            filled += got;
        }
        if (filled == 0)
            break;
        if (ebur128_add_frames_float(st.get(), buffer.data(), static_cast<size_t>(filled)) !=
            EBUR128_SUCCESS) {
            *error = "The loudness meter failed.";
            return std::nullopt;
        }
        read += filled;
        // The momentary window is 400 ms, so the fourth full step is the first to fill it. A
        // shorter last step is metered but gives no block, as it would not end on the 100 ms grid.
        if (filled == step && ++chunks >= 4) {
            double momentary = 0.0;
            if (ebur128_loudness_momentary(st.get(), &momentary) == EBUR128_SUCCESS)
                blocks.add(momentary);
        }
        // Capped because the length may be an estimate that the frames read exceed. After 4410 of
        // 441000 frames this is 10. The callback is called only when the value changes.
        const int permille = static_cast<int>(std::min<int64_t>(1000, read * 1000 / total));
        if (progress && permille != lastShown) {
            lastShown = permille;
            if (!progress(permille)) {
                if (stopped)
                    *stopped = true;
                *error = "The measurement was stopped.";
                return std::nullopt;
            }
        }
        if (filled < step)
            break;
    }
    double lufs = 0.0;
    // Without a block above the gate the meter reports minus infinity, which is why success alone
    // is not enough.
    if (ebur128_loudness_global(st.get(), &lufs) != EBUR128_SUCCESS || !std::isfinite(lufs)) {
        *error = "The file is silent: it has no loudness to measure.";
        return std::nullopt;
    }
    double peak = 0.0;
    // The song's peak is that of its loudest channel.
    for (int c = 0; c < info.channels; ++c) {
        double p = 0.0;
        if (ebur128_true_peak(st.get(), static_cast<unsigned>(c), &p) == EBUR128_SUCCESS)
            peak = std::max(peak, p);
    }
    blocks.peak = peak;
    if (set != 0) {
        Sets &s = sets();
        std::lock_guard<std::mutex> lock(s.lock);
        // The set may have been ended by another thread during the decoding; the song's own result
        // is then given up as well.
        const auto at = s.sets.find(set);
        if (at == s.sets.end()) {
            *error = "No such album set.";
            return std::nullopt;
        }
        at->second.add(blocks);
    }
    return Loudness{lufs, peak};
}

int LoudnessScan::beginSet()
{
    Sets &s = sets();
    std::lock_guard<std::mutex> lock(s.lock);
    if (s.sets.size() >= kMaxSets)
        return 0;
    // Numbers are not given twice while one is in use; 0 is "no set".
    do {
        // Steps on before the number is used, and from 0x7FFF goes back to 1, so 0 is never given.
        // The search ends because fewer than 64 numbers are taken at this point.
        s.next = s.next >= 0x7FFF ? 1 : s.next + 1;
    } while (s.sets.count(s.next));
    s.sets.emplace(s.next, Blocks());
    return s.next;
}

std::optional<Loudness> LoudnessScan::total(int set)
{
    Sets &s = sets();
    std::lock_guard<std::mutex> lock(s.lock);
    const auto at = s.sets.find(set);
    if (at == s.sets.end())
        return std::nullopt;
    // Empty for a set without blocks as well as for an unknown one. The lock is held throughout,
    // so no song is added halfway through the sums.
    const std::optional<double> lufs = at->second.integrated();
    if (!lufs)
        return std::nullopt;
    return Loudness{*lufs, at->second.peak};
}

bool LoudnessScan::endSet(int set)
{
    Sets &s = sets();
    std::lock_guard<std::mutex> lock(s.lock);
    return s.sets.erase(set) > 0;
}

void LoudnessScan::setLookup(Lookup lookup)
{
    LookupSlot &slot = lookupSlot();
    std::lock_guard<std::mutex> lock(slot.lock);
    slot.lookup = std::move(lookup);
}

StoredGain LoudnessScan::storedOrMeasured(const std::string &path)
{
    StoredGain stored = ReplayGain::read(path);
    if (!stored.empty())
        return stored;
    Lookup lookup;
    {
        LookupSlot &slot = lookupSlot();
        std::lock_guard<std::mutex> lock(slot.lock);
        // Copied so that the call runs without the lock: a slow lookup holds up no other thread,
        // and it may itself call setLookup. A replaced lookup can therefore still be running after
        // setLookup has returned.
        lookup = slot.lookup;
    }
    Loudness measured;
    if (!lookup || !lookup(path, &measured) || !std::isfinite(measured.lufs) ||
        !std::isfinite(measured.truePeak))
        return stored;
    // A song measured at -9.5 LUFS gets -18 + 9.5 = -8.5 dB.
    const double gain = ReferenceLufs - measured.lufs;
    // Values out of range are treated like a missing entry, and the song plays with no stored
    // gain.
    if (std::fabs(gain) > 64.0 || measured.truePeak < 0.0 || measured.truePeak > 64.0)
        return stored;
    stored.trackGain = gain;
    // A peak of 0 tells nothing about headroom, so only the gain is set then.
    if (measured.truePeak > 0.0)
        stored.trackPeak = measured.truePeak;
    return stored;
}

} // namespace engine
