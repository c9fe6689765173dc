// Writes the fuzzers' starting corpus into a folder: tiny WAV, MP3 and RMP files
// with and without tags, made on the spot (no sound files are kept in the tree).
#include <lame/lame.h>
#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <fstream>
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

bool writeWav(const std::string &path, const std::vector<short> &pcm, int rate)
{
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE *f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!f)
        return false;
    sf_writef_short(f, pcm.data(), static_cast<sf_count_t>(pcm.size()));
    return sf_close(f) == 0;
}

std::string mp3Bytes(const std::vector<short> &pcm, int rate)
{
    lame_global_flags *lame = lame_init();
    lame_set_num_channels(lame, 1);
    lame_set_in_samplerate(lame, rate);
    lame_set_mode(lame, MONO);
    lame_set_brate(lame, 32);
    lame_init_params(lame);
    std::vector<unsigned char> out(pcm.size() * 2 + 7200);
    std::vector<short> copy = pcm;
    int n = lame_encode_buffer(lame, copy.data(), copy.data(), static_cast<int>(copy.size()), out.data(),
                               static_cast<int>(out.size()));
    n += lame_encode_flush(lame, out.data() + n, static_cast<int>(out.size()) - n);
    lame_close(lame);
    return std::string(reinterpret_cast<char *>(out.data()), static_cast<size_t>(n));
}

void writeBytes(const std::string &path, const std::string &bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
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
    return 0;
}
