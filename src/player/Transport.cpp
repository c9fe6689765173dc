/*
 * Turns play, seek, pitch, speed and volume commands into engine calls and keeps the shared
 * PlayerState and the main display in step with them. The state belongs to Player: a command reads
 * its current values there, checks its limits and writes the new ones back. Pitch, speed and soft
 * volume are stored even while the engine is not ready, whereas play, stop and the seeks then do
 * nothing. The volume level and its image offset move together, and the mute silences the engine
 * without changing either.
 */
#include "Transport.h"

#include <cmath>
#include <limits>

#include "MainDisplay.h"
#include "Player.h"
#include "TitleScroll.h"
#include "common/Engine.h"
#include "common/Format.h"
#include "common/Prompts.h"
#include "settings/Options.h"

namespace player
{

namespace
{

common::MessageBox caution(const QString &first, const QString &last)
{
    common::MessageBox box;
    box.title = QStringLiteral("注意");
    box.lines = {first, QString(), QStringLiteral("急に音が大きくなりますので注意してください。"), last};
    box.icon = common::MessageBox::Icon::Warning;
    box.buttons = common::MessageBox::Buttons::YesNo;
    box.destructive = true;
    return box;
}

} // namespace

Transport::Transport(Player &p, QObject *parent) : QObject(parent), player(p) {}

void Transport::playPause()
{
    PlayerState &st = player.state();
    if (st.CurrentTrackPath.isEmpty() || !player.engineReady())
        return;
    common::Engine &engine = player.engine();
    // State 1 is playing and 2 is paused; a paused track is continued with restart(), while play()
    // serves the remaining states.
    if (st.EngineState == 1) {
        engine.pause();
        player.titleScroll().stop();
    } else {
        if (st.EngineState == 2)
            engine.restart();
        else
            engine.play();
        st.PlayRequested = true;
        player.titleScroll().restart();
    }
    // The state is read back from the engine, not assumed, because the next press chooses its
    // branch by it; the call also refreshes PlayPosition.
    st.EngineState = engine.getState(&st.PlayPosition);
}

void Transport::stop()
{
    PlayerState &st = player.state();
    if (st.CurrentTrackPath.isEmpty() || !player.engineReady())
        return;
    common::Engine &engine = player.engine();
    engine.stop();
    engine.encodeStop();
    st.PlayRequested = false;
    // Must come after the engine's stop and before label 4, whose remaining time is computed from
    // the PlayPosition refreshed here.
    st.EngineState = engine.getState(&st.PlayPosition);
    MainDisplay &d = player.display();
    d.setLabel(1, QStringLiteral("00:00"));
    d.setLabel(4, common::Format::minSec(player.totalLength() - st.PlayPosition));
    d.clearSeekBar();
    player.titleScroll().stop();
    player.parkStrip();
}

void Transport::back()
{
    PlayerState &st = player.state();
    if (st.CurrentTrackPath.isEmpty() || !player.engineReady())
        return;
    // Below 5 seconds nothing happens; there is no jump to 0. PlayPosition itself is not changed
    // here, so a second press before it is refreshed seeks to the same place.
    if (st.PlayPosition >= 5) {
        player.engine().seek(st.PlayPosition - 5);
        emit seeked(st.PlayPosition - 5);
    }
}

void Transport::forward()
{
    PlayerState &st = player.state();
    if (st.CurrentTrackPath.isEmpty() || !player.engineReady())
        return;
    // Landing exactly on the end is allowed: in a 200 second track, 195 seeks to 200 and 196 does
    // nothing.
    if (player.totalLength() >= st.PlayPosition + 5) {
        player.engine().seek(st.PlayPosition + 5);
        emit seeked(st.PlayPosition + 5);
    }
}

void Transport::seekBarPressed(bool leftButton, double xPixels, double widthPixels)
{
    // The bar works in whole seconds: with a scale of 90 and a width of 200 pixels, a press at 50
    // gives 22.5 and seeks to 22.
    const int scale = player.display().record().seekScale;
    if (!leftButton || player.state().EngineState != 1 || !player.engineReady() || widthPixels <= 0 ||
        scale <= 0)
        return;
    // Halves go to the even neighbour.
    const int seconds = int(std::nearbyint(xPixels * scale / widthPixels));
    player.engine().seek(seconds);
    emit seeked(seconds);
}

void Transport::seekBarPressedAt(double seconds)
{
    const int rate = player.state().trackInfo.SamplingRate;
    if (player.state().EngineState != 1 || !player.engineReady() || rate <= 0 || !std::isfinite(seconds) ||
        seconds < 0 || seconds > player.totalLength())
        return;
    // Finer than the whole-second seeks: at 44100 Hz, 1.5 seconds becomes frame 66150. The product
    // is held in 64 bits so that the check below can reject a frame too large for the engine's
    // int.
    const qint64 frame = qint64(std::llround(seconds * rate));
    if (frame > std::numeric_limits<int>::max())
        return;
    player.engine().seekFrame(int(frame));
    // Reports the time of the rounded frame, not the requested one.
    emit seeked(double(frame) / rate);
}

void Transport::pitchDown()
{
    PlayerState &st = player.state();
    // The test precedes the step, so from 100 the pitch goes to 80, then 60, and stays there.
    if (st.PitchValue < 80)
        return;
    st.PitchValue -= 20;
    if (player.engineReady())
        player.engine().setPitch(st.PitchValue);
}

void Transport::pitchUp()
{
    PlayerState &st = player.state();
    // 180 still passes, which makes 200 the highest value reached from 100.
    if (st.PitchValue > 180)
        return;
    st.PitchValue += 20;
    if (player.engineReady())
        player.engine().setPitch(st.PitchValue);
}

void Transport::mEditUndoPitch()
{
    player.state().PitchValue = 100;
    if (player.engineReady())
        player.engine().setPitch(100);
}

void Transport::setPlaySpeed(int speed)
{
    if (speed < 1 || speed > 3)
        return;
    MainDisplay &d = player.display();
    d.setChecked(MainDisplay::PlaySpeed01, speed == 1);
    d.setChecked(MainDisplay::PlaySpeed02, speed == 2);
    d.setChecked(MainDisplay::PlaySpeed03, speed == 3);
    d.setLabel(17, QString::number(speed) + QStringLiteral("倍速"));
    player.state().playSpeed = speed;
    if (player.engineReady())
        player.engine().setStepPitch(speed, speed == 1 ? 10 : 5);
}

void Transport::mSetFadeIn()
{
    player.options().toggle(settings::Options::FadeIn);
}

void Transport::mSetFadeOut()
{
    player.options().toggle(settings::Options::FadeOut);
}

void Transport::sendVolume()
{
    PlayerState &st = player.state();
    MainDisplay &d = player.display();
    // While muted the engine is left silent, but the image and tooltips still follow the new
    // level, which setMuted(false) sends later.
    if (!st.VolumeMuted && player.engineReady()) {
        player.engine().setSoftVolume(st.LRDVolumeValue, st.LRDVolumeValue);
        player.engine().reload();
    }
    d.setVolumeOffset(st.volumeImageOffset);
    d.setImage4ToolTip(QString::number(st.LRDVolumeValue));
    d.setPicture6ToolTip(QString::number(st.LRDVolumeValue));
}

void Transport::volumeUp()
{
    PlayerState &st = player.state();
    // Offset 0 is full volume. The limits are tested by equality, so the offset must move in whole
    // steps from a value that meets them.
    if (st.volumeImageOffset == 0)
        return;
    st.volumeImageOffset -= MainDisplay::VolumeStep;
    st.LRDVolumeValue += 5;
    sendVolume();
}

void Transport::volumeDown()
{
    PlayerState &st = player.state();
    if (st.volumeImageOffset == MainDisplay::VolumeBottom)
        return;
    st.volumeImageOffset += MainDisplay::VolumeStep;
    st.LRDVolumeValue -= 5;
    sendVolume();
}

void Transport::applyVolume(int volume)
{
    // Only steps of 5 within 0..100 meet the image's limits exactly.
    volume = std::clamp(volume, 0, 100);
    // Rounds to the nearest 5: 72 becomes 70 and 73 becomes 75, which puts the image five steps
    // below the top.
    volume = (volume + 2) / 5 * 5;
    PlayerState &st = player.state();
    st.LRDVolumeValue = volume;
    st.volumeImageOffset = MainDisplay::VolumeStep * (100 - volume) / 5;
    sendVolume();
}

void Transport::muteButton()
{
    setMuted(player.display().record().muteColor == MainDisplay::Unmuted);
}

void Transport::mSetVolumeMute()
{
    setMuted(!player.display().isChecked(MainDisplay::VolumeMute));
}

void Transport::setMuted(bool muted)
{
    PlayerState &st = player.state();
    st.VolumeMuted = muted;
    if (player.engineReady()) {
        // LRDVolumeValue is kept during the mute, so unmuting returns to the level last set.
        const int v = muted ? 0 : st.LRDVolumeValue;
        player.engine().setSoftVolume(v, v);
        player.engine().reload();
    }
    player.display().setMuted(muted);
}

void Transport::mEditLRDVolumeMAXValue()
{
    const common::MessageBox box = caution(
        QStringLiteral("LRDボリュームを最大値まで上げます。宜しいですか？"),
        QStringLiteral("不安な方は「いいえ」を選択し右側にあるボリュームを手動で最大値まで上げてください。"));
    if (player.prompts().message(box) != common::Answer::Yes)
        return;
    // The engine plays at 100 whatever the mute state, so the mute ends: the
    // note, its tooltip and the menu check say so, and both volume tooltips
    // show the new value.
    player.state().VolumeMuted = false;
    player.display().setMuted(false);
    // VolumeMuted has to be cleared before this call, since sendVolume() skips the engine while it
    // is set.
    applyVolume(100);
}

void Transport::mEditWaveVolumeMAXValue()
{
    const common::MessageBox box = caution(
        QStringLiteral("WAVEボリュームを最大値まで上げます。宜しいですか？"),
        QStringLiteral("不安な方は「いいえ」を選択しボリュームコントロールから手動で行ってください。"));
    if (player.prompts().message(box) != common::Answer::Yes)
        return;
    if (player.engineReady()) {
        // This goes through setVolume, not the soft volume, so LRDVolumeValue, the image and the
        // mute state stay as they are.
        player.engine().setVolume(100, 100);
        player.engine().reload();
    }
}

} // namespace player
