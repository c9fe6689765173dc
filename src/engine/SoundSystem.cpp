#include "SoundSystem.h"

#include <dlfcn.h>
#include <portaudio.h>

#include <atomic>
#include <mutex>

#include "SystemMixer.h"

namespace engine
{

namespace
{

std::mutex libraryMutex; // guards libraryReady
bool libraryReady = false;
std::atomic<bool> restartWanted{false};

void dropJackMessage(const char *) {}

// PortAudio looks for a JACK server at every start, and the JACK client
// library prints its absence ("jack server is not running or cannot be
// started") on stderr. A desktop without JACK is the ordinary case, so its
// messages are dropped through the library's own hooks, looked up in the
// process (PortAudio has loaded it) so that the engine needs no JACK of its own.
void silenceJackMessages()
{
    using Hook = void (*)(void (*)(const char *));
    for (const char *name : {"jack_set_error_function", "jack_set_info_function"}) {
        if (auto hook = reinterpret_cast<Hook>(dlsym(RTLD_DEFAULT, name)))
            hook(dropJackMessage);
    }
}

// libraryMutex held.
void startLibrary()
{
    // A missing device is an ordinary case (the null output takes over).
    SystemMixer::silenceAlsaMessages();
    silenceJackMessages();
    libraryReady = Pa_Initialize() == paNoError;
}

// libraryMutex held.
void stopLibrary()
{
    if (libraryReady)
        Pa_Terminate();
    libraryReady = false;
}

} // namespace

int SoundSystem::defaultOutput(std::string *error)
{
    std::lock_guard<std::mutex> lock(libraryMutex);
    if (restartWanted.exchange(false))
        stopLibrary();
    // Once as the library stands, then once more freshly started: the device
    // list is read only when the library starts.
    const bool startedBefore = libraryReady;
    for (int attempt = 0; attempt < (startedBefore ? 2 : 1); ++attempt) {
        if (attempt > 0)
            stopLibrary();
        if (!libraryReady)
            startLibrary();
        if (!libraryReady)
            continue;
        const PaDeviceIndex device = Pa_GetDefaultOutputDevice();
        if (device != paNoDevice && Pa_GetDeviceInfo(device))
            return device;
    }
    *error = libraryReady ? "There is no sound output device." : "The sound system cannot be started.";
    return -1;
}

void SoundSystem::deviceFailed()
{
    restartWanted.store(true);
}

void SoundSystem::release()
{
    std::lock_guard<std::mutex> lock(libraryMutex);
    stopLibrary();
    restartWanted.store(false);
}

} // namespace engine
