#include "PcmDecoder.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>

#include "StereoMix.h"
#include "StreamFormat.h"

namespace engine
{

namespace
{
constexpr long kWideChunkFrames = 1024;

int bitsOf(int format)
{
    switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
        return 8;
    case SF_FORMAT_PCM_16:
        return 16;
    case SF_FORMAT_PCM_24:
        return 24;
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_FLOAT:
        return 32;
    case SF_FORMAT_DOUBLE:
        return 64;
    // Zero tells open to work the bit rate out from the file's size instead of a sample width.
    default:
        return 0;
    }
}
} // namespace

std::unique_ptr<PcmDecoder> PcmDecoder::open(const std::string &path, std::string *error)
{
    // The view's reasons name the file as the other open errors do.
    const auto naming = [&] {
        if (!error->empty() && error->back() == '.')
            error->pop_back();
        *error += ": " + path;
    };
    std::optional<SoundFile> file = SoundFile::open(path, error);
    if (!file)
        return nullptr;
    std::shared_ptr<SoundView> view = SoundView::make(std::move(*file), error);
    if (!view) {
        naming();
        return nullptr;
    }
    const int64_t fileSize = view->fileSize();
    std::unique_ptr<PcmDecoder> d(new PcmDecoder(std::move(view)));
    SF_INFO sf{};
    if (!d->openFile(&sf, error)) {
        naming();
        return nullptr;
    }
    if (sf.frames <= 0) {
        *error = "The sound file holds no sound: " + path;
        return nullptr;
    }
    if (const std::string refusal = StreamFormat::refusal(sf.samplerate, sf.channels); !refusal.empty()) {
        *error = refusal;
        return nullptr;
    }
    d->seekable_ = sf.seekable != 0;
    d->fileChannels_ = sf.channels;
    d->info_.channels = std::min(sf.channels, 2);
    d->info_.sampleRate = sf.samplerate;
    d->info_.totalFrames = sf.frames;
    if (sf.channels > 2) {
        std::vector<int> positions(static_cast<size_t>(sf.channels));
        if (sf_command(d->file_, SFC_GET_CHANNEL_MAP_INFO, positions.data(),
                       static_cast<int>(sizeof(int) * positions.size())) != SF_TRUE)
            positions.clear();
        d->mix_ = StereoMix::weights(sf.channels, positions);
    }
    // A lossless FLAC stream reports the bits of its samples, not the bits it
    // takes: its rate is the file's average, as for the compressed forms.
    const int bits = (sf.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_FLAC ? 0 : bitsOf(sf.format);
    const double seconds = static_cast<double>(sf.frames) / sf.samplerate;
    d->info_.bitRateKbps =
        bits > 0 ? static_cast<int>(static_cast<int64_t>(sf.samplerate) * sf.channels * bits / 1000)
                 : static_cast<int>(fileSize * 8 / seconds / 1000.0 + 0.5);
    if (sf.channels > 2 || !d->seekable_)
        d->wide_.resize(static_cast<size_t>(kWideChunkFrames) * sf.channels);
    return d;
}

bool PcmDecoder::openFile(SF_INFO *sf, std::string *error)
{
    if (file_)
        sf_close(file_);
    file_ = view_->open(sf, error);
    position_ = 0;
    return file_ != nullptr;
}

PcmDecoder::~PcmDecoder()
{
    // Closed in the destructor's body, while source_, which the callbacks reach by pointer, still
    // exists.
    if (file_)
        sf_close(file_);
}

long PcmDecoder::read(float *interleaved, long maxFrames)
{
    if (!file_)
        return -1;
    const long got = readFrames(interleaved, maxFrames);
    if (got > 0) {
        position_ += got;
        bound(interleaved, got * (fileChannels_ <= 2 ? fileChannels_ : 2));
    }
    return got;
}

void PcmDecoder::bound(float *samples, long count)
{
    // A float WAV may hold anything: NaN and infinities become silence, and
    // samples are held within 24 dB over full scale, so no stage after (the
    // equalizer's +12 dB, the time stretch's sums) can overflow into infinity
    // and leave its filters holding NaN for good. Real over-full-scale
    // material stays as it is; the output clips it as it clips any sound.
    for (long i = 0; i < count; ++i) {
        const float v = samples[i];
        samples[i] = std::isfinite(v) ? std::clamp(v, -kMaxSample, kMaxSample) : 0.0f;
    }
}

long PcmDecoder::readFrames(float *interleaved, long maxFrames)
{
    if (fileChannels_ <= 2) {
        const sf_count_t got = sf_readf_float(file_, interleaved, maxFrames);
        return got < 0 ? -1 : static_cast<long>(got);
    }
    long done = 0;
    // Works in chunks that fit wide_. An end or error stops the loop, and the frames mixed so far
    // are returned.
    while (done < maxFrames) {
        const sf_count_t want = std::min<long>(kWideChunkFrames, maxFrames - done);
        const sf_count_t got = sf_readf_float(file_, wide_.data(), want);
        if (got <= 0)
            break;
        for (sf_count_t i = 0; i < got; ++i) {
            const float *in = &wide_[static_cast<size_t>(i) * fileChannels_];
            float left = 0.0f, right = 0.0f;
            for (int c = 0; c < fileChannels_; ++c) {
                left += in[c] * mix_[static_cast<size_t>(c)][0];
                right += in[c] * mix_[static_cast<size_t>(c)][1];
            }
            interleaved[(done + i) * 2] = left;
            interleaved[(done + i) * 2 + 1] = right;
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
        std::string ignored;
        if (!openFile(&sf, &ignored))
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
