// Fuzzes opening a file with the engine and rendering its start at odd
// settings (pitch, speed, a steep equalizer chosen by the input): damaged input
// must be refused or played as far as it is valid, never crash, hang or
// allocate without bound, and what is rendered is always finite sound.
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "Decoder.h"
#include "Equalizer.h"
#include "FuzzCheck.h"
#include "FuzzInput.h"
#include "NullOutput.h"
#include "ResampledDecoder.h"
#include "TimeStretch.h"
#include "vbmp3.h"

namespace
{

// The settings of one run, from the input's own bytes so a crash replays.
struct Settings {
    int pitch = 100;
    int speed = 1;
    std::array<int, engine::Equalizer::kBands> bands{};
};

Settings settingsFor(const uint8_t *data, size_t size)
{
    static constexpr int pitches[] = {60, 61, 99, 100, 137, 199, 200};
    unsigned h = 2166136261u;
    for (size_t i = 0; i < std::min<size_t>(size, 64); ++i)
        h = (h ^ data[i]) * 16777619u;
    Settings s;
    s.pitch = pitches[h % std::size(pitches)];
    s.speed = 1 + int(h >> 8) % 3;
    for (size_t k = 0; k < s.bands.size(); ++k)
        s.bands[k] = (h >> (k + 12)) & 1 ? 128 : -128 + int(k) * 29;
    return s;
}

// Decode, time-stretch and equalize the first second the way the render
// thread does, checking every sample that comes out.
void renderChain(const std::string &path, const Settings &s)
{
    std::string error;
    auto decoder = engine::openDecoder(path, &error);
    if (!decoder)
        return;
    // As the player opens it: at a rate the time stretch takes.
    const engine::NullOutput output(false);
    const int rate =
        engine::ResampledDecoder::playRate(decoder->info().sampleRate, decoder->info().channels, output);
    decoder = engine::ResampledDecoder::wrap(std::move(decoder), rate, &error);
    if (!decoder)
        return;
    const engine::StreamInfo &stream = decoder->info();
    // A decoder that opened describes a playable stream.
    FUZZ_CHECK(stream.channels >= 1 && stream.channels <= 2 && stream.sampleRate > 0);
    engine::TimeStretch stretch;
    stretch.configure(stream.sampleRate, stream.channels);
    stretch.setParams(s.pitch, s.speed);
    engine::Equalizer eq;
    eq.configure(stream.sampleRate, stream.channels);
    eq.setBands(s.bands);
    const size_t block = 4096;
    std::vector<float> in(block * size_t(stream.channels)), out(in.size());
    long budget = stream.sampleRate; // one second
    auto drain = [&] {
        long got;
        while ((got = stretch.receive(out.data(), long(block))) > 0) {
            FUZZ_CHECK(got <= long(block));
            eq.process(out.data(), got);
            for (long i = 0; i < got * stream.channels; ++i)
                FUZZ_CHECK(std::isfinite(out[size_t(i)]));
        }
    };
    while (budget > 0) {
        const long got = decoder->read(in.data(), long(block));
        if (got <= 0)
            break;
        FUZZ_CHECK(got <= long(block));
        stretch.put(in.data(), got);
        drain();
        budget -= got;
    }
    stretch.finish();
    drain();
    if (decoder->seek(stream.totalFrames / 2))
        decoder->read(in.data(), long(block));
}

// The same settings through the engine's own calls, and a few milliseconds of
// its real render thread with a seek.
void renderEngine(const std::string &path, const Settings &s)
{
    TrackInfo info{};
    if (!(vbmp3_open(path.c_str(), &info) & 0xFFFF))
        return;
    vbmp3_setEqualizer(s.bands.data());
    vbmp3_setPitch(s.pitch);
    vbmp3_setStepPitch(s.speed, s.speed == 1 ? 10 : 5);
    vbmp3_reload();
    vbmp3_play();
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(15);
    int position = 0;
    while (std::chrono::steady_clock::now() < until && vbmp3_getState(&position) != 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    vbmp3_seek(1);
    int wave[2][256];
    vbmp3_getWave(wave[0], wave[1]);
    vbmp3_getSpectrum(wave[0], wave[1]);
    vbmp3_stop();
    vbmp3_close();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    setenv("VBMP3_OUTPUT", "null-fast", 1);
    vbmp3_init();
    vbmp3_setOutput("null-fast");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string path = fuzzinput::writeInput(data, size, ".mp3");
    const Settings s = settingsFor(data, size);
    renderChain(path, s);
    renderEngine(path, s);
    return 0;
}
