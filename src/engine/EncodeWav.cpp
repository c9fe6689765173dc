/*
 * Pulls float frames from a Decoder until it reports the end and has libsndfile write them as
 * 16-bit WAV to the caller's descriptor. Success is reported only after the file has been closed
 * without error, since closing completes the header.
 */
#include "EncodeWav.h"
#include "EngineInternal.h"

#include <cerrno>

#include <sndfile.h>

#include <memory>
#include <vector>

namespace engine
{

namespace
{

constexpr long kChunkFrames = 8192;

struct SndfileCloser {
    void operator()(SNDFILE *f) const { sf_close(f); }
};

} // namespace

bool EncodeWav::run(Decoder *decoder, int fd, ConvertersProgress *progress, std::string *error)
{
    const StreamInfo &stream = decoder->info();
    SF_INFO info{};
    info.samplerate = stream.sampleRate;
    info.channels = stream.channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    // The descriptor stays the caller's: the temporary file closes it.
    std::unique_ptr<SNDFILE, SndfileCloser> out(sf_open_fd(fd, SFM_WRITE, &info, SF_FALSE));
    if (!out) {
        *error = std::string("Cannot write the WAV file: ") + sf_strerror(nullptr) + ".";
        return false;
    }
    // Decoded peaks above full scale are clipped, not wrapped around.
    sf_command(out.get(), SFC_SET_CLIPPING, nullptr, SF_TRUE);
    std::vector<float> frames(static_cast<size_t>(kChunkFrames) * stream.channels);
    long long done = 0;
    for (;;) {
        // A stop returns false with *error untouched.
        if (progress->stopped())
            return false;
        const long got = decoder->read(frames.data(), kChunkFrames);
        if (got < 0) {
            *error = "The file cannot be decoded to its end.";
            return false;
        }
        if (got == 0)
            break;
        // Cleared so that a failure inside libsndfile without a failing system call does not
        // report an older errno.
        errno = 0;
        if (sf_writef_float(out.get(), frames.data(), got) != got) {
            *error = systemFailure("Cannot write the WAV file", errno, kOnFile);
            return false;
        }
        done += got;
        // The total may be an estimate, so done can end above or below it.
        progress->set(done, stream.totalFrames);
    }
    // sf_close writes the final sizes into the header.
    errno = 0;
    // release() gives up ownership first, so the deleter does not close the handle a second time
    // and the result can be checked.
    if (sf_close(out.release()) != 0) {
        *error = systemFailure("Cannot finish the WAV file", errno, kOnFile);
        return false;
    }
    return true;
}

} // namespace engine
