// The C interface of playback, output, sound settings and analysis: thin calls
// into the one Player. Every function: any thread.
#include <array>
#include <cmath>
#include <cstring>
#include <string>

#include "Converters.h"
#include "EngineInternal.h"
#include "Player.h"
#include "SystemMixer.h"
#include "vbmp3.h"

using engine::Player;

namespace
{
// Carries C calls over to the single Player, turning pointers and ints into C++ values and bool
// answers into kOk or kNotOk. No playback state is kept here; it lives in Player, while
// SystemMixer serves the system volume and Converters is needed for shutting down. Some functions
// return a plain number instead of a result, such as the state, frame counts and track changes,
// and there 0 is an ordinary answer. The bodies run inside engine::guarded, which keeps exceptions
// from reaching the C caller.
constexpr int kOk = 1;
constexpr int kNotOk = 0;
constexpr int kVersion = 100;
} // namespace

extern "C" {

VBMP3_API int vbmp3_init(void)
{
    return engine::guarded([&]() -> int { return Player::instance().init() ? kOk : kNotOk; });
}

VBMP3_API int vbmp3_free(void)
{
    return engine::guarded([&]() -> int {
        // A conversion still running must not outlive the engine it belongs to.
        engine::Converters::instance().stopAll();
        Player::instance().shutdown();
        return kOk;
    });
}

VBMP3_API int vbmp3_open(const char *path, TrackInfo *info)
{
    return engine::guarded([&]() -> int {
        if (!path || !*path) {
            engine::setLastError("No file was given to open.");
            return kNotOk;
        }
        return Player::instance().open(path, info) ? kOk : kNotOk;
    });
}

VBMP3_API int vbmp3_close(void)
{
    return engine::guarded([&]() -> int {
        Player::instance().close();
        return kOk;
    });
}

VBMP3_API int vbmp3_setNext(const char *path)
{
    return engine::guarded([&]() -> int {
        // Null is turned into an empty string first, because building a std::string from a null
        // pointer is undefined. Unlike in vbmp3_open, empty is a valid request here: it clears the
        // waiting song.
        return Player::instance().setNext(path ? std::string(path) : std::string()) ? kOk : kNotOk;
    });
}

VBMP3_API int vbmp3_getTrackChanges(void)
{
    return engine::guarded([&]() -> int { return Player::instance().trackChanges(); });
}

VBMP3_API int vbmp3_getTrackInfo(TrackInfo *info)
{
    return engine::guarded([&]() -> int { return Player::instance().trackInfo(info) ? kOk : kNotOk; });
}

VBMP3_API int vbmp3_getTrackPath(char *buffer, int size)
{
    return engine::guarded([&]() -> int {
        // Works on a local copy, so the length that is checked and the bytes that are copied
        // belong to the same path even if the song changes meanwhile.
        const std::string path = Player::instance().currentPath();
        // The size test must come before the cast, as a negative size would turn into a huge
        // size_t. Using >= leaves room for the terminator: a path of 10 bytes needs a size of at
        // least 11.
        if (path.empty() || !buffer || size <= 0 || path.size() >= static_cast<size_t>(size))
            return kNotOk;
        // The extra byte is the terminating NUL that c_str guarantees.
        std::memcpy(buffer, path.c_str(), path.size() + 1);
        return kOk;
    });
}

VBMP3_API int vbmp3_getState(int *position)
{
    // Passes on the state itself, so 0 means stopped and not a failed call.
    return engine::guarded([&]() -> int { return Player::instance().state(position); });
}

VBMP3_API int vbmp3_play(void)
{
    return engine::guarded([&]() -> int {
        // Player's call reports nothing back, so kOk says that the request was handed over, not
        // that sound is playing; vbmp3_getState tells that. The same holds for stop, pause,
        // restart and the seeks.
        Player::instance().play();
        return kOk;
    });
}

VBMP3_API int vbmp3_stop(void)
{
    return engine::guarded([&]() -> int {
        Player::instance().stop();
        return kOk;
    });
}

VBMP3_API int vbmp3_pause(void)
{
    return engine::guarded([&]() -> int {
        Player::instance().pause();
        return kOk;
    });
}

VBMP3_API int vbmp3_restart(void)
{
    return engine::guarded([&]() -> int {
        Player::instance().resume();
        return kOk;
    });
}

VBMP3_API int vbmp3_seek(int seconds)
{
    return engine::guarded([&]() -> int {
        Player::instance().seek(seconds);
        return kOk;
    });
}

VBMP3_API int vbmp3_seekFrame(int frame)
{
    return engine::guarded([&]() -> int {
        Player::instance().seekFrame(frame);
        return kOk;
    });
}

VBMP3_API int vbmp3_getPlaySamples(void)
{
    // An int holds about 12.4 hours of frames at 48 000 Hz (2 147 483 647 / 48 000 is 44 739 s).
    return engine::guarded([&]() -> int { return static_cast<int>(Player::instance().heardFrames()); });
}

VBMP3_API int vbmp3_getUnderruns(int toLastError)
{
    return engine::guarded([&]() -> int {
        const int64_t count = Player::instance().underruns();
        // Written on request only, because the sentence replaces whatever the last error held. A
        // count of 1 gives "1 underrun", while 0 and 2 give "underruns".
        if (toLastError)
            engine::setLastError(std::to_string(count) + (count == 1 ? " underrun" : " underruns") +
                                 " since the track was opened.");
        return static_cast<int>(count);
    });
}

VBMP3_API int vbmp3_getOutputNotice(char *buffer, int size)
{
    return engine::guarded([&]() -> int {
        // Taking the notice also uses it up, which is what makes the function OK once. A call with
        // a null buffer or a size of 0 still takes it: the result is OK, but the sentence cannot
        // be fetched afterwards.
        const std::string notice = Player::instance().takeNotice();
        if (buffer && size > 0)
            engine::copyField(buffer, static_cast<size_t>(size), notice);
        return notice.empty() ? kNotOk : kOk;
    });
}

VBMP3_API int vbmp3_getDeviceLoss(char *buffer, int size)
{
    return engine::guarded([&]() -> int {
        // Used up by reading, like the notice above, so one caller should do the polling; a second
        // one would not see the loss.
        const std::string fault = Player::instance().takeDeviceLoss();
        if (buffer && size > 0)
            engine::copyField(buffer, static_cast<size_t>(size), fault);
        return fault.empty() ? kNotOk : kOk;
    });
}

VBMP3_API int vbmp3_getTotalSamples(void)
{
    return engine::guarded([&]() -> int { return static_cast<int>(Player::instance().totalFrames()); });
}

VBMP3_API int vbmp3_setSoftVolume(int left, int right)
{
    return engine::guarded([&]() -> int {
        Player::instance().setSoftVolume(left, right);
        return kOk;
    });
}

VBMP3_API int vbmp3_setVolume(int left, int right)
{
    return engine::guarded([&]() -> int {
        // Goes to the system's mixer and not to Player, so it needs neither an open file nor a
        // vbmp3_reload, unlike vbmp3_setSoftVolume.
        if (!engine::SystemMixer::setLevel(left, right)) {
            engine::setLastError("The system has no mixer control to set.");
            return kNotOk;
        }
        return kOk;
    });
}

VBMP3_API int vbmp3_setEqualizer(const int *bands)
{
    return engine::guarded([&]() -> int {
        if (!bands)
            return kNotOk;
        // Fixes the count at ten: the loop reads exactly that many ints, so bands must point to at
        // least ten. The caller's array is not needed after the call.
        std::array<int, 10> values{};
        for (size_t i = 0; i < values.size(); ++i)
            values[i] = bands[i];
        Player::instance().setEqualizer(values);
        return kOk;
    });
}

VBMP3_API int vbmp3_reload(void)
{
    return engine::guarded([&]() -> int {
        Player::instance().reload();
        return kOk;
    });
}

VBMP3_API int vbmp3_setPitch(int percent)
{
    return engine::guarded([&]() -> int { return Player::instance().setPitch(percent) ? kOk : kNotOk; });
}

// speed 1, 2 or 3 is the multiple; the step that comes with it is not needed.
VBMP3_API int vbmp3_setStepPitch(int speed, int step)
{
    return engine::guarded([&]() -> int {
        (void)step;
        return Player::instance().setSpeed(speed) ? kOk : kNotOk;
    });
}

VBMP3_API int vbmp3_setFadeIn(int on)
{
    return engine::guarded([&]() -> int {
        Player::instance().setFadeIn(on != 0);
        return kOk;
    });
}

VBMP3_API int vbmp3_setReplayGain(int mode, int preamp, int untagged, int preventClipping)
{
    return engine::guarded([&]() -> int {
        // Player does the range check and its false becomes the last error here. The gains stay in
        // tenths of a dB on the way through; -60 means -6 dB.
        if (!Player::instance().setReplayGain(mode, preamp, untagged, preventClipping != 0)) {
            engine::setLastError("The even-loudness settings are out of range.");
            return kNotOk;
        }
        return kOk;
    });
}

VBMP3_API int vbmp3_setOrderedPlay(int ordered)
{
    return engine::guarded([&]() -> int {
        Player::instance().setOrderedPlay(ordered != 0);
        return kOk;
    });
}

VBMP3_API int vbmp3_getReplayGain(int *hundredthsDb)
{
    return engine::guarded([&]() -> int {
        double db = 0.0;
        // The null test stands first, so Player is not asked when there is nowhere to put the
        // answer. On failure the caller's value is left as it was.
        if (!hundredthsDb || !Player::instance().appliedGainDb(&db))
            return kNotOk;
        *hundredthsDb = static_cast<int>(std::lround(db * 100.0));
        return kOk;
    });
}

VBMP3_API int vbmp3_setFadeOut(int on)
{
    return engine::guarded([&]() -> int {
        Player::instance().setFadeOut(on != 0);
        return kOk;
    });
}

VBMP3_API int vbmp3_setSkipLeadingSilence(int on)
{
    return engine::guarded([&]() -> int {
        Player::instance().setSkipLeadingSilence(on != 0);
        return kOk;
    });
}

VBMP3_API int vbmp3_getWave(int *left, int *right)
{
    return engine::guarded([&]() -> int {
        // No length is passed along, so both arrays need room for the full 256 ints; the same goes
        // for vbmp3_getSpectrum.
        Player::instance().wave(left, right);
        return kOk;
    });
}

VBMP3_API int vbmp3_getSpectrum(int *left, int *right)
{
    return engine::guarded([&]() -> int {
        Player::instance().spectrum(left, right);
        return kOk;
    });
}

VBMP3_API int vbmp3_getVersion(void)
{
    return engine::guarded([&]() -> int { return kVersion; });
}

VBMP3_API int vbmp3_setOutput(const char *spec)
{
    // && binds tighter than ?:, so a null spec gives kNotOk without reaching Player.
    return engine::guarded(
        [&]() -> int { return spec && Player::instance().setOutput(spec) ? kOk : kNotOk; });
}

} // extern "C"
