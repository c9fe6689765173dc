/*
 * Turns a tone or given samples into sound files and reads files back for measuring. Samples
 * travel as interleaved floats: the WAV path narrows down to one libsndfile writer, the MP3 path
 * goes through an in-memory encoder and then a plain byte writer, and the MP2 path encodes by
 * itself. Both encoders gather the whole stream before the file is opened, so a failed encode
 * leaves the disk as it was. On the way back, a read file is split into single channels, which the
 * measuring functions take. No state is kept between calls.
 */
#include "ToneFiles.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>

#include <lame/lame.h>
#include <sndfile.h>
#include <twolame.h>

namespace enginetest
{

std::vector<float> toneSamples(double freqHz, double seconds, int rate, int channels, double amplitude)
{
    // Rounded, not cut, so a product just under a whole number loses no frame; 0.5 s at 44100
    // gives 22050 frames, which is 44100 floats in stereo.
    const long frames = std::lround(seconds * rate);
    std::vector<float> out(static_cast<size_t>(frames) * channels);
    for (long i = 0; i < frames; ++i) {
        // The phase comes from the frame number each time, so no rounding error builds up over a
        // long tone. The channels all get the same value.
        const float v = static_cast<float>(amplitude * std::sin(2.0 * M_PI * freqHz * i / rate));
        for (int c = 0; c < channels; ++c)
            out[static_cast<size_t>(i) * channels + c] = v;
    }
    return out;
}

bool writeWav(const std::string &path, const std::vector<float> &interleaved, int rate, int channels,
              WavFormat format)
{
    int subtype = SF_FORMAT_PCM_16;
    switch (format) {
    case WavFormat::Pcm8:
        // WAV stores 8-bit samples unsigned, hence the U8 subtype here while the wider ones are
        // signed.
        subtype = SF_FORMAT_PCM_U8;
        break;
    case WavFormat::Pcm16:
        subtype = SF_FORMAT_PCM_16;
        break;
    case WavFormat::Pcm24:
        subtype = SF_FORMAT_PCM_24;
        break;
    case WavFormat::Pcm32:
        subtype = SF_FORMAT_PCM_32;
        break;
    case WavFormat::Float:
        subtype = SF_FORMAT_FLOAT;
        break;
    }
    return writeSndfile(path, interleaved, rate, channels, SF_FORMAT_WAV | subtype);
}

bool writeSndfile(const std::string &path, const std::vector<float> &interleaved, int rate, int channels,
                  int format)
{
    // When writing, libsndfile takes the rate, channels and format from this struct, so they must
    // be set before sf_open.
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE *f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!f)
        return false;
    // Counts whole frames: 5 floats in stereo make 2 frames and the last float is not written.
    const sf_count_t frames = static_cast<sf_count_t>(interleaved.size() / channels);
    const bool ok = sf_writef_float(f, interleaved.data(), frames) == frames;
    // sf_close stands first so that the file is closed even after a short write.
    return sf_close(f) == 0 && ok;
}

std::string randomBytes(size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    // Takes the low byte of each raw generator value. The standard fixes the sequence of mt19937,
    // but not that of the distributions, so a seed gives the same bytes with any library.
    for (char &c : s)
        c = static_cast<char>(rng() & 0xFF);
    return s;
}

bool writeToneWav(const std::string &path, double freqHz, double seconds, int rate, int channels,
                  WavFormat format, double amplitude)
{
    return writeWav(path, toneSamples(freqHz, seconds, rate, channels, amplitude), rate, channels, format);
}

bool writeBytes(const std::string &path, const std::string &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

std::string readBytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    // Stream buffer iterators copy every byte, white space included. A file that cannot be opened
    // gives an empty string, just as an empty file does.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool writeToneMp3(const std::string &path, double freqHz, double seconds, int rate, int channels, int kbps,
                  double amplitude)
{
    return writeMp3(path, toneSamples(freqHz, seconds, rate, channels, amplitude), rate, channels, kbps);
}

std::string encodeMp3(const std::vector<float> &pcm, int rate, int channels, const Mp3Encoding &e)
{
    lame_global_flags *lame = lame_init();
    if (!lame)
        return {};
    lame_set_in_samplerate(lame, rate);
    // Left unset, LAME may choose a lower output rate to suit a low bit rate, and the frame count
    // would no longer match the input.
    lame_set_out_samplerate(lame, rate);
    lame_set_num_channels(lame, channels);
    lame_set_mode(lame, channels == 1 ? MONO : JOINT_STEREO);
    lame_set_bWriteVbrTag(lame, e.encoderTag ? 1 : 0);
    lame_set_findReplayGain(lame, e.findReplayGain ? 1 : 0);
    if (e.quality >= 0)
        lame_set_quality(lame, e.quality);
    if (e.kbps == 0) {
        lame_set_VBR(lame, vbr_default);
        lame_set_VBR_quality(lame, 2);
    } else {
        lame_set_brate(lame, e.kbps);
        lame_set_free_format(lame, e.freeFormat ? 1 : 0);
    }
    if (lame_init_params(lame) < 0) {
        lame_close(lame);
        return {};
    }
    const long frames = static_cast<long>(pcm.size()) / channels;
    std::vector<float> left(frames), right(frames);
    for (long i = 0; i < frames; ++i) {
        left[i] = pcm[static_cast<size_t>(i) * channels];
        // For mono, channels - 1 is 0, so both sides hold the same samples; for stereo it is the
        // second channel.
        right[i] = pcm[static_cast<size_t>(i) * channels + (channels - 1)];
    }
    std::string out;
    // Room for LAME's worst case for one block of 4096 frames, 12320 bytes; a larger block below
    // needs a larger buffer.
    std::vector<unsigned char> buf(static_cast<size_t>(1.25 * 4096 + 7200));
    for (long done = 0; done < frames;) {
        const int n = static_cast<int>(std::min<long>(4096, frames - done));
        // May return 0 while LAME is still collecting input; 10000 frames go in as 4096, 4096 and
        // 1808.
        const int got = lame_encode_buffer_ieee_float(lame, left.data() + done, right.data() + done, n,
                                                      buf.data(), static_cast<int>(buf.size()));
        if (got < 0) {
            lame_close(lame);
            return {};
        }
        out.append(reinterpret_cast<char *>(buf.data()), got);
        done += n;
    }
    const int tail = lame_encode_flush(lame, buf.data(), static_cast<int>(buf.size()));
    if (tail > 0)
        out.append(reinterpret_cast<char *>(buf.data()), tail);
    // Asked for only after the flush, since the padding is not known until the last frame has been
    // made.
    if (e.delay)
        *e.delay = lame_get_encoder_delay(lame);
    if (e.padding)
        *e.padding = lame_get_encoder_padding(lame);
    if (e.encoderTag) {
        // The LAME tag (encoder delay and padding) goes into the first frame,
        // which the encoder left empty for it.
        std::vector<unsigned char> tag(4096);
        const size_t tagSize = lame_get_lametag_frame(lame, tag.data(), tag.size());
        // Overwrites the same number of bytes, so the frames behind it keep their places.
        if (tagSize > 0 && tagSize <= out.size())
            out.replace(0, tagSize, reinterpret_cast<char *>(tag.data()), tagSize);
    }
    lame_close(lame);
    return out;
}

bool writeMp3(const std::string &path, const std::vector<float> &pcm, int rate, int channels, int kbps)
{
    Mp3Encoding e;
    e.kbps = kbps;
    const std::string out = encodeMp3(pcm, rate, channels, e);
    return !out.empty() && writeBytes(path, out);
}

bool writeToneMp2(const std::string &path, double freqHz, double seconds, int rate, int channels, int kbps,
                  double amplitude)
{
    std::vector<float> pcm = toneSamples(freqHz, seconds, rate, channels, amplitude);
    twolame_options *opts = twolame_init();
    if (!opts)
        return false;
    twolame_set_num_channels(opts, channels);
    twolame_set_mode(opts, channels == 1 ? TWOLAME_MONO : TWOLAME_STEREO);
    twolame_set_in_samplerate(opts, rate);
    twolame_set_out_samplerate(opts, rate);
    twolame_set_bitrate(opts, kbps);
    twolame_set_verbosity(opts, 0);
    if (twolame_init_params(opts) != 0) {
        twolame_close(&opts);
        return false;
    }
    const long frames = static_cast<long>(pcm.size()) / channels;
    std::string out;
    std::vector<unsigned char> buf(16384 + 4096);
    for (long done = 0; done < frames;) {
        const int n = static_cast<int>(std::min<long>(1152, frames - done));
        // Counts in frames, while the pointer moves in floats: after 1152 stereo frames it stands
        // at float 2304.
        const int got = twolame_encode_buffer_float32_interleaved(opts, pcm.data() + done * channels, n,
                                                                  buf.data(), static_cast<int>(buf.size()));
        if (got < 0) {
            twolame_close(&opts);
            return false;
        }
        out.append(reinterpret_cast<char *>(buf.data()), got);
        done += n;
    }
    const int tail = twolame_encode_flush(opts, buf.data(), static_cast<int>(buf.size()));
    if (tail > 0)
        out.append(reinterpret_cast<char *>(buf.data()), tail);
    twolame_close(&opts);
    return writeBytes(path, out);
}

std::vector<float> Sound::channel(int c, long from, long to) const
{
    // A negative or too large end becomes the frame count. A start at or past the end gives an
    // empty result.
    if (to < 0 || to > frames())
        to = frames();
    std::vector<float> out;
    for (long i = from; i < to; ++i)
        out.push_back(samples[static_cast<size_t>(i) * channels + c]);
    return out;
}

Sound readWav(const std::string &path)
{
    Sound s;
    SF_INFO info{};
    SNDFILE *f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f)
        return s;
    s.samples.resize(static_cast<size_t>(info.frames) * info.channels);
    const sf_count_t got = sf_readf_float(f, s.samples.data(), info.frames);
    // Cuts the buffer to the frames really read, as the header may promise more; an error counts
    // as none.
    s.samples.resize(static_cast<size_t>(std::max<sf_count_t>(got, 0)) * info.channels);
    s.rate = info.samplerate;
    s.channels = info.channels;
    sf_close(f);
    return s;
}

double rms(const std::vector<float> &x)
{
    double sum = 0;
    for (float v : x)
        sum += static_cast<double>(v) * v;
    // The check for empty input avoids 0 / 0, which would give NaN. A sine of amplitude 0.5
    // measures about 0.354.
    return x.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(x.size()));
}

double peak(const std::vector<float> &x)
{
    double p = 0;
    for (float v : x)
        p = std::max(p, static_cast<double>(std::fabs(v)));
    return p;
}

double zeroCrossingHz(const std::vector<float> &x, int rate)
{
    long crossings = 0;
    long first = -1, last = -1;
    for (size_t i = 1; i < x.size(); ++i) {
        if (x[i - 1] < 0.0f && x[i] >= 0.0f) {
            if (first < 0)
                first = static_cast<long>(i);
            last = static_cast<long>(i);
            ++crossings;
        }
    }
    if (crossings < 2)
        return 0.0;
    // N crossings enclose N - 1 periods, and the parts before the first and after the last are
    // left out. Crossings at 100, 200 and 300 at rate 44100 give 2 * 44100 / 200 = 441 Hz.
    return static_cast<double>(crossings - 1) * rate / static_cast<double>(last - first);
}

} // namespace enginetest
