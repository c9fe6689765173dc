#pragma once
// The device path as a desktop has it, in a test: a private PulseAudio sound
// server with a null sink (its own runtime folder, never the user's server),
// reached by PortAudio through ALSA's pulse plugin (an ALSA configuration whose
// default PCM is pulse), and recorded through the sink's monitor with parec.
//
//     TEST(DevicePath, Something)
//     {
//         if (enginetest::rerunOnPrivateSoundServer())
//             return;
//         enginetest::SoundServer server;
//         ASSERT_TRUE(server.start()) << server.why();
//         ... the engine with the "default" output, server.startRecording() ...
//     }
//
// rerunOnPrivateSoundServer runs the test again in a child process whose
// environment names the private folder and configuration (ALSA and PortAudio
// read them once per process) and makes the child's result the test's. Where
// pulseaudio, parec or the ALSA plugin is missing the test is skipped and says
// why, except where LIRANDEL_REQUIRE_FIXTURES=1 (CI) makes that a failure.
#include <QByteArray>
#include <QProcess>
#include <QString>
#include <vector>

namespace enginetest
{

// True in the parent (the caller returns); false in the child, which runs
// the test's body.
bool rerunOnPrivateSoundServer();

class SoundServer
{
  public:
    SoundServer();
    ~SoundServer();
    // Starts the server and waits until it answers; false with why() set.
    bool start();
    // Ends the server at once, as a crash would (SIGKILL).
    void kill();
    QString why() const { return reason; }

    // Records the sink's monitor (44.1 kHz, stereo, 16 bit) from the moment
    // startRecording returns until stopRecording; the left channel as floats.
    bool startRecording();
    // Waits until the recording holds sound and then quietSeconds of silence
    // after it (the end of what was played has passed the device's latency);
    // false when that does not come.
    bool waitForQuietAfterSound(double quietSeconds = 0.2);
    std::vector<float> stopRecording();

  private:
    std::vector<float> recorded() const;
    QProcess server;
    QProcess recorder;
    QString recordingPath;
    QString reason;
};

// What a recording holds: where the sound begins and ends (frames), and the
// longest stretch of silence between (frames).
struct Heard {
    long begin = -1;
    long end = -1;
    long longestHole = 0;
};
Heard heardIn(const std::vector<float> &left, float level = 0.02f);

} // namespace enginetest
