#pragma once
// The main window's poll timer (Timer1): every 15 ms (as often as the system
// sensibly allows; the older system delivered about 64 ticks a second) it
// refreshes the date, clock, elapsed and remaining time, the seek bar and the
// pitch label, runs the play-mode sequencing, and handles the title-stop
// option. While the title scroll runs, the tick rides on the scroll's own
// 18 ms wake-up instead of a timer of its own: the display moves on the same
// beat and the program wakes half as often. While nothing but the clock can
// move (no track playing, nothing pending for a tick to act on), the next
// tick waits for the clock's next second, so an idle or paused player costs
// next to nothing; hurry() (a command, the user's input) brings the next tick
// back within 15 ms.
#include <QObject>
#include <QTimer>
#include <functional>

namespace player
{

class Player;

class Monitor : public QObject
{
    Q_OBJECT
  public:
    static constexpr int IntervalMs = 15;

    explicit Monitor(Player &player, QObject *parent = nullptr);

    void start();
    void stop();
    bool isRunning() const { return running; }

    // One tick, in order: 1 date and clock labels; 2 vbmp3_getPlaySamples and
    // vbmp3_getTotalSamples; 3 while playing, the state query, elapsed and
    // remaining labels and the seek line; 4 while stopped, the seek bar
    // cleared; 5 sequencingStep, only while a track is open; 6 TitleStop parks
    // the strip and stops the scroll, else a pending restart starts it; 7 the
    // pitch label.
    void tick();

    // Something may have changed that a tick acts on: the next tick comes
    // within IntervalMs, whatever the clock.
    void hurry();
    // Nothing but the clock's second can move the display, and no tick step
    // can act: the state this waits on changes only by a command.
    bool quiet() const;
    // The wait in ms from the last scheduling to the own timer's next tick;
    // -1 while that timer is off (the scroll's steps tick instead).
    int nextTickIn() const { return timer.isActive() ? timer.interval() : -1; }
    // The clock (ms since the epoch) the wait for the next second is reckoned
    // from; the system's unless another is given.
    void setWallClock(std::function<qint64()> clock) { wallClock = std::move(clock); }

    // Step 5 of the tick, the play-mode sequencing: all of it (the OpenPending
    // rule, repeat, track, random, and the stopped-with-no-mode rule). Filled
    // in by the Sequencer; run only while CurrentTrackPath is not empty. While
    // it is empty nothing of step 5 runs.
    std::function<void()> sequencingStep;

  signals:
    // After every tick: the track's state may have moved on (the media
    // controls on the session bus follow it).
    void ticked();

  private:
    void showClock();
    // The own timer runs while the monitor runs and the scroll does not.
    void followScroll();
    // After a tick: 15 ms, or until the clock's next second when quiet.
    void scheduleNext();

    // The text last made for a number: a tick where the number did not move
    // formats (and allocates) nothing, and the label compares equal.
    struct Shown {
        const QString &text(qint64 v, QString (*format)(qint64));
        qint64 value = 0;
        QString last;
    };

    Player &player;
    QTimer timer;
    std::function<qint64()> wallClock;
    bool running = false;
    qint64 shownSecond = -1;
    Shown elapsed, remaining, pitch;
};

} // namespace player
