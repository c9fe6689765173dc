// The engine's playback chain against a bare libmpg123 float decode loop on the
// same file (and for FLAC against a bare libFLAC loop), the CPU a minute of
// real-time playback costs and what resampling a minute costs. Prints
// "name: value" lines; ratios above 1 mean the engine is faster.
#include <FLAC/stream_decoder.h>
#include <fcntl.h>
#include <mpg123.h>
#include <sndfile.h>
#include <sys/resource.h>
#include <unistd.h>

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
#include "Resampler.h"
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

// The whole MP3 as interleaved float frames.
std::vector<float> decodeMp3(const std::string &file)
{
    mpg123_handle *mh = mpg123_new(nullptr, nullptr);
    mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS, 0);
    mpg123_format_none(mh);
    mpg123_format(mh, 44100, MPG123_STEREO, MPG123_ENC_FLOAT_32);
    mpg123_open(mh, file.c_str());
    std::vector<float> out, buf(1024 * 2);
    size_t done = 0;
    for (;;) {
        const int r = mpg123_read(mh, buf.data(), buf.size() * sizeof(float), &done);
        out.insert(out.end(), buf.begin(), buf.begin() + static_cast<long>(done / sizeof(float)));
        if (r != MPG123_OK && r != MPG123_NEW_FORMAT)
            break;
    }
    mpg123_close(mh);
    mpg123_delete(mh);
    return out;
}

bool writeFlac(const std::string &file, const std::vector<float> &frames)
{
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 2;
    info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    SNDFILE *f = sf_open(file.c_str(), SFM_WRITE, &info);
    if (!f)
        return false;
    sf_writef_float(f, frames.data(), static_cast<sf_count_t>(frames.size() / 2));
    return sf_close(f) == 0;
}

// libFLAC's own decode loop to interleaved float, the same work the engine's
// decoder has to do before the chain.
double bareFlacSeconds(const std::string &file)
{
    struct Sink {
        std::vector<float> frames;
        long total = 0;
    } sink;
    const Clock::time_point start = Clock::now();
    FLAC__StreamDecoder *d = FLAC__stream_decoder_new();
    const auto write = [](const FLAC__StreamDecoder *, const FLAC__Frame *frame,
                          const FLAC__int32 *const buffer[], void *user) {
        Sink *s = static_cast<Sink *>(user);
        const unsigned n = frame->header.blocksize, channels = frame->header.channels;
        const float scale = 1.0f / static_cast<float>(1u << (frame->header.bits_per_sample - 1));
        s->frames.resize(static_cast<size_t>(n) * channels);
        for (unsigned i = 0; i < n; ++i)
            for (unsigned c = 0; c < channels; ++c)
                s->frames[i * channels + c] = static_cast<float>(buffer[c][i]) * scale;
        s->total += n;
        return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
    };
    const auto error = [](const FLAC__StreamDecoder *, FLAC__StreamDecoderErrorStatus, void *) {};
    FLAC__stream_decoder_init_file(d, file.c_str(), write, nullptr, error, &sink);
    FLAC__stream_decoder_process_until_end_of_stream(d);
    FLAC__stream_decoder_finish(d);
    FLAC__stream_decoder_delete(d);
    if (sink.total == 0)
        std::fprintf(stderr, "bench_engine: the bare FLAC loop decoded nothing\n");
    return seconds(Clock::now() - start);
}

// CPU seconds libsoxr takes (at the engine's quality) to bring a minute of
// 44.1 kHz stereo to 48 kHz, in the blocks the engine feeds it.
double resampleCpuPerMinute(const std::vector<float> &frames)
{
    std::string error;
    auto r = engine::Resampler::create(44100, 48000, 2, &error);
    if (!r)
        return -1;
    std::vector<float> out(8192 * 2);
    const long total = static_cast<long>(frames.size() / 2);
    const double before = cpuSeconds();
    for (long at = 0; at < total;) {
        long taken = 0;
        r->process(frames.data() + at * 2, std::min<long>(4096, total - at), &taken, out.data(), 8192);
        at += taken;
    }
    while (r->process(nullptr, 0, nullptr, out.data(), 8192) > 0) {
    }
    return (cpuSeconds() - before) * 60.0 / (static_cast<double>(total) / 44100);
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

// CPU seconds per minute of music to play an album of songs to its end on the
// unpaced null output: gapless (each next song handed ahead, as the program
// does) or one by one (each opened when the one before has ended).
double albumCpuPerMinute(const std::vector<std::string> &songs, double albumSeconds, bool gapless)
{
    const auto waitAWhile = [] { std::this_thread::sleep_for(std::chrono::microseconds(200)); };
    vbmp3_setOutput("null-fast");
    const double before = cpuSeconds();
    TrackInfo info{};
    int position = 0;
    if (gapless) {
        vbmp3_open(songs[0].c_str(), &info);
        vbmp3_setNext(songs.size() > 1 ? songs[1].c_str() : nullptr);
        vbmp3_play();
        int handed = 1;
        while (vbmp3_getState(&position) != 0) {
            if (vbmp3_getTrackChanges() == handed && handed < static_cast<int>(songs.size())) {
                ++handed;
                vbmp3_setNext(handed < static_cast<int>(songs.size()) ? songs[handed].c_str() : nullptr);
            }
            waitAWhile();
        }
        if (vbmp3_getTrackChanges() != static_cast<int>(songs.size()) - 1)
            std::fprintf(stderr, "bench_engine: the album did not play gaplessly to its end\n");
    } else {
        for (const std::string &song : songs) {
            vbmp3_open(song.c_str(), &info);
            vbmp3_play();
            while (vbmp3_getState(&position) != 0)
                waitAWhile();
        }
    }
    vbmp3_close();
    return (cpuSeconds() - before) * 60.0 / albumSeconds;
}

// The bytes of the first MPEG-1 layer III frame of an encoder's output (its
// Xing/Info frame, where the encoder wrote one).
size_t firstFrameBytes(const std::string &mp3)
{
    static const int kbps[] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
    static const int rates[] = {44100, 48000, 32000, 0};
    const auto *b = reinterpret_cast<const unsigned char *>(mp3.data());
    const int rate = rates[(b[2] >> 2) & 3];
    return rate ? static_cast<size_t>(144000 * kbps[b[2] >> 4] / rate + ((b[2] >> 1) & 1)) : 0;
}

void putBigEndian32(std::string &s, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        s[at + i] = static_cast<char>(v >> (24 - 8 * i));
}

// How a six-hour VBR MP3 (one real encoder's minute of VBR, 360 times) holds
// its length.
enum class LongShape {
    Joined,    // written end to end as it was: each minute with its own header
    OneHeader, // one header for the whole, as an encoder writes it
    NoHeader,  // no header at all
};

// The time vbmp3_open takes on the calling thread, which in the program is
// the window's, from the page cache (warm) and with the file's pages dropped
// first (cold); the length the open reports, and how long after it the
// engine has counted the exact one (0 when the open gave it). -1 when the
// file cannot be made.
struct LongOpen {
    double warm = -1, cold = -1, countedAfter = 0;
    int reportedSeconds = -1, countedSeconds = -1;
};

LongOpen longVbrOpen(const std::string &mp3, LongShape shape)
{
    LongOpen result;
    const std::vector<float> minute = enginetest::toneSamples(440.0, 60.0, 44100, 2, 0.3);
    const std::string once = enginetest::encodeMp3(minute, 44100, 2, {0, true, false, -1});
    const size_t header = once.empty() ? 0 : firstFrameBytes(once);
    if (header == 0 || header >= once.size() || once.compare(36, 4, "Xing") != 0)
        return result;
    const std::string body = once.substr(header);
    std::string first = shape == LongShape::NoHeader ? body : once;
    const std::string &rest = shape == LongShape::Joined ? once : body;
    if (shape == LongShape::OneHeader) {
        // The Xing counts (frames, then bytes) for the whole stream.
        const auto *x = reinterpret_cast<const unsigned char *>(once.data()) + 40;
        const uint32_t frames = static_cast<uint32_t>(x[4]) << 24 | x[5] << 16 | x[6] << 8 | x[7];
        putBigEndian32(first, 44, frames * 360);
        putBigEndian32(first, 48, static_cast<uint32_t>(once.size() + 359 * body.size()));
    }
    {
        FILE *f = std::fopen(mp3.c_str(), "wb");
        if (!f)
            return result;
        bool ok = std::fwrite(first.data(), 1, first.size(), f) == first.size();
        for (int i = 1; i < 360 && ok; ++i)
            ok = std::fwrite(rest.data(), 1, rest.size(), f) == rest.size();
        ok = std::fclose(f) == 0 && ok;
        if (!ok)
            return result;
    }
    const auto openOnce = [&](bool cold) {
        if (cold) {
            const int fd = ::open(mp3.c_str(), O_RDONLY);
            if (fd >= 0) {
                posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
                ::close(fd);
            }
        }
        TrackInfo info{};
        const Clock::time_point start = Clock::now();
        const int r = vbmp3_open(mp3.c_str(), &info);
        const double took = seconds(Clock::now() - start);
        result.reportedSeconds = (r & 0xFFFF) ? info.TotalSeconds : -1;
        if (cold && (r & 0xFFFF)) {
            // The exact length, from the engine's own count where it makes one.
            int total = vbmp3_getTotalSamples();
            while (total / 44100 == info.TotalSeconds && seconds(Clock::now() - start) < 60 &&
                   shape != LongShape::OneHeader) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                total = vbmp3_getTotalSamples();
            }
            result.countedAfter = shape == LongShape::OneHeader ? 0 : seconds(Clock::now() - start);
            result.countedSeconds = total / 44100;
        }
        vbmp3_close();
        return took;
    };
    result.warm = 1e9;
    for (int i = 0; i < 3; ++i)
        result.warm = std::min(result.warm, openOnce(false));
    result.cold = openOnce(true);
    std::remove(mp3.c_str());
    return result;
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

    // FLAC: the same minute, lossless.
    const std::vector<float> music = decodeMp3(mp3);
    const std::string flac = QDir(dir.path()).filePath("music.flac").toStdString();
    if (writeFlac(flac, music)) {
        double bareFlac = 1e9, flacChain = 1e9;
        for (int i = 0; i < runs; ++i) {
            bareFlac = std::min(bareFlac, bareFlacSeconds(flac));
            flacChain = std::min(flacChain, chainSeconds(flac));
        }
        std::printf("engine_flac_decode_realtime_x: %.0f\n", 60.0 / bareFlac);
        std::printf("engine_flac_chain_neutral_vs_bare_libflac: %.2f\n", bareFlac / flacChain);
    } else {
        std::fprintf(stderr, "bench_engine: cannot make the FLAC file\n");
    }
    double resample = 1e9;
    for (int i = 0; i < runs; ++i)
        resample = std::min(resample, resampleCpuPerMinute(music));
    std::printf("engine_resample_44k1_to_48k_cpu_seconds_per_minute: %.3f\n", resample);

    // An album of eight songs of 30 s each, gapless against one by one.
    {
        std::vector<std::string> album;
        for (int i = 0; i < 8; ++i) {
            album.push_back(QDir(dir.path()).filePath(QStringLiteral("song%1.mp3").arg(i)).toStdString());
            if (!bench::writeMusicMp3(album.back(), 30.0))
                album.clear();
        }
        if (album.size() == 8) {
            double gapless = 1e9, oneByOne = 1e9;
            for (int i = 0; i < runs; ++i) {
                gapless = std::min(gapless, albumCpuPerMinute(album, 8 * 30.0, true));
                oneByOne = std::min(oneByOne, albumCpuPerMinute(album, 8 * 30.0, false));
            }
            std::printf(
                "engine_gapless_album_cpu_vs_one_by_one: %.3f (CPU seconds per minute of music: gapless "
                "%.3f, one by one %.3f)\n",
                gapless / oneByOne, gapless, oneByOne);
        } else {
            std::fprintf(stderr, "bench_engine: cannot make the album\n");
        }
    }

    std::printf("engine_cpu_seconds_per_minute_null: %.3f\n", cpuPerMinute(mp3, 15.0));
    setBusy();
    std::printf("engine_cpu_seconds_per_minute_null_eq_pitch120: %.3f\n", cpuPerMinute(mp3, 15.0));
    setNeutral();

    const struct {
        const char *name;
        LongShape shape;
    } shapes[] = {
        {"", LongShape::Joined}, {"_one_header", LongShape::OneHeader}, {"_no_header", LongShape::NoHeader}};
    for (const auto &sh : shapes) {
        const LongOpen o = longVbrOpen(QDir(dir.path()).filePath("six-hours.mp3").toStdString(), sh.shape);
        std::printf("engine_open_6h_vbr%s_ui_thread_seconds: %.4f (cold %.4f; length reported %d s of 21600",
                    sh.name, o.warm, o.cold, o.reportedSeconds);
        if (o.countedAfter > 0)
            std::printf(", counted %d s %.2f s after the open", o.countedSeconds, o.countedAfter);
        std::printf(")\n");
    }
    vbmp3_free();
    return 0;
}
