#pragma once
// The program's shared values: what every window and command reads and writes
// about the current track and the sound. One instance, held by Player; the
// fields keep the system's own names.
#include <QString>

#include "engine/vbmp3.h"

namespace player
{

struct PlayerState {
    // Full path of the current track; empty exactly while no track is open.
    // Every caller of OpenTrack sets it first.
    QString CurrentTrackPath;
    // Last answer of vbmp3_getState: 0 stopped, 1 playing, 2 paused.
    int EngineState = 0;
    // The user started play, so sequencing may continue at the end of a track.
    bool PlayRequested = false;
    // A file chosen in the Open dialog is being opened (the Open command owns it).
    bool OpenPending = false;
    // Set by an open from the recent-file menu; the next previous, next or
    // random command only clears it.
    bool HistoryTrackOpen = false;
    // The recent-folder menu filled the folder view (the Open commands own it).
    bool HistoryFolderMode = false;
    // How many failed-open boxes of OpenTrack are on screen. The monitor keeps
    // ticking inside a modal box; sequencing must not open another track behind
    // it, which the box's own CloseTrack would then close.
    int openErrorShowing = 0;
    // Position returned by the last state query, whole seconds.
    int PlayPosition = 0;
    // Pitch percent, 60..200 in steps of 20; 100 at every start.
    int PitchValue = 100;
    // Play speed 1, 2 or 3; 1 at every start.
    int playSpeed = 1;
    // The mute switch (the note label's colour and mSetVolumeMute show it).
    bool VolumeMuted = false;
    // The player volume 0..100 in steps of 5 (Setting.ini key LRDVolumeValue).
    int LRDVolumeValue = 100;
    // Top of the volume image inside its column, pixels: 0 at volume 100, 120
    // at volume 0, 6 per step of 5.
    int volumeImageOffset = 0;
    // The records exchanged with the engine, reused for every call.
    TrackInfo trackInfo{};
    TagInfo tagInfo{};
};

} // namespace player
