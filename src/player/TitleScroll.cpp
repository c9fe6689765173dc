/*
 * Moves the title strip one step per timer tick, signalling aboutToStep first and leaving the step
 * out when a receiver has stopped the timer; start() and stop() ignore a call that changes
 * nothing.
 */
#include "TitleScroll.h"

#include "MainDisplay.h"

namespace player
{

TitleScroll::TitleScroll(MainDisplay &d, QObject *parent) : QObject(parent), display(d)
{
    timer.setInterval(PeriodMs);
    timer.setTimerType(Qt::PreciseTimer);
    connect(&timer, &QTimer::timeout, this, &TitleScroll::timerTick);
}

void TitleScroll::start()
{
    if (timer.isActive())
        return;
    timer.start();
    emit runningChanged(true);
}

void TitleScroll::stop()
{
    if (!timer.isActive())
        return;
    timer.stop();
    emit runningChanged(false);
}

void TitleScroll::timerTick()
{
    emit aboutToStep();
    if (timer.isActive())
        ScrollTitleProc();
}

void TitleScroll::restart()
{
    // From a standstill stop() does nothing, so only runningChanged(true) is sent.
    stop();
    start();
}

void TitleScroll::ScrollTitleProc()
{
    const MainDisplay::Record &r = display.record();
    if (r.stripLeft < -r.stripWidth)
        display.setStripLeft(MainDisplay::PanelWidth);
    else
        display.setStripLeft(r.stripLeft - 1);
}

} // namespace player
