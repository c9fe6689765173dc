#pragma once
// The engine's one player: the open file, the output choice and the sound
// settings that outlive an open. The C functions of vbmp3.h are thin calls
// into it. Every public member may be called from any thread; they are
// serialised by one lock, never held while a decoder reads a file (opens are
// serialised by a lock of their own).
#include <array>
#include <memory>
#include <mutex>
#include <string>

#include "Analyzer.h"
#include "Parameters.h"
#include "Playback.h"
#include "vbmp3.h"

namespace engine
{

class Player
{
  public:
    static Player &instance();

    bool init();
    void shutdown();
    bool setOutput(const std::string &spec);

    bool open(const std::string &path, TrackInfo *info);
    void close();
    // The path of the song being heard (after a gapless change, the new one).
    std::string currentPath();

    // Opens path now, on the calling thread, as the song the open one goes on
    // to with no gap when it ends by itself; empty clears it. False with the
    // last error set when the file cannot be opened, has another rate or
    // channel count than the open stream, or nothing is open.
    bool setNext(const std::string &path);
    // How often the open playback has gone on to a next song, counted as it
    // is heard, and the record of the song being heard.
    int trackChanges();
    bool trackInfo(TrackInfo *info);

    void play();
    void stop();
    void pause();
    void resume();
    void seek(int seconds);
    void seekFrame(int64_t frame);
    int state(int *positionSeconds);
    int64_t heardFrames();
    int64_t totalFrames();
    // Underruns of the open track's output so far.
    int64_t underruns();
    // What the user is to be told once about the output (the null output
    // standing in for a missing device), then empty.
    std::string takeNotice();
    // Why the open track's playback ended when its device went away, once; empty otherwise.
    std::string takeDeviceLoss();

    // Staged until reload.
    void setSoftVolume(int left, int right);
    void setEqualizer(const std::array<int, 10> &bands);
    void reload();
    // At once.
    bool setPitch(int percent);
    bool setSpeed(int speed);
    void setFadeIn(bool on) { params_.fadeIn.store(on); }
    void setFadeOut(bool on) { params_.fadeOut.store(on); }
    void setSkipLeadingSilence(bool on) { params_.skipLeadingSilence.store(on); }
    // Even loudness, at once (the level glides); false for values out of range,
    // which change nothing. preamp and untagged in tenths of a dB.
    bool setReplayGain(int mode, int preampTenths, int untaggedTenths, bool preventClipping);
    void setOrderedPlay(bool ordered) { params_.orderedPlay.store(ordered); }
    // The gain applied to the open file under the present settings, in dB;
    // false with no file open.
    bool appliedGainDb(double *db);

    void wave(int *left, int *right);
    void spectrum(int *left, int *right);

  private:
    Player() = default;
    bool playbackStarted();
    void settleTrack();

    std::mutex openMutex_; // one open at a time; taken before control_, never inside it
    std::mutex control_;   // guards everything below and the calls into playback_
    Parameters params_;
    Analyzer analyzer_;
    std::unique_ptr<Playback> playback_;
    StoredGain storedGain_; // the heard song's
    std::string outputSpec_ = "default";
    int stagedLeft_ = 100;
    int stagedRight_ = 100;
    std::array<int, 10> stagedBands_{};
    bool volumeStaged_ = false;
    bool bandsStaged_ = false;
    TrackInfo openInfo_{}; // the record of the song being heard
    std::string nextPath_;
    TrackInfo nextInfo_{};
    int changesSeen_ = 0;
    std::string notice_;
    bool toldNoDevice_ = false;

    std::mutex pathMutex_; // guards path_, read by the tag and conversion side
    std::string path_;
};

} // namespace engine
