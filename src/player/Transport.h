#pragma once
// The main window's commands that act on the sound: play/pause, stop, back and
// forward 5 seconds, the seek bar, pitch, play speed, fades, the player volume
// with its mute switch, and the two "raise to maximum" commands. Pitch, speed,
// fade and volume work with or without a track; the others do nothing while no
// track is open.
#include <QObject>

namespace player
{

class Player;

class Transport : public QObject
{
    Q_OBJECT
  public:
    explicit Transport(Player &player, QObject *parent = nullptr);

    // Command1 "再生/一時停止": pause while playing, else resume a paused track
    // or play from the start; then the state query.
    void playPause();
    // Command2 "停止", also the stop command other commands run.
    void stop();
    // Command4 "巻き戻り" / Command7 "早送り": 5 seconds from the position of the
    // last state query.
    void back();
    void forward();
    // A press on the seek bar Picture5 at x pixels of a bar widthPixels wide;
    // only the left button while playing seeks.
    void seekBarPressed(bool leftButton, double xPixels, double widthPixels);
    // The seek bar pressed at a place between its whole seconds (the media
    // controls' SetPosition): the frame `seconds` into the track, when the
    // seek bar would take a press.
    void seekBarPressedAt(double seconds);

    // Command5 "ピッチを下げる" / Command6 "ピッチを上げる" / mEditUndoPitch.
    void pitchDown();
    void pitchUp();
    void mEditUndoPitch();

    // mSetPlaySpeed01..03: speed 1, 2 or 3.
    void setPlaySpeed(int speed);

    // mSetFadeIn / mSetFadeOut: toggle the option; the player then shows the
    // indicator and tells the engine.
    void mSetFadeIn();
    void mSetFadeOut();

    // Command12 "∧" / Command13 "∨": 5 up or down; the limits are the image
    // offsets 0 and 120.
    void volumeUp();
    void volumeDown();
    // Command11: mutes when the note is cyan. mSetVolumeMute: mutes when it has
    // no check mark. Both show the state in both places.
    void muteButton();
    void mSetVolumeMute();
    void setMuted(bool muted);

    // The two confirmations titled "注意".
    void mEditLRDVolumeMAXValue();
    void mEditWaveVolumeMAXValue();

    // Sets the volume, the image offset and both tooltips and, unless muted,
    // tells the engine (start-up uses it; also any restore of a stored value).
    // A value off the 5-step scale is moved to the nearest step within 0..100.
    void applyVolume(int volume);

  signals:
    // The engine was asked to go to `seconds` of the track (the buttons, the
    // seek bar): the place jumps, as opposed to playing on.
    void seeked(double seconds);

  private:
    void sendVolume();
    Player &player;
};

} // namespace player
