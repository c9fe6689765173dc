#include "Monitor.h"

#include <QDateTime>
#include <QLocale>

#include "MainDisplay.h"
#include "Player.h"
#include "TitleScroll.h"
#include "common/Engine.h"
#include "common/Format.h"
#include "settings/Options.h"

namespace player
{

Monitor::Monitor(Player &p, QObject *parent) : QObject(parent), player(p)
{
    timer.setInterval(IntervalMs);
    // The wait for the clock's next second ends on it, not up to 5 % later.
    timer.setTimerType(Qt::PreciseTimer);
    connect(&timer, &QTimer::timeout, this, [this] {
        tick();
        scheduleNext();
    });
    TitleScroll &scroll = player.titleScroll();
    connect(&scroll, &TitleScroll::runningChanged, this, &Monitor::followScroll);
    connect(&scroll, &TitleScroll::aboutToStep, this, [this] {
        if (running)
            tick();
    });
}

void Monitor::start()
{
    running = true;
    followScroll();
}

void Monitor::stop()
{
    running = false;
    followScroll();
}

void Monitor::followScroll()
{
    const bool own = running && !player.titleScroll().isRunning();
    if (own && !timer.isActive())
        timer.start(IntervalMs);
    else if (!own)
        timer.stop();
}

bool Monitor::quiet() const
{
    const PlayerState &st = player.state();
    const TitleScroll &scroll = player.titleScroll();
    // Playing, the track may end; stopped with play requested, a play mode
    // may go on; an open in progress or a scroll to start (TitleStop off) is
    // a tick's work.
    const bool scrollToStart =
        scroll.TitleRestartPending && !player.options().isOn(settings::Options::TitleStop);
    return st.EngineState != 1 && !(st.EngineState == 0 && st.PlayRequested) && !st.OpenPending &&
           !scroll.isRunning() && !scrollToStart;
}

void Monitor::scheduleNext()
{
    if (!timer.isActive())
        return;
    int next = IntervalMs;
    if (quiet()) {
        // Just past the next second, when the clock label changes.
        const qint64 ms = wallClock ? wallClock() : QDateTime::currentMSecsSinceEpoch();
        next = int(1000 - ms % 1000) + 1;
    }
    if (timer.interval() != next || next != IntervalMs)
        timer.start(next);
}

void Monitor::hurry()
{
    if (timer.isActive() && timer.interval() != IntervalMs)
        timer.start(IntervalMs);
}

void Monitor::showClock()
{
    // The texts change once a second; formatting them only then (and asking
    // for the local time, which reads the zone, only then) keeps a tick free.
    const qint64 second = QDateTime::currentSecsSinceEpoch();
    if (second == shownSecond)
        return;
    shownSecond = second;
    const QDateTime now = QDateTime::currentDateTime();
    MainDisplay &d = player.display();
    d.setLabel(6, QLocale::system().toString(now.date(), QLocale::ShortFormat));
    d.setLabel(7, now.time().toString(QStringLiteral("HH:mm:ss")));
}

void Monitor::tick()
{
    if (!player.engineReady())
        return;
    common::Engine &engine = player.engine();
    PlayerState &st = player.state();
    MainDisplay &d = player.display();

    showClock();
    engine.getPlaySamples();
    engine.getTotalSamples();

    if (st.EngineState == 1) {
        st.EngineState = engine.getState(&st.PlayPosition);
        d.setLabel(1, elapsed.text(st.PlayPosition, &common::Format::minSec));
        d.setLabel(4, remaining.text(player.totalLength() - st.PlayPosition, &common::Format::minSec));
        d.setSeekLine(st.PlayPosition);
    }
    if (st.EngineState == 0) {
        d.clearSeekBar();
        // Stopped because the device went away, not at the track's end:
        // told, and the play modes below see PlayRequested off.
        player.reportDeviceLoss();
    }

    if (!st.CurrentTrackPath.isEmpty() && sequencingStep)
        sequencingStep();

    TitleScroll &scroll = player.titleScroll();
    if (player.options().isOn(settings::Options::TitleStop)) {
        player.parkStrip();
        scroll.stop();
    } else if (scroll.TitleRestartPending) {
        scroll.start();
        scroll.TitleRestartPending = false;
    }

    d.setLabel(18, pitch.text(st.PitchValue, [](qint64 v) { return QString::number(v) + QLatin1Char('%'); }));
    emit ticked();
}

const QString &Monitor::Shown::text(qint64 v, QString (*format)(qint64))
{
    if (v != value || last.isNull()) {
        value = v;
        last = format(v);
    }
    return last;
}

} // namespace player
