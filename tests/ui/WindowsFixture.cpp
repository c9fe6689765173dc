#include "WindowsFixture.h"

#include "player/Monitor.h"

namespace uitest
{

player::Startup::Result Windows::start()
{
    const player::Startup::Result r = startup.run();
    player.monitor().stop();
    return r;
}

void Windows::open(const QString &path)
{
    player.state().CurrentTrackPath = path;
    player.OpenTrack();
}

} // namespace uitest
