#pragma once
// What the song list's open and play commands need of the player: its shared
// track state and OpenTrack. The player implements it (the song list sits below
// the player and cannot name its classes).
#include <QString>

namespace songlist
{

class PlayerPort
{
  public:
    virtual ~PlayerPort() = default;
    virtual QString CurrentTrackPath() const = 0;
    virtual void setCurrentTrackPath(const QString &path) = 0;
    // Every caller sets CurrentTrackPath first; OpenTrack reports its own failures.
    virtual void OpenTrack() = 0;
    virtual void setEngineState(int state) = 0;
    virtual void setOpenPending(bool on) = 0;
    virtual void setPlayRequested(bool on) = 0;
    virtual void setHistoryTrackOpen(bool on) = 0;
    // Set by the recent-folder menu, cleared at the end of a completed open.
    virtual bool HistoryFolderMode() const = 0;
    virtual void setHistoryFolderMode(bool on) = 0;
};

} // namespace songlist
