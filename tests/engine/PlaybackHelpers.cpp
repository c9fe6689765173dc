/*
 * Puts the engine into a known state around a test and plays files through it into a WAV. The
 * settings are made through free functions and outlast a fixture, so TearDown has to reset them
 * one by one. render relies on waitForState to learn that playback has ended.
 */
#include "PlaybackHelpers.h"

#include <chrono>
#include <thread>

namespace enginetest
{

void EngineTest::SetUp()
{
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(ok(vbmp3_init()));
    vbmp3_setOutput("null-fast");
}

void EngineTest::TearDown()
{
    vbmp3_stop();
    vbmp3_close();
    const int flat[10] = {};
    setBands(flat);
    setSoftVolume(100);
    vbmp3_setPitch(100);
    vbmp3_setStepPitch(1, 10);
    vbmp3_setFadeIn(0);
    vbmp3_setFadeOut(0);
    vbmp3_setReplayGain(0, 0, 0, 1);
    vbmp3_setOrderedPlay(1);
    vbmp3_setOutput("null-fast");
}

std::string EngineTest::path(const std::string &name) const
{
    return dir.filePath(QString::fromStdString(name)).toStdString();
}

void EngineTest::setBands(const int (&bands)[10])
{
    vbmp3_setEqualizer(bands);
    vbmp3_reload();
}

void EngineTest::setSoftVolume(int value)
{
    vbmp3_setSoftVolume(value, value);
    vbmp3_reload();
}

std::string lastError()
{
    char message[256] = {};
    vbmp3_getLastError(message, sizeof message);
    return message;
}

bool waitForState(int state, int timeoutMs)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    int position = 0;
    while (vbmp3_getState(&position) != state) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// The output is chosen before the file is opened. An early failure leaves the wav: output set, for
// TearDown to undo; a track still playing after 30 s gives an empty Sound.
Sound EngineTest::render(const std::string &input, TrackInfo *info)
{
    // Static, so a second render in the same test gets a file of its own.
    static int count = 0;
    const std::string out = path("render" + std::to_string(++count) + ".wav");
    TrackInfo local{};
    if (!ok(vbmp3_setOutput(("wav:" + out).c_str())) || !ok(vbmp3_open(input.c_str(), info ? info : &local)))
        return {};
    vbmp3_play();
    const bool ended = waitForState(0, 30000);
    vbmp3_close();
    vbmp3_setOutput("null-fast");
    return ended ? readWav(out) : Sound{};
}

} // namespace enginetest
