// Gapless play: songs handed ahead with vbmp3_setNext follow each other on one
// running output, sample for sample, and the cases where they must not (a fade,
// another rate, a file that cannot be opened) end as a song always has.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "Decoder.h"
#include "PlaybackHelpers.h"
#include "ToneFiles.h"

namespace enginetest
{
namespace
{

constexpr int kRate = 44100;
constexpr int kChannels = 2;
// Cut points on no frame grid of any decoder (1152, 576, 1024) or block.
const std::vector<long> kCuts = {70001, 150007, 200003};

// Six seconds of something music-like: a rising chirp over pink-ish noise,
// different in the two channels, so that a lost, doubled or shifted frame
// anywhere shows.
std::vector<float> chirpOverNoise(long frames)
{
    std::vector<float> s(static_cast<size_t>(frames) * kChannels);
    uint32_t seed = 12345;
    double b0 = 0, b1 = 0, b2 = 0, phase = 0;
    for (long f = 0; f < frames; ++f) {
        const double t = static_cast<double>(f) / kRate;
        const double hz = 100.0 * std::pow(80.0, t / 6.0);
        phase += 2 * M_PI * hz / kRate;
        seed = seed * 1664525u + 1013904223u;
        const double white = (static_cast<double>(seed >> 8) / (1 << 24)) * 2 - 1;
        // Paul Kellet's economy pink filter.
        b0 = 0.99765 * b0 + white * 0.0990460;
        b1 = 0.96300 * b1 + white * 0.2965164;
        b2 = 0.57000 * b2 + white * 1.0526913;
        const double pink = (b0 + b1 + b2 + white * 0.1848) * 0.05;
        s[f * 2] = static_cast<float>(0.3 * std::sin(phase) + pink);
        s[f * 2 + 1] = static_cast<float>(0.3 * std::sin(phase * 1.5) - pink);
    }
    return s;
}

std::vector<float> framesOf(const std::vector<float> &s, long from, long to)
{
    return std::vector<float>(s.begin() + from * kChannels, s.begin() + to * kChannels);
}

// Normalised cross-correlation at lag 0 of both channels over [from, to).
double correlation(const std::vector<float> &a, const std::vector<float> &b, long from, long to)
{
    double ab = 0, aa = 0, bb = 0;
    for (long i = from * kChannels; i < to * kChannels; ++i) {
        ab += double(a[i]) * b[i];
        aa += double(a[i]) * a[i];
        bb += double(b[i]) * b[i];
    }
    return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0;
}

class Gapless : public EngineTest
{
  protected:
    // The source cut at kCuts, each part written by write(path, samples).
    template <typename Write> std::vector<std::string> parts(const std::string &ext, Write write)
    {
        std::vector<long> at = {0};
        at.insert(at.end(), kCuts.begin(), kCuts.end());
        at.push_back(source.size() / kChannels);
        std::vector<std::string> names;
        for (size_t i = 0; i + 1 < at.size(); ++i) {
            names.push_back(path("part" + std::to_string(i) + ext));
            EXPECT_TRUE(write(names.back(), framesOf(source, at[i], at[i + 1])));
        }
        return names;
    }

    // Plays the files as a list through a wav: output, handing each next song
    // when the one before is heard (as a program does), and reads back what
    // was heard. Also checks each change's record and count.
    Sound playList(const std::vector<std::string> &files, const std::string &out)
    {
        EXPECT_TRUE(ok(vbmp3_setOutput(("wav:" + out).c_str())));
        TrackInfo info{};
        if (!ok(vbmp3_open(files[0].c_str(), &info)))
            return {};
        EXPECT_EQ(vbmp3_getTrackChanges(), 0);
        EXPECT_TRUE(ok(vbmp3_setNext(files.size() > 1 ? files[1].c_str() : nullptr))) << lastError();
        char openPath[4096] = {};
        EXPECT_TRUE(ok(vbmp3_getTrackPath(openPath, sizeof openPath)));
        EXPECT_EQ(std::string(openPath), files[0]);
        vbmp3_play();
        size_t current = 0;
        int position = 0;
        while (vbmp3_getState(&position) != 0) {
            const int changes = vbmp3_getTrackChanges();
            if (changes == static_cast<int>(current))
                continue;
            EXPECT_EQ(changes, static_cast<int>(current) + 1) << "a change was counted twice or skipped";
            ++current;
            TrackInfo heard{};
            EXPECT_TRUE(ok(vbmp3_getTrackInfo(&heard)));
            const std::string &file = files[current];
            const std::string name = file.substr(file.rfind('/') + 1);
            EXPECT_EQ(heard.TrackName, name.substr(0, name.rfind('.')));
            char heardPath[4096] = {};
            EXPECT_TRUE(ok(vbmp3_getTrackPath(heardPath, sizeof heardPath)));
            EXPECT_EQ(std::string(heardPath), file);
            EXPECT_FALSE(ok(vbmp3_getTrackPath(heardPath, static_cast<int>(file.size()))))
                << "a path that does not fit is cut";
            EXPECT_TRUE(ok(vbmp3_setNext(current + 1 < files.size() ? files[current + 1].c_str() : nullptr)));
        }
        EXPECT_EQ(current + 1, files.size()) << "the list did not go on gaplessly to its end";
        EXPECT_EQ(vbmp3_getTrackChanges(), static_cast<int>(files.size()) - 1);
        vbmp3_close();
        return readWav(out);
    }

    // Opens first on a wav: output with next handed to follow it.
    static bool openWithNext(const std::string &out, const std::string &first, const std::string &next)
    {
        TrackInfo info{};
        return ok(vbmp3_setOutput(("wav:" + out).c_str())) && ok(vbmp3_open(first.c_str(), &info)) &&
               ok(vbmp3_setNext(next.c_str()));
    }

    // Renders one file alone with the current settings.
    Sound alone(const std::string &file) { return render(file); }

    std::vector<float> source = chirpOverNoise(6 * kRate);
};

struct Chain {
    const char *name;
    int pitch, speed, volume;
    bool bands;
};

// WAV parts: with every stage of the chain in the way (pitch, speed, bands,
// volume), the list sounds exactly as the uncut source does, sample for sample.
TEST_F(Gapless, WavPartsPlayedAsAListAreTheSourceBitForBit)
{
    const std::vector<std::string> files =
        parts(".wav", [](const std::string &p, const std::vector<float> &s) {
            return writeWav(p, s, kRate, kChannels);
        });
    ASSERT_TRUE(writeWav(path("whole.wav"), source, kRate, kChannels));
    for (const Chain &c :
         {Chain{"neutral", 100, 1, 100, false}, Chain{"pitch 130, bands", 130, 1, 100, true},
          Chain{"speed 2, volume 70", 100, 2, 70, false}, Chain{"pitch 60", 60, 1, 100, false}}) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(ok(vbmp3_setPitch(c.pitch)));
        ASSERT_TRUE(ok(vbmp3_setStepPitch(c.speed, c.speed == 1 ? 10 : 5)));
        if (c.bands)
            setBands({40, 0, -30, 0, 20, 0, 0, 50, 0, -60});
        setSoftVolume(c.volume);
        const Sound list = playList(files, path("list.wav"));
        const Sound whole = alone(path("whole.wav"));
        ASSERT_GT(whole.frames(), 0);
        ASSERT_EQ(list.frames(), whole.frames());
        EXPECT_TRUE(list.samples == whole.samples) << "the list differs from the uncut source's render";
        if (c.pitch == 100 && c.speed == 1 && !c.bands && c.volume == 100) {
            // Neutral: the source itself, as the 16-bit files hold it.
            const Sound src = readWav(path("whole.wav"));
            EXPECT_TRUE(list.samples == src.samples);
        }
        setBands({0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
        setSoftVolume(100);
    }
}

// MP3 parts (LAME, CBR 128 and VBR, each with its LAME tag): the list is each
// part's own exact decode end to end, as long as the source, and at every
// boundary it goes on with the source at lag 0.
TEST_F(Gapless, Mp3PartsPlayedAsAListAreTheirDecodesEndToEnd)
{
    for (const int kbps : {128, 0}) {
        SCOPED_TRACE(kbps ? "CBR 128" : "VBR");
        const std::vector<std::string> files =
            parts(kbps ? ".cbr.mp3" : ".vbr.mp3", [kbps](const std::string &p, const std::vector<float> &s) {
                return writeMp3(p, s, kRate, kChannels, kbps);
            });
        std::vector<float> joined;
        for (const std::string &f : files) {
            const Sound one = alone(f);
            ASSERT_GT(one.frames(), 0) << f;
            joined.insert(joined.end(), one.samples.begin(), one.samples.end());
        }
        const Sound list = playList(files, path("list.mp3.wav"));
        ASSERT_EQ(list.frames(), static_cast<long>(source.size() / kChannels));
        EXPECT_TRUE(list.samples == joined) << "the list differs from its parts' own decodes";
        for (const long cut : kCuts) {
            SCOPED_TRACE("boundary at " + std::to_string(cut));
            EXPECT_GT(correlation(list.samples, source, cut - 2048, cut + 2048), 0.95);
            // Just across the boundary alone, where a gap or a doubled stretch
            // would sit.
            EXPECT_GT(correlation(list.samples, source, cut - 64, cut + 64), 0.9);
        }
    }
}

// Where a song must not flow into the next: each case ends the first song as
// always (state 0, no change counted, only its own frames heard).
TEST_F(Gapless, ASongEndsAsAlwaysWhereItMustNotFlowOn)
{
    ASSERT_TRUE(writeToneWav(path("a.wav"), 440, 0.5));
    ASSERT_TRUE(writeToneWav(path("b.wav"), 660, 0.5));
    ASSERT_TRUE(writeToneWav(path("b48.wav"), 660, 0.5, 48000));
    ASSERT_TRUE(writeToneWav(path("mono.wav"), 660, 0.5, kRate, 1));
    ASSERT_TRUE(writeBytes(path("bad.wav"), randomBytes(4000, 7)));
    struct Case {
        const char *name;
        std::string next;
        bool fadeIn, fadeOut;
        bool accepted; // vbmp3_setNext is OK
    };
    for (const Case &c : {Case{"another rate", path("b48.wav"), false, false, false},
                          Case{"another channel count", path("mono.wav"), false, false, false},
                          Case{"a file that does not open", path("bad.wav"), false, false, false},
                          Case{"a missing file", path("gone.wav"), false, false, false},
                          Case{"fade-out on", path("b.wav"), false, true, true},
                          Case{"fade-in on", path("b.wav"), true, false, true},
                          Case{"cleared again", "", false, false, true}}) {
        SCOPED_TRACE(c.name);
        vbmp3_setFadeIn(c.fadeIn);
        vbmp3_setFadeOut(c.fadeOut);
        const std::string out = path("out.wav");
        ASSERT_TRUE(ok(vbmp3_setOutput(("wav:" + out).c_str())));
        TrackInfo info{};
        ASSERT_TRUE(ok(vbmp3_open(path("a.wav").c_str(), &info)));
        if (std::string(c.name) == "cleared again") {
            ASSERT_TRUE(ok(vbmp3_setNext(path("b.wav").c_str())));
        }
        EXPECT_EQ(ok(vbmp3_setNext(c.next.c_str())), c.accepted);
        if (!c.accepted) {
            EXPECT_FALSE(lastError().empty());
        }
        vbmp3_play();
        EXPECT_TRUE(waitForState(0));
        EXPECT_EQ(vbmp3_getTrackChanges(), 0);
        TrackInfo heard{};
        EXPECT_TRUE(ok(vbmp3_getTrackInfo(&heard)));
        EXPECT_STREQ(heard.TrackName, "a");
        vbmp3_close();
        EXPECT_EQ(readWav(out).frames(), kRate / 2);
    }
    vbmp3_setFadeIn(0);
    vbmp3_setFadeOut(0);
    // A stop drops the song handed: the play after it ends by itself.
    {
        const std::string out = path("stopped.wav");
        ASSERT_TRUE(openWithNext(out, path("a.wav"), path("b.wav")));
        vbmp3_stop();
        vbmp3_play();
        EXPECT_TRUE(waitForState(0));
        EXPECT_EQ(vbmp3_getTrackChanges(), 0);
        vbmp3_close();
        EXPECT_EQ(readWav(out).frames(), kRate / 2);
    }
    // A song handed right after a play that starts the song again follows
    // that play, however soon the engine carries the play out.
    {
        ASSERT_TRUE(ok(vbmp3_setOutput("null")));
        TrackInfo info{};
        ASSERT_TRUE(ok(vbmp3_open(path("a.wav").c_str(), &info)));
        vbmp3_play();
        vbmp3_play();
        ASSERT_TRUE(ok(vbmp3_setNext(path("b.wav").c_str())));
        int position = 0;
        for (int i = 0; i < 5000 && vbmp3_getTrackChanges() == 0 && vbmp3_getState(&position) != 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        EXPECT_EQ(vbmp3_getTrackChanges(), 1) << "the restart dropped the song handed after it";
        vbmp3_close();
        ASSERT_TRUE(ok(vbmp3_setOutput("null-fast")));
    }
    // Nothing open: nothing to go on from, no song heard.
    EXPECT_FALSE(ok(vbmp3_setNext(path("b.wav").c_str())));
    char none[64] = {};
    EXPECT_FALSE(ok(vbmp3_getTrackPath(none, sizeof none)));
    EXPECT_TRUE(ok(vbmp3_setNext(nullptr)));
}

// The hexadecimal fields of the iTunes gapless comment for a song of frames
// frames after delay, with padding after it.
std::string itunesGapFields(int delay, int padding, long frames)
{
    char fields[160];
    std::snprintf(fields, sizeof fields, " 00000000 %08X %08X %016lX 00000000 00000000 00000000", delay,
                  padding, frames);
    return fields;
}

// The ID3v2.3 tag with one comment described "iTunSMPB".
std::string itunesGapTag(const std::string &fields)
{
    std::string body = std::string("\0eng", 4) + "iTunSMPB" + std::string(1, '\0') + fields;
    const uint32_t n = static_cast<uint32_t>(body.size());
    std::string frame = "COMM";
    for (int shift : {24, 16, 8, 0})
        frame += static_cast<char>((n >> shift) & 0xFF);
    frame += std::string(2, '\0') + body;
    const uint32_t size = static_cast<uint32_t>(frame.size()) + 64; // and some padding
    std::string tag = "ID3";
    tag += std::string("\3\0\0", 3);
    for (int shift : {21, 14, 7, 0})
        tag += static_cast<char>((size >> shift) & 0x7F); // synchsafe
    return tag + frame + std::string(64, '\0');
}

// An MP3 without the LAME header, its encoder's delay and padding given by
// the iTunes comment instead: it decodes to the song's own frames, trimmed at
// both ends, from the start and after a seek; the same stream without the
// comment keeps the delay and padding.
TEST_F(Gapless, AnMp3WithTheItunesCommentIsTrimmedAtBothEnds)
{
    const long frames = 100003;
    const std::vector<float> pcm = framesOf(source, 0, frames);
    int delay = -1, padding = -1;
    Mp3Encoding e;
    e.encoderTag = false;
    e.delay = &delay;
    e.padding = &padding;
    const std::string stream = encodeMp3(pcm, kRate, kChannels, e);
    ASSERT_FALSE(stream.empty());
    ASSERT_GT(delay, 0);
    ASSERT_GT(padding, 0);
    const std::string plain = path("plain.mp3"), commented = path("commented.mp3");
    ASSERT_TRUE(writeBytes(plain, stream));
    ASSERT_TRUE(writeBytes(commented, itunesGapTag(itunesGapFields(delay, padding, frames)) + stream));

    const Sound untrimmed = alone(plain);
    const Sound trimmed = alone(commented);
    ASSERT_EQ(untrimmed.frames(), frames + delay + padding - 529) << "the decoder's own delay alone is cut";
    ASSERT_EQ(trimmed.frames(), frames);
    // Both decodes drop the decoder's own delay; the comment's cuts the
    // encoder's delay too, and its padding from the end.
    EXPECT_TRUE(std::equal(trimmed.samples.begin(), trimmed.samples.end(),
                           untrimmed.samples.begin() + static_cast<long>(delay) * kChannels))
        << "the song is the stream's frames after the encoder's delay";
    EXPECT_GT(correlation(trimmed.samples, pcm, 0, 4096), 0.95) << "the start in its place";
    EXPECT_GT(correlation(trimmed.samples, pcm, frames - 4096, frames), 0.95) << "the end in its place";
    TrackInfo info{};
    ASSERT_TRUE(ok(vbmp3_open(commented.c_str(), &info)));
    EXPECT_EQ(vbmp3_getTotalSamples(), frames);
    vbmp3_close();
    // A comment that is no encoder's leaves the stream as it is.
    for (const std::string &fields :
         {itunesGapFields(delay, padding, frames * 10),
          std::string(" 00000000 0000zz40 000003C0 0000000000018AA3"), std::string(" 00000000 00000240"),
          itunesGapFields(delay, padding, 0)}) {
        SCOPED_TRACE(fields);
        const std::string odd = path("odd.mp3");
        ASSERT_TRUE(writeBytes(odd, itunesGapTag(fields) + stream));
        EXPECT_EQ(alone(odd).frames(), untrimmed.frames());
    }

    // After a seek the place counts from the song's first frame, and the end
    // is cut as before.
    std::string error;
    std::unique_ptr<engine::Decoder> decoder = engine::openDecoder(commented, &error);
    ASSERT_TRUE(decoder) << error;
    EXPECT_EQ(decoder->totalFrames(), frames);
    for (const long at : {0L, 30001L, frames - 1000}) {
        SCOPED_TRACE(at);
        ASSERT_TRUE(decoder->seek(at));
        std::vector<float> after, block(4096 * kChannels);
        for (long n; (n = decoder->read(block.data(), 4096)) > 0;)
            after.insert(after.end(), block.begin(), block.begin() + n * kChannels);
        ASSERT_EQ(static_cast<long>(after.size() / kChannels), frames - at);
        const std::vector<float> expected(trimmed.samples.begin() + at * kChannels, trimmed.samples.end());
        EXPECT_GT(correlation(after, expected, 0, frames - at), 0.999);
    }
}

// On an unpaced output a song gone on to waits at its end for the caller's
// next hand; a song shorter than what the time stretch holds back is never
// heard before that end, so it must not wait: the list ends instead of
// hanging.
TEST_F(Gapless, SongsShorterThanTheStretchHoldsEndTheListInsteadOfWaiting)
{
    std::vector<std::string> files;
    for (int i = 0; i < 3; ++i) {
        files.push_back(path("short" + std::to_string(i) + ".wav"));
        ASSERT_TRUE(writeWav(files.back(), framesOf(source, i * 1323L, (i + 1) * 1323L), kRate, kChannels));
    }
    ASSERT_TRUE(ok(vbmp3_setPitch(130)));
    ASSERT_TRUE(ok(vbmp3_setOutput(("wav:" + path("short.wav")).c_str())));
    TrackInfo info{};
    ASSERT_TRUE(ok(vbmp3_open(files[0].c_str(), &info)));
    ASSERT_TRUE(ok(vbmp3_setNext(files[1].c_str())));
    vbmp3_play();
    int handed = 1, position = 0;
    for (int i = 0; i < 5000 && vbmp3_getState(&position) != 0; ++i) {
        if (vbmp3_getTrackChanges() == handed && handed < 3) {
            ++handed;
            vbmp3_setNext(handed < 3 ? files[static_cast<size_t>(handed)].c_str() : nullptr);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(vbmp3_getState(&position), 0) << "the list waits for a change no caller can see";
    vbmp3_close();
    vbmp3_setPitch(100);
}

// A stop after a change, then play: the song heard is the one played again,
// from its start, and its length and record are the new song's.
TEST_F(Gapless, TransportAfterAChangeActsOnTheNewSong)
{
    ASSERT_TRUE(writeToneWav(path("a.wav"), 440, 0.5));
    ASSERT_TRUE(writeToneWav(path("b.wav"), 660, 2.0));
    const std::string out = path("out.wav");
    ASSERT_TRUE(openWithNext(out, path("a.wav"), path("b.wav")));
    vbmp3_play();
    while (vbmp3_getTrackChanges() == 0 && vbmp3_getState(nullptr) != 0) {
    }
    ASSERT_EQ(vbmp3_getTrackChanges(), 1);
    vbmp3_setNext(nullptr);
    EXPECT_EQ(vbmp3_getTotalSamples(), 2 * kRate);
    vbmp3_stop();
    EXPECT_TRUE(waitForState(0));
    vbmp3_play();
    EXPECT_TRUE(waitForState(0));
    TrackInfo heard{};
    EXPECT_TRUE(ok(vbmp3_getTrackInfo(&heard)));
    EXPECT_STREQ(heard.TrackName, "b");
    EXPECT_EQ(heard.TotalSeconds, 2);
    vbmp3_close();
    // a, then b up to the stop, then b again in full: the last 2 s are b's.
    const Sound s = readWav(out);
    ASSERT_GT(s.frames(), 2 * kRate + kRate / 2 - 1);
    const Sound b = readWav(path("b.wav"));
    const std::vector<float> tail(s.samples.end() - b.samples.size(), s.samples.end());
    EXPECT_TRUE(tail == b.samples);
}

} // namespace
} // namespace enginetest
