// Writes the fuzzers' starting corpus into a folder: tiny files of every shape
// the tests make (WAV in each sample format, rate edge and channel count, WAVEX,
// streamed WAV; MP3 CBR, VBR and free format at MPEG-1, 2 and 2.5 rates; RMP),
// with and without tags, made on the spot (no sound files are kept in the
// tree). scripts/fuzz adds the shared fixtures and the inputs found before.
#include <lame/lame.h>
#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "RiffFile.h"
#include "RmpTags.h"
#include "TagIO.h"

namespace
{

std::vector<short> tone(int rate, double seconds)
{
    std::vector<short> pcm(static_cast<size_t>(rate * seconds));
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = static_cast<short>(8000 * std::sin(2 * M_PI * 440 * static_cast<double>(i) / rate));
    return pcm;
}

// The mono tone repeated on every channel.
bool writeSound(const std::string &path, const std::vector<short> &pcm, int rate, int channels = 1,
                int format = SF_FORMAT_WAV | SF_FORMAT_PCM_16)
{
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE *f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!f)
        return false;
    std::vector<short> frames;
    for (short v : pcm)
        frames.insert(frames.end(), static_cast<size_t>(channels), v);
    sf_writef_short(f, frames.data(), static_cast<sf_count_t>(pcm.size()));
    return sf_close(f) == 0;
}

bool writeWav(const std::string &path, const std::vector<short> &pcm, int rate)
{
    return writeSound(path, pcm, rate);
}

// kbps 0: VBR; free: free format at kbps.
std::string mp3Bytes(const std::vector<short> &pcm, int rate, int channels = 1, int kbps = 32,
                     bool free = false)
{
    lame_global_flags *lame = lame_init();
    lame_set_num_channels(lame, channels);
    lame_set_in_samplerate(lame, rate);
    lame_set_out_samplerate(lame, rate);
    lame_set_mode(lame, channels == 1 ? MONO : JOINT_STEREO);
    if (kbps > 0) {
        lame_set_brate(lame, kbps);
        lame_set_free_format(lame, free ? 1 : 0);
    } else {
        lame_set_VBR(lame, vbr_default);
    }
    if (lame_init_params(lame) < 0) {
        lame_close(lame);
        return {};
    }
    std::vector<unsigned char> out(pcm.size() * 2 + 7200);
    std::vector<short> copy = pcm;
    int n = lame_encode_buffer(lame, copy.data(), copy.data(), static_cast<int>(copy.size()), out.data(),
                               static_cast<int>(out.size()));
    n += lame_encode_flush(lame, out.data() + n, static_cast<int>(out.size()) - n);
    lame_close(lame);
    return n > 0 ? std::string(reinterpret_cast<char *>(out.data()), static_cast<size_t>(n)) : std::string();
}

void writeBytes(const std::string &path, const std::string &bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string readAll(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds FOLDER\n");
        return 2;
    }
    const std::string dir = argv[1];
    const int rate = 8000;
    const std::vector<short> pcm = tone(rate, 0.15);
    engine::TagFields fields;
    fields.title = "日本語のタイトル";
    fields.artist = "Café";
    fields.year = "1999";
    fields.genreNumber = 17;
    fields.track = 3;
    std::string error;

    writeWav(dir + "/tone.wav", pcm, rate);
    writeWav(dir + "/tagged.wav", pcm, rate);
    engine::TagIO::write(dir + "/tagged.wav", fields, true, true, &error);

    const std::string mpeg = mp3Bytes(pcm, rate);
    writeBytes(dir + "/tone.mp3", mpeg);
    writeBytes(dir + "/tagged.mp3", mpeg);
    engine::TagIO::write(dir + "/tagged.mp3", fields, true, true, &error);

    std::string body =
        "RMP3" + engine::RiffFile::chunkHeader("data", static_cast<uint32_t>(mpeg.size())) + mpeg;
    if (mpeg.size() & 1)
        body.push_back('\0');
    body += engine::RmpTags::renderInfoList(fields, {}, true);
    writeBytes(dir + "/tagged.rmp",
               engine::RiffFile::chunkHeader("RIFF", static_cast<uint32_t>(body.size())) + body);

    // WAV in every sample format, at the rate table's edges, with 1 to 8
    // channels, as WAVEX and as a stream whose sizes say 0.
    const struct {
        const char *name;
        int format;
    } formats[] = {
        {"u8", SF_FORMAT_WAV | SF_FORMAT_PCM_U8},        {"s24", SF_FORMAT_WAV | SF_FORMAT_PCM_24},
        {"s32", SF_FORMAT_WAV | SF_FORMAT_PCM_32},       {"float", SF_FORMAT_WAV | SF_FORMAT_FLOAT},
        {"double", SF_FORMAT_WAV | SF_FORMAT_DOUBLE},    {"ulaw", SF_FORMAT_WAV | SF_FORMAT_ULAW},
        {"alaw", SF_FORMAT_WAV | SF_FORMAT_ALAW},        {"ima", SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM},
        {"msadpcm", SF_FORMAT_WAV | SF_FORMAT_MS_ADPCM}, {"gsm", SF_FORMAT_WAV | SF_FORMAT_GSM610},
        {"wavex", SF_FORMAT_WAVEX | SF_FORMAT_PCM_16},   {"aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16}};
    for (const auto &f : formats)
        writeSound(dir + "/format-" + f.name + ".wav", pcm, rate, 1, f.format);
    for (int r : {8000, 11025, 22050, 48000, 96000, 192000})
        writeSound(dir + "/rate-" + std::to_string(r) + ".wav", tone(r, 0.02), r, 2);
    // Rates the resampler takes in: below the time stretch's and above it.
    for (int r : {1, 1000, 7999, 352800, 768000})
        writeSound(dir + "/rate-" + std::to_string(r) + ".wav", tone(r, r < 100 ? 3.0 : 0.02), r, 2);
    // FLAC, Ogg Vorbis and Opus, bare and with Vorbis comments.
    const struct {
        const char *name;
        int format;
    } open[] = {{"flac-16.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
                {"flac-24.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24},
                {"vorbis.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS},
                {"opus.opus", SF_FORMAT_OGG | SF_FORMAT_OPUS}};
    for (const auto &f : open) {
        const std::string bare = dir + "/" + f.name, tagged = dir + "/tagged-" + f.name;
        writeSound(bare, pcm, rate, 2, f.format);
        writeSound(tagged, pcm, rate, 2, f.format);
        std::string ignored;
        engine::TagIO::write(tagged, fields, false, false, &ignored);
    }
    for (int c = 2; c <= 8; ++c)
        writeSound(dir + "/channels-" + std::to_string(c) + ".wav", pcm, rate, c);
    std::string streamed = readAll(dir + "/tone.wav");
    if (streamed.size() > 44) {
        streamed.replace(4, 4, std::string(4, '\0'));
        streamed.replace(40, 4, std::string(4, '\0'));
        writeBytes(dir + "/streamed.wav", streamed);
    }

    // MPEG layer III at the rates of MPEG-1, 2 and 2.5, stereo, VBR and free format.
    const struct {
        const char *name;
        int rate, channels, kbps;
        bool free;
    } streams[] = {{"mpeg1-stereo", 44100, 2, 128, false},
                   {"mpeg1-vbr", 44100, 2, 0, false},
                   {"mpeg2-22k", 22050, 1, 32, false},
                   {"mpeg25-8k", 8000, 1, 16, false},
                   {"free-format", 44100, 2, 200, true}};
    for (const auto &m : streams) {
        const std::string bytes = mp3Bytes(tone(m.rate, 0.1), m.rate, m.channels, m.kbps, m.free);
        if (!bytes.empty())
            writeBytes(dir + "/" + m.name + ".mp3", bytes);
    }
    return 0;
}
