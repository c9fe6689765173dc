/*
 * Turns a WAV file into MP3 data on an open descriptor. Source frames come from libsndfile through
 * a SoundView as floats, are mixed to stereo when there are more than two channels, pass a
 * Resampler when MP3 has no such rate, and then reach LAME in chunks. run keeps nothing from
 * probe: it opens the source again and repeats the format check. The stream is closed in a fixed
 * order: drain the resampler, flush LAME, then write the tag over the start of the output.
 */
#include "EncodeMp3.h"
#include "EngineInternal.h"

#include <cerrno>

#include <lame/lame.h>
#include <sndfile.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "ConvertersTempFile.h"
#include "Resampler.h"
#include "SoundFile.h"
#include "SoundView.h"
#include "StereoMix.h"
#include "StreamFormat.h"

namespace engine
{

namespace
{

// Upper limit of frames per LAME call. The MP3 buffer in run is sized from it, so both the direct
// path and the resampled path must stay within it.
constexpr int kChunkFrames = 8192;

struct SndfileCloser {
    void operator()(SNDFILE *f) const { sf_close(f); }
};
struct LameCloser {
    void operator()(lame_global_flags *l) const { lame_close(l); }
};

// The rates an MP3 stream may have; a WAV at another rate is resampled to
// the nearest of them before LAME sees it.
constexpr int kMp3Rates[] = {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000};

// The strict comparison keeps the earlier, lower rate on a tie: 14000 is 2000 away from both 12000
// and 16000 and gives 12000. Rates above the table end at its last entry, so 96000 gives 48000.
int nearestMp3Rate(int rate)
{
    int best = kMp3Rates[0];
    for (const int r : kMp3Rates)
        if (std::abs(static_cast<long long>(r) - rate) < std::abs(static_cast<long long>(best) - rate))
            best = r;
    return best;
}

// The mask drops the sample encoding, so 16-bit, 24-bit and float WAV files are judged alike by
// their container.
bool isWavFormat(int format)
{
    const int major = format & SF_FORMAT_TYPEMASK;
    return major == SF_FORMAT_WAV || major == SF_FORMAT_WAVEX || major == SF_FORMAT_RF64 ||
           major == SF_FORMAT_W64;
}

} // namespace

std::optional<EncodeMp3::Source> EncodeMp3::probe(const std::string &path, std::string *error)
{
    // libsndfile reads the engine's clean view of the file, never the file.
    std::optional<SoundFile> sound = SoundFile::open(path, error);
    if (!sound)
        return std::nullopt;
    const std::shared_ptr<SoundView> view = SoundView::make(std::move(*sound), error);
    if (!view) {
        *error = "The file " + path + " is not a WAV file that can be encoded.";
        return std::nullopt;
    }
    SF_INFO info{};
    // Declared after the view, so it is destroyed first and sf_close runs while the view still
    // exists. run keeps the same order.
    std::unique_ptr<SNDFILE, SndfileCloser> file(view->open(&info, error));
    if (!file) {
        *error = "The file " + path + " cannot be read as a sound file.";
        return std::nullopt;
    }
    if (!isWavFormat(info.format)) {
        *error = "The file " + path + " is not a WAV file that can be encoded.";
        return std::nullopt;
    }
    // An empty string means the format is accepted; otherwise the text itself becomes the error.
    if (const std::string refusal = StreamFormat::refusal(info.samplerate, info.channels); !refusal.empty()) {
        *error = refusal;
        return std::nullopt;
    }
    return Source{info.samplerate, info.channels, info.frames};
}

// A value out of range is ignored, not clamped: a bit rate of 400 leaves 0, hence VBR, and a
// quality of 12 leaves 2. When both are valid both are stored, and run lets the bit rate win.
EncodeSettings EncodeMp3::settingsFrom(const int *settings)
{
    EncodeSettings s;
    if (!settings)
        return s;
    if (settings[2] >= 8 && settings[2] <= 320)
        s.bitRateKbps = settings[2];
    if (settings[3] >= 1 && settings[3] <= 9)
        s.vbrQuality = settings[3];
    return s;
}

// The channel count is capped as run caps it, so a 6-channel source reports 2. The rate is the
// source's, before any resampling: a 96000 Hz file reports 96000.
void EncodeMp3::report(const Source &source, const EncodeSettings &settings, int *out)
{
    if (!out)
        return;
    out[0] = source.sampleRate;
    out[1] = std::min(source.channels, 2);
    out[2] = settings.bitRateKbps;
    out[3] = settings.vbrQuality;
}

// A stop request returns false without setting *error, so the caller has to tell it from a failure
// through progress. The descriptor is left open on every path, and after a failure it may hold
// part of a stream. Output must begin at offset 0, because the tag is written there at the end.
bool EncodeMp3::run(const std::string &source, int fd, const EncodeSettings &settings,
                    ConvertersProgress *progress, std::string *error)
{
    const std::shared_ptr<SoundView> view = SoundView::make(source, error);
    if (!view)
        return false;
    SF_INFO info{};
    std::unique_ptr<SNDFILE, SndfileCloser> in(view->open(&info, error));
    if (!in || !StreamFormat::refusal(info.samplerate, info.channels).empty()) {
        *error = "The file " + source + " cannot be read.";
        return false;
    }
    const int outChannels = std::min(info.channels, 2);
    const int mp3Rate = nearestMp3Rate(info.samplerate);
    std::unique_ptr<Resampler> resampler;
    if (mp3Rate != info.samplerate &&
        !(resampler = Resampler::create(info.samplerate, mp3Rate, outChannels, error)))
        return false;
    // The length after resampling, used both for LAME's sample count and as the cap in
    // resampleInto. For example, 100001 frames at 96000 Hz make 50000.5 at 48000 Hz, rounded to
    // 50001. Without resampling it equals info.frames.
    const auto mp3Frames = static_cast<unsigned long>(
        std::llround(static_cast<double>(info.frames) * mp3Rate / info.samplerate));
    std::unique_ptr<lame_global_flags, LameCloser> lame(lame_init());
    if (!lame) {
        *error = "The MP3 encoder cannot start.";
        return false;
    }
    lame_set_num_channels(lame.get(), outChannels);
    // LAME is told the rate after our own resampling, not the file's. This and the other settings
    // must be made before lame_init_params, which fixes the encoder's configuration.
    lame_set_in_samplerate(lame.get(), mp3Rate);
    lame_set_num_samples(lame.get(), mp3Frames);
    lame_set_mode(lame.get(), outChannels == 1 ? MONO : JOINT_STEREO);
    // Makes LAME reserve the first frame for the tag that is filled in at the end, for constant
    // bit rate as well.
    lame_set_bWriteVbrTag(lame.get(), 1);
    if (settings.bitRateKbps > 0) {
        lame_set_VBR(lame.get(), vbr_off);
        lame_set_brate(lame.get(), settings.bitRateKbps);
    } else {
        lame_set_VBR(lame.get(), vbr_default);
        lame_set_VBR_quality(lame.get(), static_cast<float>(settings.vbrQuality));
    }
    if (lame_init_params(lame.get()) < 0) {
        *error = "The MP3 encoder does not accept this sound's format.";
        return false;
    }

    std::vector<int> positions(static_cast<size_t>(info.channels));
    // The size is given in bytes and must match the channel count. A file without a channel map
    // leaves the list empty, and the weights then rest on the count alone.
    if (sf_command(in.get(), SFC_GET_CHANNEL_MAP_INFO, positions.data(),
                   static_cast<int>(sizeof(int) * positions.size())) != SF_TRUE)
        positions.clear();
    const std::vector<std::array<float, 2>> mix = StereoMix::weights(info.channels, positions);
    std::vector<float> pcm(static_cast<size_t>(kChunkFrames) * info.channels);
    std::vector<float> stereo;
    // LAME's own bound for the output of one call, plus room for the flush.
    std::vector<unsigned char> mp3(static_cast<size_t>(1.25 * kChunkFrames + 7200));
    // Mono passes the same pointer as left and right, since that LAME call takes separate
    // channels. A result of 0 is normal, because LAME holds frames back until it can complete an
    // MP3 frame. A negative result is tested first, so it is never cast to a size.
    const auto encode = [&](const float *frames, int count) {
        const int n = outChannels == 1
                          ? lame_encode_buffer_ieee_float(lame.get(), frames, frames, count, mp3.data(),
                                                          static_cast<int>(mp3.size()))
                          : lame_encode_buffer_interleaved_ieee_float(lame.get(), frames, count, mp3.data(),
                                                                      static_cast<int>(mp3.size()));
        if (n < 0 || !ConvertersTempFile::writeAll(fd, mp3.data(), static_cast<size_t>(n))) {
            *error = n < 0 ? std::string("The MP3 encoder failed.")
                           : systemFailure("Cannot write the MP3 file", errno, kOnFile);
            return false;
        }
        return true;
    };
    // Frames at the file's rate through the resampler, kChunkFrames at a time
    // to LAME (a low rate comes out many times longer); nullptr drains it.
    std::vector<float> resampled(resampler ? static_cast<size_t>(kChunkFrames) * outChannels : 0);
    // Frames handed to LAME at the MP3 rate. It never passes mp3Frames, because each batch is cut
    // to what remains, so the unsigned subtraction below cannot wrap.
    unsigned long encoded = 0;
    const auto resampleInto = [&](const float *frames, long count) {
        for (;;) {
            long taken = 0;
            const long made = resampler->process(frames, count, &taken, resampled.data(), kChunkFrames);
            if (made < 0) {
                *error = "The sound cannot be resampled.";
                return false;
            }
            // The length at the MP3 rate, to the frame, as the LAME tag says.
            const long kept = static_cast<long>(
                std::min<unsigned long>(static_cast<unsigned long>(made), mp3Frames - encoded));
            if (kept > 0 && !encode(resampled.data(), static_cast<int>(kept)))
                return false;
            encoded += static_cast<unsigned long>(kept);
            if (frames) {
                // The resampler may take only part of the input, so the pointer moves on by the
                // frames taken times the interleaved channels.
                frames += static_cast<size_t>(taken) * outChannels;
                count -= taken;
                // A full output buffer may mean more is waiting even with all input taken, so the
                // loop calls again with a count of 0. At a fourfold rate, 8192 frames in would
                // fill the buffer about four times.
                if (count == 0 && made < kChunkFrames)
                    return true;
            } else if (made == 0) {
                return true;
            }
            if (progress->stopped())
                return false;
        }
    };
    int64_t done = 0;
    for (;;) {
        if (progress->stopped())
            return false;
        // Zero ends the loop both at the end of the file and on a read error; sf_error after the
        // loop tells the two apart.
        const sf_count_t got = sf_readf_float(in.get(), pcm.data(), kChunkFrames);
        if (got <= 0)
            break;
        const float *frames = pcm.data();
        if (info.channels > 2) {
            // More than two channels: mixed down as the player plays them.
            stereo.resize(static_cast<size_t>(got) * 2);
            // Each channel adds to both sides by its own pair of weights: a sample of 0.5 with
            // weights 0.5 and 0 adds 0.25 to the left and nothing to the right.
            for (sf_count_t i = 0; i < got; ++i) {
                float left = 0.0f, right = 0.0f;
                for (int c = 0; c < info.channels; ++c) {
                    left += pcm[i * info.channels + c] * mix[static_cast<size_t>(c)][0];
                    right += pcm[i * info.channels + c] * mix[static_cast<size_t>(c)][1];
                }
                stereo[2 * i] = left;
                stereo[2 * i + 1] = right;
            }
            frames = stereo.data();
        }
        if (!(resampler ? resampleInto(frames, static_cast<long>(got))
                        : encode(frames, static_cast<int>(got))))
            return false;
        // Counted in source frames, before resampling, to match the total in info.frames.
        done += got;
        progress->set(done, info.frames);
    }
    if (sf_error(in.get()) != SF_ERR_NO_ERROR) {
        *error = "The file " + source + " cannot be read to its end.";
        return false;
    }
    // Must come before the LAME flush, or the last frames still inside the resampler would miss
    // the stream.
    if (resampler && !resampleInto(nullptr, 0))
        return false;
    const int n = lame_encode_flush(lame.get(), mp3.data(), static_cast<int>(mp3.size()));
    // An encoder failure passes 0 instead of errno, so no unrelated system message is attached.
    if (n < 0 || !ConvertersTempFile::writeAll(fd, mp3.data(), static_cast<size_t>(n))) {
        *error = systemFailure("Cannot write the MP3 file", n < 0 ? 0 : errno, kOnFile);
        return false;
    }
    // The LAME tag replaces the placeholder frame LAME wrote first.
    std::vector<unsigned char> tag(mp3.size());
    // Valid only after the flush, when the totals are final. A result of 0 means there is no tag,
    // and one above the buffer size means nothing was copied; both leave the output as it is.
    const size_t tagSize = lame_get_lametag_frame(lame.get(), tag.data(), tag.size());
    if (tagSize > 0 && tagSize <= tag.size() &&
        pwrite(fd, tag.data(), tagSize, 0) != static_cast<ssize_t>(tagSize)) {
        *error = systemFailure("Cannot write the MP3 file", errno, kOnFile);
        return false;
    }
    return true;
}

} // namespace engine
