#include "PcmDecoder.h"

#include <sndfile.h>

namespace engine
{

namespace
{
constexpr long kWideChunkFrames = 1024;
constexpr int kMaxChannels = 64;
} // namespace

std::unique_ptr<PcmDecoder> PcmDecoder::open(const std::string &path, int64_t fileSize, std::string *error)
{
    std::unique_ptr<PcmDecoder> d(new PcmDecoder);
    SF_INFO sf{};
    d->file_ = sf_open(path.c_str(), SFM_READ, &sf);
    if (!d->file_) {
        *error = "The file is not a sound file this player can decode: " + path;
        return nullptr;
    }
    if (sf.channels < 1 || sf.channels > kMaxChannels || sf.samplerate < 1000 || sf.samplerate > 768000 ||
        sf.frames <= 0) {
        *error = "The sound file's header is not usable: " + path;
        return nullptr;
    }
    d->fileChannels_ = sf.channels;
    d->info_.channels = std::min(sf.channels, 2);
    d->info_.sampleRate = sf.samplerate;
    d->info_.totalFrames = sf.frames;
    int bits = 0;
    switch (sf.format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
        bits = 8;
        break;
    case SF_FORMAT_PCM_16:
        bits = 16;
        break;
    case SF_FORMAT_PCM_24:
        bits = 24;
        break;
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_FLOAT:
        bits = 32;
        break;
    case SF_FORMAT_DOUBLE:
        bits = 64;
        break;
    default:
        break;
    }
    const double seconds = static_cast<double>(sf.frames) / sf.samplerate;
    d->info_.bitRateKbps =
        bits > 0 ? static_cast<int>(static_cast<int64_t>(sf.samplerate) * sf.channels * bits / 1000)
                 : static_cast<int>(fileSize * 8 / seconds / 1000.0 + 0.5);
    if (sf.channels > 2)
        d->wide_.resize(static_cast<size_t>(kWideChunkFrames) * sf.channels);
    return d;
}

PcmDecoder::~PcmDecoder()
{
    if (file_)
        sf_close(file_);
}

long PcmDecoder::read(float *interleaved, long maxFrames)
{
    if (fileChannels_ <= 2) {
        const sf_count_t got = sf_readf_float(file_, interleaved, maxFrames);
        return got < 0 ? -1 : static_cast<long>(got);
    }
    long done = 0;
    while (done < maxFrames) {
        const sf_count_t want = std::min<long>(kWideChunkFrames, maxFrames - done);
        const sf_count_t got = sf_readf_float(file_, wide_.data(), want);
        if (got <= 0)
            break;
        for (sf_count_t i = 0; i < got; ++i) {
            interleaved[(done + i) * 2] = wide_[static_cast<size_t>(i) * fileChannels_];
            interleaved[(done + i) * 2 + 1] = wide_[static_cast<size_t>(i) * fileChannels_ + 1];
        }
        done += static_cast<long>(got);
    }
    return done;
}

bool PcmDecoder::seek(int64_t frame)
{
    return sf_seek(file_, frame, SEEK_SET) >= 0;
}

} // namespace engine
