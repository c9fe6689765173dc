/*
 * Each call to setLevel opens a mixer handle, sets the first control that has a playback volume
 * and closes the handle again, so nothing stays behind in the process but ALSA's global error
 * handler, replaced before the first call that may fail.
 */
#include "SystemMixer.h"

#include <alsa/asoundlib.h>

#include <algorithm>

namespace engine
{

namespace
{
void silentAlsaErrors(const char *, int, const char *, int, const char *, ...) {}
} // namespace

void SystemMixer::silenceAlsaMessages()
{
    snd_lib_error_set_handler(silentAlsaErrors);
}

bool SystemMixer::setLevel(int leftPercent, int rightPercent)
{
    silenceAlsaMessages();
    snd_mixer_t *mixer = nullptr;
    if (snd_mixer_open(&mixer, 0) < 0)
        return false;
    bool ok = false;
    if (snd_mixer_attach(mixer, "default") == 0 && snd_mixer_selem_register(mixer, nullptr, nullptr) == 0 &&
        snd_mixer_load(mixer) == 0) {
        snd_mixer_selem_id_t *id = nullptr;
        snd_mixer_selem_id_alloca(&id);
        for (const char *name : {"PCM", "Master"}) {
            snd_mixer_selem_id_set_index(id, 0);
            snd_mixer_selem_id_set_name(id, name);
            snd_mixer_elem_t *elem = snd_mixer_find_selem(mixer, id);
            if (!elem || !snd_mixer_selem_has_playback_volume(elem))
                continue;
            long lo = 0, hi = 0;
            snd_mixer_selem_get_playback_volume_range(elem, &lo, &hi);
            // Multiplies before dividing, since percent / 100 in integers would be 0 below 100: in
            // a range of 0 to 255, 50 percent gives 12750 / 100 = 127.
            auto level = [&](int percent) { return lo + (hi - lo) * std::clamp(percent, 0, 100) / 100; };
            ok =
                snd_mixer_selem_set_playback_volume(elem, SND_MIXER_SCHN_FRONT_LEFT, level(leftPercent)) == 0;
            // A mono control takes leftPercent alone. Otherwise the right side is set even if the
            // left failed, and ok needs both.
            if (!snd_mixer_selem_is_playback_mono(elem))
                ok = snd_mixer_selem_set_playback_volume(elem, SND_MIXER_SCHN_FRONT_RIGHT,
                                                         level(rightPercent)) == 0 &&
                     ok;
            break;
        }
    }
    snd_mixer_close(mixer);
    return ok;
}

} // namespace engine
