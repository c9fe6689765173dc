#pragma once
// Track sequencing: the monitor's step 5 (what follows when a track has stopped
// by itself), the previous, next and random commands that walk the Song List,
// the play-mode menus with their indicator images, and the list-flow, wrap and
// random options. It is also the player's side of songlist::PlayerPort, through
// which the Song List's Play button and the main window's open commands reach
// the shared track state.
#include <QList>
#include <QObject>
#include <functional>
#include <optional>
#include <random>

#include "songlist/PlayerPort.h"

namespace songlist
{
class SongList;
}

namespace player
{

class Player;

class Sequencer : public QObject, public songlist::PlayerPort
{
    Q_OBJECT
  public:
    // With EqualMusic on, the random command draws again while it hits the
    // current track; after this many draws it takes what it has (a list whose
    // entries all hold the current path would otherwise never end).
    static constexpr int EqualMusicDraws = 300;
    // Failed probes of missing files before the random command gives up.
    static constexpr int ProbeFailureLimit = 20;

    // Installs itself as the monitor's sequencing step, as the Song List's play
    // handler and as its add-dialog start folder (from the options). Both
    // objects must outlive it.
    Sequencer(Player &player, songlist::SongList &songs, QObject *parent = nullptr);
    ~Sequencer() override;

    // Step 5 of the monitor tick; the monitor runs it only while a track is open.
    void step();

    void next();     // Command8 "次のトラックへ"
    void previous(); // Command3 "前のトラックへ"
    void random();   // Command9 "ランダム再生"

    // Play-mode menus: a mode that is off turns on alone; the mode that is on
    // turns off. Only the indicator of the mode that is on shows.
    void mSetRepeatPlay();
    void mSetTrackPlay();
    void mSetRandomPlay();
    // Double-clicking an indicator runs the next mode's menu: repeat -> track
    // -> random -> repeat.
    void image1DblClick() { mSetTrackPlay(); }
    void image2DblClick() { mSetRandomPlay(); }
    void image3DblClick() { mSetRepeatPlay(); }
    // Shows exactly the indicator of the mode that is on (none when none is).
    void showIndicators();

    // List flow (one of the two), wrap and random options.
    void mSetUptoDown();
    void mSetDowntoUp();
    void mSetEndMusicFastReturn();
    void mSetFastMusicEndBack();
    void mSetFileNot(); // also Check3 of the Properties dialog: the same option
    void mSetNotRemusic();

    // The song that would follow the one playing if it ended now, by the same
    // rules step() applies at an end: the Song List entry that end selects
    // (-1 for repeat play, which plays the current track again and selects
    // nothing) and the path it opens. Empty where nothing follows by itself
    // (no play mode, play not requested, the end of the list without wrap,
    // an empty list) and where the end does more than open and play one song
    // (the first end after an open from the recent-file menu only clears its
    // flag; both flow flags, only from a stored setting, run next and then
    // previous). Random play draws once and keeps the pick for its end until
    // the pick is used, the list no longer holds it at that entry or a track
    // is opened (the same file again too).
    //
    // While a track plays, step() hands this song to the engine ahead of the
    // end (right after an open and whenever the answer changes; nothing while
    // a fade is on), and when the engine has gone on to it with no gap, does
    // what the end and the open would have done, without opening it again.
    struct Upcoming {
        int index = -1;
        QString path;
        bool operator==(const Upcoming &) const = default;
    };
    std::optional<Upcoming> upcoming();

    // A uniform draw in [0, 1); replaceable for tests.
    std::function<double()> draw;

    // songlist::PlayerPort
    QString CurrentTrackPath() const override;
    void setCurrentTrackPath(const QString &path) override;
    void OpenTrack() override;
    void setEngineState(int state) override;
    void setOpenPending(bool on) override;
    void setPlayRequested(bool on) override;
    void setHistoryTrackOpen(bool on) override;
    bool HistoryFolderMode() const override;
    void setHistoryFolderMode(bool on) override;

  private:
    // Counts the sequencing commands and track opens under way. A message box
    // they show (an open failure, the probe warning) keeps the monitor ticking
    // in its own event loop; while one is open the monitor must decide nothing,
    // or it would open the next entry behind the box (and the box's own
    // command would then close it) or stack a second warning on the first.
    class Running
    {
      public:
        explicit Running(int &depth) : depth(depth) { ++depth; }
        ~Running() { --depth; }
        Running(const Running &) = delete;
        Running &operator=(const Running &) = delete;

      private:
        int &depth;
    };

    bool commandMayRun();
    void playMode(int key);
    void readState();
    void openAndPlay();
    void playFromList(const QString &path);
    double stirredDraw();
    int drawIndex();
    bool keptPickHolds() const;
    void randomPlay(bool atEnd);
    // A song handed to the engine to follow with no gap; drawn: random
    // play's pick.
    struct Handed {
        Upcoming song;
        bool drawn = false;
    };
    void followEngine();
    std::optional<Handed> heardOfHanded();
    void adopt(const Handed &went);
    void forgetHanded();
    void handNext(bool atOpen = false);
    void handAtOpen();
    void playOpened();

    Player &player;
    songlist::SongList &songs;
    std::mt19937_64 generator;
    int running = 0;
    // Random play's pick for the end of the track playing: the entry drawn,
    // its path and the track it was drawn for; keptIndex -1: none.
    int keptIndex = -1;
    QString keptPath, keptFor;
    // The song handed last to the engine to follow with no gap (nullopt:
    // none), for the open handedOpen and the stop handedStops; handedValid
    // false: nothing handed since then or since the last change (the engine
    // then waits for the next hand on an unpaced output). candidates: every
    // song handed since the last change, oldest first. changesSeen: the
    // engine's changes already followed.
    std::optional<Upcoming> handed;
    bool handedValid = false;
    QList<Handed> candidates;
    int handedOpen = -1;
    int handedStops = -1;
    int changesSeen = 0;
};

} // namespace player
