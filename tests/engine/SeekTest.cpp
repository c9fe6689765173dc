// Seeks land where asked in every kind of file, including those the decoding
// libraries cannot seek in by themselves and a long VBR file without an index.
#include <gtest/gtest.h>

#include <cmath>

#include <sndfile.h>

#include "Decoder.h"
#include "PlaybackHelpers.h"
#include "RealFiles.h"

namespace enginetest
{
namespace
{

// Where a seek lands: the render of play, pause, seek and resume ends with the
// track's own frames from the landing place on; walking back from the end to
// where the render stops following a plain decode finds it (the few frames of
// the resume ramp included).
struct SeekCase {
    const char *name;
    Maker make;
    int seconds;
};

class SeekPlaybackTest : public EngineTest, public ::testing::WithParamInterface<SeekCase>
{
  protected:
    double landingSeconds(const std::string &file, int seconds)
    {
        std::string error;
        std::unique_ptr<engine::Decoder> d = engine::openDecoder(file, &error);
        if (!d) {
            ADD_FAILURE() << error;
            return -1;
        }
        const int ch = d->info().channels;
        const int rate = d->info().sampleRate;
        const int64_t keepFrom = std::max<int64_t>(0, static_cast<int64_t>(seconds - 1) * rate);
        std::vector<float> tail, buf(4096 * ch);
        int64_t at = 0;
        for (long n; (n = d->read(buf.data(), 4096)) > 0; at += n)
            for (long i = 0; i < n; ++i)
                if (at + i >= keepFrom)
                    tail.insert(tail.end(), buf.begin() + i * ch, buf.begin() + (i + 1) * ch);
        d.reset();
        const int64_t total = at; // every frame decoded: the length to the frame

        const std::string out = path("seek.wav");
        TrackInfo info{};
        vbmp3_setOutput(("wav:" + out).c_str());
        if (!ok(vbmp3_open(file.c_str(), &info))) {
            ADD_FAILURE() << "open failed";
            return -1;
        }
        vbmp3_play();
        vbmp3_pause();
        vbmp3_seek(seconds);
        vbmp3_restart();
        EXPECT_TRUE(waitForState(0, 20000));
        vbmp3_close();
        vbmp3_setOutput("null-fast");
        const Sound s = readWav(out);
        const int64_t shift = total - s.frames();
        long i = s.frames() - 1;
        const auto same = [&](long frame) {
            const int64_t ref = frame + shift - keepFrom;
            if (ref < 0)
                return false;
            for (int c = 0; c < ch; ++c)
                if (std::fabs(s.samples[frame * ch + c] - tail[ref * ch + c]) > 1e-6f)
                    return false;
            return true;
        };
        while (i >= 0 && same(i))
            --i;
        return static_cast<double>(i + 1 + shift) / rate;
    }
};

const SeekCase kSeekCases[] = {
    {"mpeg1_vbr_without_xing_header", mpeg("vbr-untagged"), 2},
    {"mpeg25_8k_mono", mpeg("mpeg25-8k-mono"), 2},
    {"mpeg1_free_format", mpeg("free"), 1},
    {"riff_wave_with_mpeg_layer3",
     [](const std::string &) {
         return Built{
             riffFile("WAVE", riffChunk("fmt ", mpegWaveFormat()) + riffChunk("data", stream("cbr"))), 0};
     },
     2},
    {"wav_ima_adpcm", wav(SF_FORMAT_WAV, SF_FORMAT_IMA_ADPCM, 3.0, 44100, 2), 2},
    // libsndfile cannot seek GSM 6.10: the engine decodes up to the place.
    {"wav_gsm610", wav(SF_FORMAT_WAV, SF_FORMAT_GSM610, 3.0, 8000, 1), 2},
    {"wav_streamed_size_zero", riffBytes([] { return streamedWav(0); }), 1},
    // Five minutes of VBR without a Xing header: the place is found frame by
    // frame, not guessed from the average.
    {"long_vbr_without_xing_header",
     [](const std::string &) {
         std::string s;
         for (int i = 0; i < 30; ++i)
             s += stream("vbr-untagged-10s");
         return Built{s, s.size()};
     },
     290},
};

TEST_P(SeekPlaybackTest, LandsWhereAsked)
{
    const SeekCase &c = GetParam();
    const std::string file = path(std::string(c.name) + ".snd");
    ASSERT_TRUE(writeBytes(file, c.make(file).bytes));
    EXPECT_NEAR(landingSeconds(file, c.seconds), c.seconds, 0.05);
}

INSTANTIATE_TEST_SUITE_P(Files, SeekPlaybackTest, ::testing::ValuesIn(kSeekCases),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace enginetest
