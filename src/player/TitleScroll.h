#pragma once
// The title strip's scroll: an 18 ms timer whose tick (ScrollTitleProc) moves
// the strip 1 pixel to the left and, once it has left the panel entirely,
// brings it back in from the panel's right edge. At most one such timer runs.
// While it runs, the monitor's tick rides on the same wake-up (see Monitor).
#include <QObject>
#include <QTimer>

namespace player
{

class MainDisplay;

class TitleScroll : public QObject
{
    Q_OBJECT
  public:
    static constexpr int PeriodMs = 18;

    explicit TitleScroll(MainDisplay &display, QObject *parent = nullptr);

    void start();
    void stop();
    // Stop, then start.
    void restart();
    bool isRunning() const { return timer.isActive(); }
    // The running timer's id, 0 when none runs.
    int TitleTimerId() const { return timer.isActive() ? timer.timerId() : 0; }

    // One step of the scroll.
    void ScrollTitleProc();

    // Start the scroll on the next monitor tick unless TitleStop is on.
    bool TitleRestartPending = false;

  signals:
    // The timer started or stopped (a restart reports both).
    void runningChanged(bool running);
    // A timer tick, just before its step: what must run as often shares the
    // wake-up. A receiver may stop the scroll; the step is then left out.
    void aboutToStep();

  private:
    void timerTick();

    MainDisplay &display;
    QTimer timer;
};

} // namespace player
