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
    connect(&timer, &QTimer::timeout, this, &Monitor::tick);
}

void Monitor::start()
{
    timer.start();
}

void Monitor::stop()
{
    timer.stop();
}

void Monitor::showClock()
{
    // The texts change once a second; formatting them only then keeps an idle
    // tick nearly free.
    const QDateTime now = QDateTime::currentDateTime();
    const qint64 second = now.toSecsSinceEpoch();
    if (second == shownSecond)
        return;
    shownSecond = second;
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
        d.setLabel(1, common::Format::minSec(st.PlayPosition));
        d.setLabel(4, common::Format::minSec(player.totalLength() - st.PlayPosition));
        d.setSeekLine(st.PlayPosition);
    }
    if (st.EngineState == 0)
        d.clearSeekBar();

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

    d.setLabel(18, QString::number(st.PitchValue) + QLatin1Char('%'));
    emit ticked();
}

} // namespace player
