// The engine's playback chain against a bare libmpg123 float decode loop on the
// same file, and the CPU a minute of real-time playback costs. Prints
// "name: value" lines; ratios above 1 mean the engine is faster.
#include <mpg123.h>
#include <sys/resource.h>

#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "MusicFile.h"
#include "ToneFiles.h"
#include "engine/vbmp3.h"

namespace
{

using Clock = std::chrono::steady_clock;

double seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double bareDecodeSeconds(const std::string &file)
{
    const Clock::time_point start = Clock::now();
    mpg123_handle *mh = mpg123_new(nullptr, nullptr);
    mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS, 0);
    mpg123_format_none(mh);
    mpg123_format(mh, 44100, MPG123_STEREO, MPG123_ENC_FLOAT_32);
    mpg123_open(mh, file.c_str());
    std::vector<unsigned char> buf(1024 * 2 * sizeof(float));
    size_t done = 0;
    long frames = 0;
    while (true) {
        const int r = mpg123_read(mh, buf.data(), buf.size(), &done);
        frames += static_cast<long>(done / 8);
        if (r != MPG123_OK && r != MPG123_NEW_FORMAT)
            break;
    }
    mpg123_close(mh);
    mpg123_delete(mh);
    if (frames == 0)
        std::fprintf(stderr, "bench_engine: the bare loop decoded nothing\n");
    return seconds(Clock::now() - start);
}

// Opens, plays to the end on the unpaced output and returns the wall time;
// the display is fed as the player would, 25 times a second.
double chainSeconds(const std::string &file)
{
    const Clock::time_point start = Clock::now();
    TrackInfo info{};
    if (!(vbmp3_open(file.c_str(), &info) & 0xFFFF))
        return -1;
    vbmp3_play();
    int wave[2][256], spectrum[2][256];
    Clock::time_point nextFrame = Clock::now();
    int position = 0;
    while (vbmp3_getState(&position) != 0) {
        if (Clock::now() >= nextFrame) {
            vbmp3_getWave(wave[0], wave[1]);
            vbmp3_getSpectrum(spectrum[0], spectrum[1]);
            nextFrame += std::chrono::milliseconds(40);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    const double s = seconds(Clock::now() - start);
    vbmp3_close();
    return s;
}

template <typename F> double best(int runs, F f)
{
    double b = 1e9;
    for (int i = 0; i < runs; ++i)
        b = std::min(b, f());
    return b;
}

void setNeutral()
{
    const int flat[10] = {};
    vbmp3_setEqualizer(flat);
    vbmp3_setSoftVolume(100, 100);
    vbmp3_reload();
    vbmp3_setPitch(100);
}

void setBusy()
{
    const int bands[10] = {60, 40, 20, -20, -40, 30, 50, 70, 90, 110};
    vbmp3_setEqualizer(bands);
    vbmp3_reload();
    vbmp3_setPitch(120);
}

// CPU seconds the whole process spends per minute of playback on the paced
// null output, measured over a shorter stretch and scaled.
double cpuPerMinute(const std::string &file, double playSeconds)
{
    vbmp3_setOutput("null");
    TrackInfo info{};
    vbmp3_open(file.c_str(), &info);
    const double before = cpuSeconds();
    vbmp3_play();
    std::this_thread::sleep_for(std::chrono::duration<double>(playSeconds));
    const double used = cpuSeconds() - before;
    vbmp3_stop();
    vbmp3_close();
    vbmp3_setOutput("null-fast");
    return used * 60.0 / playSeconds;
}

// A six-hour VBR MP3 made as a long recording often is: one real encoder's
// output (a minute of VBR) written end to end 360 times. The time vbmp3_open
// takes on the calling thread, which in the program is the window's, and
// the file's length as the open reports it. -1 when the file cannot be made.
double longVbrOpenSeconds(const std::string &mp3, int *reportedSeconds)
{
    const std::vector<float> minute = enginetest::toneSamples(440.0, 60.0, 44100, 2, 0.3);
    const std::string once = enginetest::encodeMp3(minute, 44100, 2, {0, true, false, -1});
    if (once.empty())
        return -1;
    {
        FILE *f = std::fopen(mp3.c_str(), "wb");
        if (!f)
            return -1;
        bool ok = true;
        for (int i = 0; i < 360 && ok; ++i)
            ok = std::fwrite(once.data(), 1, once.size(), f) == once.size();
        ok = std::fclose(f) == 0 && ok;
        if (!ok)
            return -1;
    }
    double best = 1e9;
    for (int i = 0; i < 3; ++i) {
        TrackInfo info{};
        const Clock::time_point start = Clock::now();
        const int r = vbmp3_open(mp3.c_str(), &info);
        best = std::min(best, seconds(Clock::now() - start));
        *reportedSeconds = (r & 0xFFFF) ? info.TotalSeconds : -1;
        vbmp3_close();
    }
    std::remove(mp3.c_str());
    return best;
}

} // namespace

int main()
{
    QTemporaryDir dir;
    const std::string mp3 = QDir(dir.path()).filePath("music.mp3").toStdString();
    if (!bench::writeMusicMp3(mp3, 60.0)) {
        std::fprintf(stderr, "bench_engine: cannot make the test file\n");
        return 1;
    }
    mpg123_init();
    vbmp3_init();
    vbmp3_setOutput("null-fast");

    const int runs = 5;
    setNeutral();
    // Taken in turns, so that a busy neighbour hurts both sides alike.
    double bare = 1e9, neutral = 1e9;
    for (int i = 0; i < runs; ++i) {
        bare = std::min(bare, bareDecodeSeconds(mp3));
        neutral = std::min(neutral, chainSeconds(mp3));
    }
    setBusy();
    const double busy = best(runs, [&] { return chainSeconds(mp3); });
    setNeutral();

    std::printf("engine_decode_realtime_x: %.0f\n", 60.0 / bare);
    std::printf("engine_chain_neutral_vs_bare_decode: %.2f\n", bare / neutral);
    std::printf("engine_chain_eq_pitch120_vs_bare_decode: %.2f\n", bare / busy);

    std::printf("engine_cpu_seconds_per_minute_null: %.3f\n", cpuPerMinute(mp3, 15.0));
    setBusy();
    std::printf("engine_cpu_seconds_per_minute_null_eq_pitch120: %.3f\n", cpuPerMinute(mp3, 15.0));
    setNeutral();

    int reported = 0;
    const double open =
        longVbrOpenSeconds(QDir(dir.path()).filePath("six-hours.mp3").toStdString(), &reported);
    std::printf("engine_open_6h_vbr_ui_thread_seconds: %.3f (length reported %d s of 21600)\n", open,
                reported);
    vbmp3_free();
    return 0;
}
