#include "WindowsFixture.h"

#include "player/Monitor.h"

namespace uitest
{

player::Startup::Result Windows::start()
{
    const player::Startup::Result r = startup.run();
    player.monitor().stop();
    program.effects.stop(); // Timer2 too: tests tick by hand
    return r;
}

void Windows::open(const QString &path)
{
    player.state().CurrentTrackPath = path;
    player.OpenTrack();
}

} // namespace uitest
