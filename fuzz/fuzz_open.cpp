// Fuzzes opening a file with the engine and rendering its first second:
// damaged input must be refused or played as far as it is valid, never crash,
// hang or allocate without bound.
#include <cstdlib>
#include <string>
#include <vector>

#include "Decoder.h"
#include "FuzzInput.h"
#include "vbmp3.h"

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
    TrackInfo info{};
    if (vbmp3_open(path.c_str(), &info) & 0xFFFF)
        vbmp3_close();

    std::string error;
    auto decoder = engine::openDecoder(path, &error);
    if (!decoder)
        return 0;
    const engine::StreamInfo &stream = decoder->info();
    if (stream.channels < 1 || stream.channels > 2 || stream.sampleRate <= 0)
        std::abort(); // a decoder that opened must describe a playable stream
    std::vector<float> frames(4096 * static_cast<size_t>(stream.channels));
    long budget = stream.sampleRate; // one second
    while (budget > 0) {
        const long got = decoder->read(frames.data(), 4096);
        if (got <= 0)
            break;
        if (got > 4096)
            std::abort();
        budget -= got;
    }
    if (decoder->seek(stream.totalFrames / 2))
        decoder->read(frames.data(), 4096);
    return 0;
}
