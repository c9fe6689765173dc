#include "PcmDecoder.h"

#include <sndfile.h>

#include <algorithm>

namespace engine
{

namespace
{
constexpr long kWideChunkFrames = 1024;
constexpr int kMaxChannels = 64;

void putLe32(unsigned char *out, int64_t value)
{
    const auto v = static_cast<uint32_t>(std::min<int64_t>(value, 0xFFFFFFFFll));
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<unsigned char>(v >> (8 * i));
}
} // namespace

std::unique_ptr<PcmDecoder> PcmDecoder::open(const std::string &path, int64_t fileSize, int64_t unsizedDataAt,
                                             std::string *error)
{
    std::unique_ptr<PcmDecoder> d(new PcmDecoder);
    d->path_ = path;
    if (unsizedDataAt >= 0) {
        Patched &p = d->patched_;
        p.file = std::fopen(path.c_str(), "rb");
        if (!p.file) {
            *error = "The file cannot be opened: " + path;
            return nullptr;
        }
        p.size = fileSize;
        p.dataSizeAt = unsizedDataAt;
        putLe32(p.riffSize, fileSize - 8);
        putLe32(p.dataSize, fileSize - (unsizedDataAt + 4));
    }
    SF_INFO sf{};
    if (!d->openFile(&sf)) {
        *error = "The file is not a sound file this player can decode: " + path;
        return nullptr;
    }
    if (sf.channels < 1 || sf.channels > kMaxChannels || sf.samplerate < 1000 || sf.samplerate > 768000 ||
        sf.frames <= 0) {
        *error = "The sound file's header is not usable: " + path;
        return nullptr;
    }
    d->seekable_ = sf.seekable != 0;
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
    if (sf.channels > 2 || !d->seekable_)
        d->wide_.resize(static_cast<size_t>(kWideChunkFrames) * sf.channels);
    return d;
}

bool PcmDecoder::openFile(SF_INFO *sf)
{
    if (file_)
        sf_close(file_);
    if (patched_.file) {
        patched_.pos = 0;
        file_ = sf_open_virtual(&virtualIo(), SFM_READ, sf, &patched_);
    } else {
        file_ = sf_open(path_.c_str(), SFM_READ, sf);
    }
    position_ = 0;
    return file_ != nullptr;
}

PcmDecoder::~PcmDecoder()
{
    if (file_)
        sf_close(file_);
    if (patched_.file)
        std::fclose(patched_.file);
}

SF_VIRTUAL_IO &PcmDecoder::virtualIo()
{
    static SF_VIRTUAL_IO io = {
        [](void *user) -> sf_count_t { return static_cast<Patched *>(user)->size; },
        [](sf_count_t offset, int whence, void *user) -> sf_count_t {
            Patched *p = static_cast<Patched *>(user);
            const int64_t target = whence == SEEK_SET   ? offset
                                   : whence == SEEK_CUR ? p->pos + offset
                                                        : p->size + offset;
            if (target < 0)
                return -1;
            p->pos = target;
            return target;
        },
        [](void *buffer, sf_count_t count, void *user) -> sf_count_t {
            Patched *p = static_cast<Patched *>(user);
            if (fseeko(p->file, p->pos, SEEK_SET) != 0)
                return 0;
            const auto got =
                static_cast<sf_count_t>(std::fread(buffer, 1, static_cast<size_t>(count), p->file));
            // Lay the corrected size fields over the bytes read.
            auto *out = static_cast<unsigned char *>(buffer);
            const auto overlay = [&](int64_t at, const unsigned char *bytes) {
                for (int i = 0; i < 4; ++i)
                    if (at + i >= p->pos && at + i < p->pos + got)
                        out[at + i - p->pos] = bytes[i];
            };
            overlay(p->riffSizeAt, p->riffSize);
            overlay(p->dataSizeAt, p->dataSize);
            p->pos += got;
            return got;
        },
        [](const void *, sf_count_t, void *) -> sf_count_t { return 0; },
        [](void *user) -> sf_count_t { return static_cast<Patched *>(user)->pos; },
    };
    return io;
}

long PcmDecoder::read(float *interleaved, long maxFrames)
{
    if (!file_)
        return -1;
    const long got = readFrames(interleaved, maxFrames);
    if (got > 0)
        position_ += got;
    return got;
}

long PcmDecoder::readFrames(float *interleaved, long maxFrames)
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
    if (!file_)
        return false;
    if (seekable_) {
        if (sf_seek(file_, frame, SEEK_SET) < 0)
            return false;
        position_ = frame;
        return true;
    }
    // libsndfile cannot seek some compressed forms (GSM 6.10 among them): the
    // place is reached by decoding up to it, from the start when it lies behind.
    if (frame < position_) {
        SF_INFO sf{};
        if (!openFile(&sf))
            return false;
    }
    while (position_ < frame) {
        const long want = static_cast<long>(std::min<int64_t>(frame - position_, kWideChunkFrames));
        const sf_count_t got = sf_readf_float(file_, wide_.data(), want);
        if (got <= 0)
            return false;
        position_ += got;
    }
    return true;
}

} // namespace engine
