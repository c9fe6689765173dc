// FLAC, Ogg Vorbis and Opus files made by Debian's own encoders: each opens by
// its content, decodes to what the format's reference decoder gives (FLAC to
// the bit; Vorbis and Opus to at least 90 dB PSNR), has its exact length,
// seeks to within 10 ms, shows its rate and bit rate, and keeps its Vorbis
// comments across a write (Japanese included) with its audio untouched.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <cmath>
#include <cstring>

#include "Decoder.h"
#include "PlaybackHelpers.h"

namespace enginetest
{
namespace
{

// Runs a tool with its arguments; the tools are test dependencies that
// scripts/install-deps installs, so a missing one is a failure.
::testing::AssertionResult run(const QString &tool, const QStringList &args)
{
    if (QStandardPaths::findExecutable(tool).isEmpty())
        return ::testing::AssertionFailure()
               << tool.toStdString() << " is not installed (scripts/install-deps)";
    QProcess p;
    p.start(tool, args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return ::testing::AssertionFailure()
               << tool.toStdString() << " failed: " << p.readAllStandardError().toStdString();
    return ::testing::AssertionSuccess();
}

struct Codec {
    const char *name;
    const char *extension;
    int rate;           // of the decoded stream
    int bits;           // of the source WAV
    bool exact;         // lossless: the decode is the reference to the bit
    QStringList encode; // the encoder and its arguments, %in and %out replaced
    QStringList decode; // the reference decoder to a WAV
    QStringList tagged; // the encoder's own tag options
};

QStringList filled(QStringList args, const QString &in, const QString &out)
{
    for (QString &a : args)
        a.replace(QLatin1String("%in"), in).replace(QLatin1String("%out"), out);
    return args;
}

const Codec kCodecs[] = {
    {"flac16",
     "flac",
     44100,
     16,
     true,
     {"flac", "-s", "-f", "-o", "%out", "%in"},
     {"flac", "-s", "-d", "-f", "-o", "%out", "%in"},
     {"-T", "TITLE=エンコーダの曲", "-T", "ARTIST=flac"}},
    {"flac24",
     "flac",
     96000,
     24,
     true,
     {"flac", "-s", "-f", "-o", "%out", "%in"},
     {"flac", "-s", "-d", "-f", "-o", "%out", "%in"},
     {"-T", "TITLE=エンコーダの曲", "-T", "ARTIST=flac"}},
    {"vorbis",
     "ogg",
     44100,
     16,
     false,
     {"oggenc", "-Q", "-o", "%out", "%in"},
     {"oggdec", "-Q", "-o", "%out", "%in"},
     {"-t", "エンコーダの曲", "-a", "oggenc"}},
    {"opus",
     "opus",
     48000,
     16,
     false,
     {"opusenc", "--quiet", "%in", "%out"},
     {"opusdec", "--quiet", "--float", "%in", "%out"},
     {"--title", "エンコーダの曲", "--artist", "opusenc"}},
};

class OpenFormatsTest : public EngineTest, public ::testing::WithParamInterface<Codec>
{
  protected:
    // A 3 s stereo source encoded with the codec's encoder.
    std::string encoded(const Codec &c, const QStringList &extra = {})
    {
        // Vorbis at 44.1 kHz, the rate of most files users have; Opus from
        // 48 kHz, its own rate.
        const int rate = c.rate;
        std::vector<float> s(static_cast<size_t>(3 * rate) * 2);
        for (size_t i = 0; i < s.size() / 2; ++i) {
            // Sweeps, rising on the left and falling on the right: no stretch
            // of them repeats, so a seek that lands elsewhere shows.
            const double t = static_cast<double>(i) / rate;
            s[2 * i] = static_cast<float>(0.4 * std::sin(2 * M_PI * (200.0 * t + 300.0 * t * t)));
            s[2 * i + 1] = static_cast<float>(0.3 * std::sin(2 * M_PI * (3000.0 * t - 400.0 * t * t)));
        }
        const std::string source = path(std::string(c.name) + "-source.wav");
        EXPECT_TRUE(writeWav(source, s, rate, 2, c.bits == 24 ? WavFormat::Pcm24 : WavFormat::Pcm16));
        const std::string out = path(std::string(c.name) + "." + c.extension);
        QStringList args = filled(c.encode, QString::fromStdString(source), QString::fromStdString(out));
        const QString tool = args.takeFirst();
        EXPECT_TRUE(run(tool, extra + args));
        return out;
    }

    Sound reference(const Codec &c, const std::string &file)
    {
        const std::string out = file + ".ref.wav";
        QStringList args = filled(c.decode, QString::fromStdString(file), QString::fromStdString(out));
        const QString tool = args.takeFirst();
        EXPECT_TRUE(run(tool, args));
        return readWav(out);
    }
};

std::vector<float> decodeAll(const std::string &file, engine::StreamInfo *info = nullptr)
{
    std::string error;
    auto d = engine::openDecoder(file, &error);
    EXPECT_TRUE(d) << error;
    if (!d)
        return {};
    if (info)
        *info = d->info();
    std::vector<float> out, buf(4096 * 2);
    long n;
    while ((n = d->read(buf.data(), 4096)) > 0)
        out.insert(out.end(), buf.begin(), buf.begin() + n * d->info().channels);
    return out;
}

double psnrDb(const std::vector<float> &a, const std::vector<float> &b, size_t from = 0)
{
    double sum = 0;
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = from; i < n; ++i)
        sum += (double(a[i]) - b[i]) * (double(a[i]) - b[i]);
    return sum == 0 ? 999.0 : 10.0 * std::log10(double(n - from) / sum);
}

TEST_P(OpenFormatsTest, DecodesAsTheReferenceDecoderWithItsExactLengthAndTrackInfo)
{
    const Codec &c = GetParam();
    const std::string file = encoded(c);
    const Sound ref = reference(c, file);
    ASSERT_GT(ref.rate, 0);
    engine::StreamInfo info;
    const std::vector<float> ours = decodeAll(file, &info);
    EXPECT_EQ(info.sampleRate, ref.rate);
    EXPECT_EQ(info.channels, 2);
    EXPECT_EQ(info.totalFrames, ref.frames()) << "the length, to the frame";
    EXPECT_EQ(static_cast<long>(ours.size() / 2), ref.frames());
    if (c.exact) {
        EXPECT_TRUE(ours == ref.samples) << "a lossless decode is the reference to the bit";
    } else {
        EXPECT_GE(psnrDb(ours, ref.samples), 90.0);
    }

    // What the main window shows: the rate, stereo, whole seconds, the bit
    // rate the file's size gives over its length.
    TrackInfo track{};
    ASSERT_TRUE(ok(vbmp3_open(file.c_str(), &track))) << lastError();
    EXPECT_EQ(track.SamplingRate, ref.rate);
    EXPECT_EQ(track.Channels, 2);
    EXPECT_EQ(track.TotalSeconds, 3);
    const double kbps =
        QFileInfo(QString::fromStdString(file)).size() * 8.0 / (double(ref.frames()) / ref.rate) / 1000;
    EXPECT_NEAR(track.BitRate, kbps, 1.0);
    vbmp3_close();
}

TEST_P(OpenFormatsTest, SeeksLandWithinTenMilliseconds)
{
    const Codec &c = GetParam();
    const std::string file = encoded(c);
    const Sound ref = reference(c, file);
    ASSERT_GT(ref.rate, 0);
    std::string error;
    auto d = engine::openDecoder(file, &error);
    ASSERT_TRUE(d) << error;
    const long window = ref.rate / 100; // 10 ms
    for (const double seconds : {2.25, 0.5, 1.0 + 1.0 / 3}) {
        SCOPED_TRACE(seconds);
        const long target = std::lround(seconds * ref.rate);
        ASSERT_TRUE(d->seek(target));
        std::vector<float> got(4096 * 2);
        ASSERT_EQ(d->read(got.data(), 4096), 4096);
        // Where in the reference these frames stand: the best match within
        // 50 ms of the target.
        long best = 0;
        double bestError = 1e30;
        for (long lag = -5 * window; lag <= 5 * window; ++lag) {
            double e = 0;
            for (long i = 0; i < 4096 && e < bestError; ++i)
                for (int ch = 0; ch < 2; ++ch) {
                    const double diff = got[2 * i + ch] - ref.samples[2 * (target + lag + i) + ch];
                    e += diff * diff;
                }
            if (e < bestError)
                bestError = e, best = lag;
        }
        EXPECT_LE(std::labs(best), window);
        if (c.exact) {
            EXPECT_EQ(best, 0);
        }
    }
}

TEST_P(OpenFormatsTest, VorbisCommentsRoundTripAndLeaveTheAudioAlone)
{
    const Codec &c = GetParam();
    // The encoder's own tags are read.
    const std::string file = encoded(c, c.tagged);
    TagInfo tag{};
    ASSERT_TRUE(ok(vbmp3_getFileTagInfoEX(file.c_str(), &tag))) << lastError();
    EXPECT_STREQ(tag.Title, "エンコーダの曲");
    const std::vector<float> before = decodeAll(file);

    TagInfo written{};
    std::strcpy(written.Title, "春の海");
    std::strcpy(written.Artist, "宮城道雄");
    std::strcpy(written.Album, "日本の音");
    std::strcpy(written.Year, "1929");
    std::strcpy(written.Comment, "箏と尺八");
    written.GenreNumber = 8; // Jazz
    written.TrackNumber = 7;
    ASSERT_TRUE(ok(vbmp3_setTagInfoEX(file.c_str(), &written, 0, 0))) << lastError();
    TagInfo read{};
    ASSERT_TRUE(ok(vbmp3_getFileTagInfoEX(file.c_str(), &read))) << lastError();
    EXPECT_STREQ(read.Title, written.Title);
    EXPECT_STREQ(read.Artist, written.Artist);
    EXPECT_STREQ(read.Album, written.Album);
    EXPECT_STREQ(read.Year, written.Year);
    EXPECT_STREQ(read.Comment, written.Comment);
    EXPECT_EQ(read.GenreNumber, 8);
    EXPECT_STREQ(read.GenreName, "Jazz");
    EXPECT_EQ(read.TrackNumber, 7);
    EXPECT_TRUE(decodeAll(file) == before) << "a tag write changes no sample";

    // Another reader sees the same comments (the format's own tools).
    if (std::string(c.extension) == "flac") {
        QProcess p;
        p.start("metaflac", {"--show-tag=TITLE", "--show-tag=TRACKNUMBER", QString::fromStdString(file)});
        ASSERT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()), "TITLE=春の海\nTRACKNUMBER=7\n");
    } else if (std::string(c.extension) == "ogg") {
        QProcess p;
        p.start("vorbiscomment", {"-l", QString::fromStdString(file)});
        ASSERT_TRUE(p.waitForFinished(30000));
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        EXPECT_TRUE(out.contains("TITLE=春の海\n")) << out.toStdString();
        EXPECT_TRUE(out.contains("DATE=1929\n")) << out.toStdString();
    }

    // Emptied fields go; the file still plays.
    TagInfo cleared{};
    std::strcpy(cleared.Title, "題");
    cleared.GenreNumber = -1;
    ASSERT_TRUE(ok(vbmp3_setTagInfoEX(file.c_str(), &cleared, 1, 1))) << lastError();
    ASSERT_TRUE(ok(vbmp3_getFileTagInfoEX(file.c_str(), &read)));
    EXPECT_STREQ(read.Title, "題");
    EXPECT_STREQ(read.Artist, "");
    EXPECT_EQ(read.TrackNumber, 0);
    EXPECT_TRUE(decodeAll(file) == before);
}

INSTANTIATE_TEST_SUITE_P(Codecs, OpenFormatsTest, ::testing::ValuesIn(kCodecs),
                         [](const auto &info) { return std::string(info.param.name); });

// 24-bit and float samples reach the output as they are: a signal far below
// 16-bit resolution comes out of the wav: output sample for sample.
TEST_F(EngineTest, HighResolutionSamplesReachTheOutputWhole)
{
    const int rate = 96000;
    std::vector<float> s(static_cast<size_t>(rate / 2) * 2);
    for (size_t i = 0; i < s.size(); ++i) // ±3/2^23: invisible at 16 bits
        s[i] = static_cast<float>(static_cast<int>(i % 7) - 3) / 8388608.0f;
    const struct {
        const char *name;
        WavFormat format;
        const char *flac; // also as FLAC, by flac from the WAV
    } files[] = {{"pcm24.wav", WavFormat::Pcm24, "pcm24.flac"}, {"float.wav", WavFormat::Float, nullptr}};
    for (const auto &f : files) {
        SCOPED_TRACE(f.name);
        const std::string wav = path(f.name);
        ASSERT_TRUE(writeWav(wav, s, rate, 2, f.format));
        std::vector<std::string> inputs{wav};
        if (f.flac) {
            inputs.push_back(path(f.flac));
            ASSERT_TRUE(run("flac", {"-s", "-f", "-o", QString::fromStdString(inputs.back()),
                                     QString::fromStdString(wav)}));
        }
        for (const std::string &in : inputs) {
            const Sound out = render(in);
            ASSERT_EQ(out.rate, rate) << lastError();
            EXPECT_TRUE(out.samples == s) << in;
        }
    }
}

} // namespace
} // namespace enginetest
