/*
 * Funnels the three numeric loudness setters through one range-checked store, so a refused or
 * unchanged value emits nothing.
 */
#include "Loudness.h"

namespace settings
{

bool Loudness::set(int &field, int value, int min, int max)
{
    if (value < min || value > max)
        return false;
    // Setting the value already held still returns true; false means only out of range.
    if (field != value) {
        field = value;
        emit changed();
    }
    return true;
}

bool Loudness::setMode(int mode)
{
    return set(mode_, mode, Off, Auto);
}

bool Loudness::setPreampTenths(int tenths)
{
    return set(preamp_, tenths, MinTenths, MaxTenths);
}

bool Loudness::setUntaggedTenths(int tenths)
{
    return set(untagged_, tenths, MinTenths, MaxTenths);
}

void Loudness::setPreventClipping(bool on)
{
    if (noClip_ == on)
        return;
    noClip_ = on;
    emit changed();
}

} // namespace settings
