#pragma once
// The PortAudio library, started once and started again when it had no
// usable device: a sound server that starts after the player (or comes back
// after it went away) is found at the next open instead of the null output
// standing in for the rest of the run.

#include <string>

namespace engine
{

class SoundSystem
{
  public:
    // The default output device's PortAudio index, starting (or restarting)
    // the library as needed; -1 with *error set when there is none. Engine
    // control thread.
    static int defaultOutput(std::string *error);
    // A stream on the device could not be opened or stopped playing: the
    // library is started again at the next open, so that it looks for devices
    // anew. Any thread.
    static void deviceFailed();
    // Releases the library at engine shutdown. Engine control thread.
    static void release();
};

} // namespace engine
