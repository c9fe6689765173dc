// A long MPEG stream's length without reading the whole file at the open: the
// encoder's header where it matches the stream, else an estimate at once and
// the exact count from a thread of the decoder's own, which the open never
// waits for.
#include <gtest/gtest.h>
#include <mpg123.h>

#include <atomic>
#include <cmath>
#include <future>

#include "Decoder.h"
#include "MpegDecoder.h"
#include "PlaybackHelpers.h"
#include "RealFiles.h"

namespace enginetest
{
namespace
{

// The count's two moments as a test sees them; the hooks are taken off again
// at the end of the test.
struct CountWatch {
    std::atomic<int> begun{0};
    std::atomic<int> ended{0};
    CountWatch()
    {
        engine::MpegDecoder::setLengthCountHooks({[this] { ++begun; }, [this] { ++ended; }});
    }
    ~CountWatch() { engine::MpegDecoder::setLengthCountHooks({}); }
};

// Each kind encoded once per process: long enough that the open does not
// scan it.
const std::string &longStream(bool vbr, bool tagged)
{
    static std::map<std::pair<bool, bool>, std::string> made;
    auto it = made.find({vbr, tagged});
    if (it == made.end())
        it = made.emplace(std::make_pair(vbr, tagged),
                          mp3Stream(80.0, {44100, 2, vbr ? 0 : 128, tagged, false}))
                 .first;
    return it->second;
}

std::vector<float> decodeAll(engine::Decoder &d)
{
    const int ch = d.info().channels;
    std::vector<float> all, buf(4096 * static_cast<size_t>(ch));
    for (long n; (n = d.read(buf.data(), 4096)) > 0;)
        all.insert(all.end(), buf.begin(), buf.begin() + n * ch);
    return all;
}

// The samples of a decode that scans the whole stream before it reads, as
// the engine's open always did: the header's way must give the same.
std::vector<float> scannedDecode(const std::string &file)
{
    std::vector<float> all;
    int err = MPG123_OK;
    mpg123_handle *mh = mpg123_new(nullptr, &err);
    mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS | MPG123_SKIP_ID3V2, 0);
    mpg123_format_none(mh);
    mpg123_format(mh, 44100, MPG123_STEREO, MPG123_ENC_FLOAT_32);
    if (mpg123_open(mh, file.c_str()) == MPG123_OK) {
        mpg123_scan(mh);
        mpg123_seek(mh, 0, SEEK_SET);
        std::vector<unsigned char> buf(1 << 16);
        size_t done = 0;
        int r;
        while ((r = mpg123_read(mh, buf.data(), buf.size(), &done)) == MPG123_OK || r == MPG123_NEW_FORMAT ||
               done > 0) {
            const auto *f = reinterpret_cast<const float *>(buf.data());
            all.insert(all.end(), f, f + done / sizeof(float));
            if (r != MPG123_OK && r != MPG123_NEW_FORMAT)
                break;
        }
        mpg123_close(mh);
    }
    mpg123_delete(mh);
    return all;
}

struct LengthCase {
    const char *name;
    std::function<std::string()> bytes;
    bool counted; // no header gives the length: it is counted after the open
};

const LengthCase kLengthCases[] = {
    {"vbr_with_xing_header", [] { return longStream(true, true); }, false},
    {"cbr_with_info_header", [] { return longStream(false, true); }, false},
    {"vbr_without_header", [] { return longStream(true, false); }, true},
    {"cbr_without_header", [] { return longStream(false, false); }, true},
    // Two encodings joined: the first header counts only its own part.
    {"joined_with_the_first_header", [] { return longStream(true, true) + longStream(true, true); }, true},
};

class LengthCountTest : public EngineTest, public ::testing::WithParamInterface<LengthCase>
{
};

TEST_P(LengthCountTest, IsTheHeadersOrCountedToTheFrame)
{
    const LengthCase &c = GetParam();
    const std::string file = path(std::string(c.name) + ".mp3");
    const std::string bytes = c.bytes();
    ASSERT_GT(bytes.size(), 1u << 20) << "long enough not to be scanned at the open";
    ASSERT_TRUE(writeBytes(file, bytes));
    CountWatch watch;
    std::string error;
    std::unique_ptr<engine::Decoder> d = engine::openDecoder(file, &error);
    ASSERT_TRUE(d) << error;
    const int64_t atOpen = d->info().totalFrames;
    const std::vector<float> samples = decodeAll(*d); // the first read waits for a count
    const int64_t frames = static_cast<int64_t>(samples.size()) / 2;
    EXPECT_EQ(d->totalFrames(), frames);
    d.reset(); // a count thread, if any, has ended
    EXPECT_EQ(watch.begun.load(), c.counted ? 1 : 0);
    EXPECT_EQ(watch.ended.load(), c.counted ? 1 : 0);
    if (!c.counted) {
        EXPECT_EQ(atOpen, frames) << "the header's length is exact at the open";
        EXPECT_TRUE(samples == scannedDecode(file)) << "the same samples as after a full scan";
    } else {
        // The estimate shown meanwhile is of the right size: the stream's
        // size over its first frame's, for a VBR stream only that near.
        EXPECT_GT(atOpen, frames / 2);
        EXPECT_LT(atOpen, frames * 2);
    }
}

INSTANTIATE_TEST_SUITE_P(Streams, LengthCountTest, ::testing::ValuesIn(kLengthCases),
                         [](const auto &info) { return std::string(info.param.name); });

// Through the engine's interface: the open of five minutes of VBR without a
// header returns while its count is held back, the transport answers
// meanwhile, and once the count is in the length is exact and a seek made
// before it lands where asked.
TEST_F(EngineTest, TheOpenReturnsBeforeTheLengthIsCountedAndTheSeekLandsAfterIt)
{
    std::string s;
    for (int i = 0; i < 30; ++i)
        s += stream("vbr-untagged-10s");
    const std::string file = path("long_vbr_without_xing_header.mp3");
    ASSERT_TRUE(writeBytes(file, s));
    std::vector<float> decoded;
    {
        std::string error;
        std::unique_ptr<engine::Decoder> d = engine::openDecoder(file, &error);
        ASSERT_TRUE(d) << error;
        decoded = decodeAll(*d);
    }
    const int64_t exact = static_cast<int64_t>(decoded.size()) / 2;

    std::promise<void> gate;
    std::shared_future<void> open = gate.get_future().share();
    std::promise<void> counted;
    std::future<void> countIn = counted.get_future();
    engine::MpegDecoder::setLengthCountHooks({[open] { open.wait(); }, [&counted] { counted.set_value(); }});
    struct Unhook {
        ~Unhook() { engine::MpegDecoder::setLengthCountHooks({}); }
    } unhook;

    const std::string out = path("render.wav");
    vbmp3_setOutput(("wav:" + out).c_str());
    TrackInfo info{};
    ASSERT_TRUE(ok(vbmp3_open(file.c_str(), &info)));
    // The count cannot have ended: it waits for the gate.
    ASSERT_EQ(countIn.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
    const int estimate = vbmp3_getTotalSamples();
    EXPECT_EQ(info.TotalSeconds, estimate / 44100);
    EXPECT_GT(estimate, 0);
    // The transport answers while the count is held: the render thread waits
    // for it outside its lock.
    const int seconds = 290;
    vbmp3_play();
    vbmp3_pause();
    vbmp3_seek(seconds);
    int position = 0;
    EXPECT_EQ(vbmp3_getState(&position), 2);
    vbmp3_restart();
    EXPECT_EQ(vbmp3_getState(&position), 1);
    EXPECT_EQ(countIn.wait_for(std::chrono::seconds(0)), std::future_status::timeout);

    gate.set_value();
    countIn.wait();
    EXPECT_EQ(vbmp3_getTotalSamples(), exact);
    ASSERT_TRUE(waitForState(0, 60000));
    vbmp3_close();
    vbmp3_setOutput("null-fast");

    // The render ends with the track's own frames from the landing place on.
    const Sound r = readWav(out);
    ASSERT_GT(r.frames(), 0);
    long i = r.frames() - 1;
    int64_t ref = exact - 1;
    while (i >= 0 && ref >= 0 && std::fabs(r.samples[i * 2] - decoded[ref * 2]) <= 1e-6f &&
           std::fabs(r.samples[i * 2 + 1] - decoded[ref * 2 + 1]) <= 1e-6f) {
        --i;
        --ref;
    }
    EXPECT_NEAR(static_cast<double>(ref + 1) / 44100, seconds, 0.05);
}

} // namespace
} // namespace enginetest
