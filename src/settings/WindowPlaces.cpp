/*
 * Bounds-checked setters that store first, then signal.
 */
#include "WindowPlaces.h"

namespace settings
{

void WindowPlaces::setPlace(Window w, Place p)
{
    if (w < 0 || w >= WindowCount)
        return;
    const bool wasPlaced = placed[w];
    placed[w] = true;
    // A first place is signalled even if it equals the initial 0/0, since isPlaced() has just
    // turned true.
    if (wasPlaced && places[w] == p)
        return;
    places[w] = p;
    emit placeChanged(w);
}

void WindowPlaces::setOpenFlag(Window w, int flag)
{
    if (w <= Main || w >= WindowCount || flags[w] == flag)
        return;
    flags[w] = flag;
    emit openFlagChanged(w);
}

} // namespace settings
