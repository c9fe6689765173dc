// WAV -> MP3 through the engine's encode conversion against a bare libmp3lame
// loop at the same quality (VBR 2), both reading and writing files. Prints the
// engine's throughput as a ratio of the bare loop's; then the same encode while
// the engine plays another file in real time (null output): its time against
// the encode alone, the playback's advance as a share of real time and its
// longest stall.
//
// The engine is loaded from the program's folder the way the player loads it,
// and LAME and libsndfile by their library names, so this benchmark needs no
// link-time dependency of its own.
#include <lame/lame.h>
#include <sndfile.h>
#include <unistd.h>

#include <QFileInfo>
#include <QLibrary>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/vbmp3.h"

namespace
{

using Clock = std::chrono::steady_clock;

constexpr int kRate = 44100;
constexpr int kSeconds = 30;
constexpr int kChunk = 8192;

QLibrary engineLib, lameLib, sndLib;

template <typename F> F *resolve(QLibrary &lib, const char *name)
{
    auto *f = reinterpret_cast<F *>(lib.resolve(name));
    if (!f) {
        std::fprintf(stderr, "bench_encode: %s not found in %s\n", name, qPrintable(lib.fileName()));
        std::exit(1);
    }
    return f;
}
#define FN(lib, name) static auto *const name##_ = resolve<decltype(name)>(lib, #name)

bool load()
{
    char exe[4096] = {};
    if (readlink("/proc/self/exe", exe, sizeof exe - 1) <= 0)
        return false;
    engineLib.setFileName(QFileInfo(QString::fromLocal8Bit(exe)).absolutePath() + "/libvbmp3.so");
    lameLib.setFileNameAndVersion("mp3lame", 0);
    sndLib.setFileNameAndVersion("sndfile", 1);
    for (QLibrary *lib : {&engineLib, &lameLib, &sndLib}) {
        if (!lib->load()) {
            std::fprintf(stderr, "bench_encode: %s\n", qPrintable(lib->errorString()));
            return false;
        }
    }
    return true;
}

// Something like music for the encoder: a few tones with vibrato and some noise.
bool writeSource(const std::string &path)
{
    FN(sndLib, sf_open);
    FN(sndLib, sf_writef_float);
    FN(sndLib, sf_close);
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE *f = sf_open_(path.c_str(), SFM_WRITE, &info);
    if (!f)
        return false;
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> noise(-0.05f, 0.05f);
    std::vector<float> frames(2 * kRate);
    for (int s = 0; s < kSeconds; ++s) {
        for (int i = 0; i < kRate; ++i) {
            const double t = s + static_cast<double>(i) / kRate;
            const double v = 0.25 * std::sin(2 * M_PI * (220 + 3 * std::sin(5 * t)) * t) +
                             0.15 * std::sin(2 * M_PI * 660 * t) + 0.1 * std::sin(2 * M_PI * 3100 * t);
            frames[2 * i] = static_cast<float>(v) + noise(rng);
            frames[2 * i + 1] = static_cast<float>(0.8 * v) + noise(rng);
        }
        sf_writef_float_(f, frames.data(), kRate);
    }
    return sf_close_(f) == 0;
}

// The baseline: libsndfile in, libmp3lame, a file out, in the same chunks.
double bareLame(const std::string &source, const std::string &target)
{
    FN(sndLib, sf_open);
    FN(sndLib, sf_readf_float);
    FN(sndLib, sf_close);
    FN(lameLib, lame_init);
    FN(lameLib, lame_set_num_channels);
    FN(lameLib, lame_set_in_samplerate);
    FN(lameLib, lame_set_num_samples);
    FN(lameLib, lame_set_mode);
    FN(lameLib, lame_set_bWriteVbrTag);
    FN(lameLib, lame_set_VBR);
    FN(lameLib, lame_set_VBR_quality);
    FN(lameLib, lame_init_params);
    FN(lameLib, lame_encode_buffer_interleaved_ieee_float);
    FN(lameLib, lame_encode_flush);
    FN(lameLib, lame_get_lametag_frame);
    FN(lameLib, lame_close);

    const auto start = Clock::now();
    SF_INFO info{};
    SNDFILE *in = sf_open_(source.c_str(), SFM_READ, &info);
    lame_global_flags *lame = lame_init_();
    lame_set_num_channels_(lame, 2);
    lame_set_in_samplerate_(lame, info.samplerate);
    lame_set_num_samples_(lame, static_cast<unsigned long>(info.frames));
    lame_set_mode_(lame, JOINT_STEREO);
    lame_set_bWriteVbrTag_(lame, 1);
    lame_set_VBR_(lame, vbr_default);
    lame_set_VBR_quality_(lame, 2);
    lame_init_params_(lame);
    std::FILE *out = std::fopen(target.c_str(), "wb");
    std::vector<float> pcm(2 * kChunk);
    std::vector<unsigned char> mp3(static_cast<size_t>(1.25 * kChunk + 7200));
    sf_count_t got;
    while ((got = sf_readf_float_(in, pcm.data(), kChunk)) > 0) {
        const int n = lame_encode_buffer_interleaved_ieee_float_(lame, pcm.data(), static_cast<int>(got),
                                                                 mp3.data(), static_cast<int>(mp3.size()));
        std::fwrite(mp3.data(), 1, static_cast<size_t>(n), out);
    }
    const int n = lame_encode_flush_(lame, mp3.data(), static_cast<int>(mp3.size()));
    std::fwrite(mp3.data(), 1, static_cast<size_t>(n), out);
    const size_t tag = lame_get_lametag_frame_(lame, mp3.data(), mp3.size());
    std::fseek(out, 0, SEEK_SET);
    std::fwrite(mp3.data(), 1, tag, out);
    std::fflush(out);
    fsync(fileno(out));
    std::fclose(out);
    lame_close_(lame);
    sf_close_(in);
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The engine: encodeOpen + encodeStart, waiting for its worker to finish.
double engineEncode(const std::string &source, const std::string &target)
{
    FN(engineLib, vbmp3_encodeOpen);
    FN(engineLib, vbmp3_encodeStart);
    FN(engineLib, vbmp3_getConvertState);
    const auto start = Clock::now();
    int settings[4] = {0, 0, 0, 0};
    if (!(vbmp3_encodeOpen_(source.c_str(), settings) & 0xFFFF) ||
        !(vbmp3_encodeStart_(target.c_str()) & 0xFFFF)) {
        std::fprintf(stderr, "bench_encode: the engine refused the encode\n");
        std::exit(1);
    }
    int percent = 0;
    int state;
    while ((state = vbmp3_getConvertState_(&percent)) == 1)
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    if (state != 2) {
        std::fprintf(stderr, "bench_encode: the engine's encode failed\n");
        std::exit(1);
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Plays `track` in real time on the null output while `encode` runs; the
// playback's advance over the encode's time as a share of real time (1.0: no
// gap), and its longest stall in milliseconds.
struct Heard {
    double advance = 0;
    double longestStallMs = 0;
    double encodeSeconds = 0;
};
Heard encodeWhilePlaying(const std::string &track, const std::string &source, const std::string &target)
{
    FN(engineLib, vbmp3_init);
    FN(engineLib, vbmp3_setOutput);
    FN(engineLib, vbmp3_open);
    FN(engineLib, vbmp3_play);
    FN(engineLib, vbmp3_stop);
    FN(engineLib, vbmp3_close);
    FN(engineLib, vbmp3_getPlaySamples);
    FN(engineLib, vbmp3_encodeOpen);
    FN(engineLib, vbmp3_encodeStart);
    FN(engineLib, vbmp3_getConvertState);
    vbmp3_init_();
    vbmp3_setOutput_("null");
    TrackInfo info{};
    if (!(vbmp3_open_(track.c_str(), &info) & 0xFFFF) || !(vbmp3_play_() & 0xFFFF)) {
        std::fprintf(stderr, "bench_encode: the engine cannot play %s\n", track.c_str());
        std::exit(1);
    }
    // Past the output's start, so the measure sees steady playback.
    while (vbmp3_getPlaySamples_() == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    Heard h;
    int settings[4] = {0, 0, 0, 0};
    const auto start = Clock::now();
    const int firstFrame = vbmp3_getPlaySamples_();
    if (!(vbmp3_encodeOpen_(source.c_str(), settings) & 0xFFFF) ||
        !(vbmp3_encodeStart_(target.c_str()) & 0xFFFF)) {
        std::fprintf(stderr, "bench_encode: the engine refused the encode\n");
        std::exit(1);
    }
    int percent = 0, lastFrame = firstFrame;
    auto lastMove = start;
    while (vbmp3_getConvertState_(&percent) == 1) {
        std::this_thread::sleep_for(std::chrono::microseconds(500));
        const int frame = vbmp3_getPlaySamples_();
        const auto now = Clock::now();
        if (frame != lastFrame) {
            h.longestStallMs =
                std::max(h.longestStallMs, std::chrono::duration<double, std::milli>(now - lastMove).count());
            lastFrame = frame;
            lastMove = now;
        }
    }
    h.encodeSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    h.advance = (lastFrame - firstFrame) /
                (info.SamplingRate * std::chrono::duration<double>(lastMove - start).count());
    vbmp3_stop_();
    vbmp3_close_();
    return h;
}

} // namespace

int main()
{
    if (!load())
        return 1;
    char dirTemplate[] = "/tmp/bench_encode-XXXXXX";
    const char *dir = mkdtemp(dirTemplate);
    if (!dir)
        return 1;
    const std::string source = std::string(dir) + "/source.wav";
    const std::string bare = std::string(dir) + "/bare.mp3";
    const std::string engine = std::string(dir) + "/engine.mp3";
    if (!writeSource(source))
        return 1;
    // The same encode also while another file plays in real time: the encode
    // keeps its pace and the playback advances without a gap. The three
    // alternate, best of three each, so all see the same machine.
    const std::string track = std::string(dir) + "/track.wav";
    if (!writeSource(track))
        return 1;
    double bestBare = 1e9, bestEngine = 1e9, bestWhilePlaying = 1e9;
    Heard worst;
    for (int round = 0; round < 3; ++round) {
        std::remove(bare.c_str());
        std::remove(engine.c_str());
        bestBare = std::min(bestBare, bareLame(source, bare));
        bestEngine = std::min(bestEngine, engineEncode(source, engine));
        std::remove(engine.c_str());
        const Heard h = encodeWhilePlaying(track, source, engine);
        bestWhilePlaying = std::min(bestWhilePlaying, h.encodeSeconds);
        worst.longestStallMs = std::max(worst.longestStallMs, h.longestStallMs);
        worst.advance = round == 0 ? h.advance : std::min(worst.advance, h.advance);
    }
    std::remove(bare.c_str());
    std::remove(engine.c_str());
    std::remove(source.c_str());
    std::remove(track.c_str());
    rmdir(dir);
    std::printf("encode_vs_lame: %.3f\n", bestBare / bestEngine);
    std::printf("encode_while_playing_vs_encode: %.3f\n", bestEngine / bestWhilePlaying);
    std::printf("playback_advance_while_encoding: %.3f\n", worst.advance);
    std::printf("playback_longest_stall_while_encoding_ms: %.1f\n", worst.longestStallMs);
    return 0;
}
