/*
 * Writes the frames passed to consume into a float WAV that is opened before NullOutput::open runs
 * and closed after stop.
 */
#include "WavOutput.h"

#include <sndfile.h>

namespace engine
{

WavOutput::~WavOutput()
{
    // The output thread writes through file_, so it is stopped before the close.
    stop();
    if (file_)
        sf_close(file_);
}

bool WavOutput::open(int sampleRate, int channels, FrameSource *source, std::string *error)
{
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    file_ = sf_open(path_.c_str(), SFM_WRITE, &info);
    if (!file_) {
        *error = "The output file cannot be written: " + path_;
        return false;
    }
    sf_command(file_, SFC_SET_UPDATE_HEADER_AUTO, nullptr, SF_TRUE);
    // Comes last because consume uses file_ without checking it.
    return NullOutput::open(sampleRate, channels, source, error);
}

void WavOutput::consume(const float *frames, long count)
{
    sf_writef_float(file_, frames, count);
}

} // namespace engine
