// Even loudness: the gains the tags of a file store are read from every place
// taggers put them, and the level they give is what is heard.
#include <gtest/gtest.h>

#include <taglib/apetag.h>
#include <taglib/flacfile.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/relativevolumeframe.h>
#include <taglib/textidentificationframe.h>
#include <taglib/wavfile.h>
#include <taglib/xiphcomment.h>

#include <ebur128.h>
#include <sndfile.h>

#include <QProcess>
#include <QStandardPaths>
#include <chrono>
#include <cmath>
#include <functional>
#include <random>
#include <thread>

#include "LoudnessSignals.h"
#include "PlaybackHelpers.h"
#include "ReplayGain.h"
#include "TestSupport.h"

namespace enginetest
{
namespace
{

using engine::ReplayGain;
using engine::StoredGain;

// Builds short sound files, writes gain tags into them with TagLib or the taggers' own tools, and
// checks both what ReplayGain::read returns and what level the engine then plays. The level tests
// set the mode, pre-amp, untagged gain and guard through vbmp3_setReplayGain first, then render
// the file and compare its RMS or LUFS with the known source. Those settings stay in force until
// the next accepted call, so each level test makes its own. This rate also turns seconds into
// frame indexes, kRate / 2 being half a second, which is why rendered sound is checked for it
// before it is measured.
constexpr int kRate = 44100;

void addTxxx(TagLib::ID3v2::Tag *tag, const char *name, const char *value)
{
    // The frame is not deleted here: addFrame hands it to the tag, which owns it from then on.
    auto *f = new TagLib::ID3v2::UserTextIdentificationFrame(TagLib::String::UTF8);
    f->setDescription(name);
    f->setText(value);
    tag->addFrame(f);
}

// The adjustment goes on the master volume channel, and the peak is stored as a 16-bit big-endian
// number in which 32768 is full scale. A peak of 0.75 becomes 24576, bytes 60 00. The number has
// to stay below 65536, so a peak must be under 2.0.
void addRva2(TagLib::ID3v2::Tag *tag, const char *id, float db, double peak)
{
    auto *f = new TagLib::ID3v2::RelativeVolumeFrame();
    f->setIdentification(id);
    f->setVolumeAdjustment(db, TagLib::ID3v2::RelativeVolumeFrame::MasterVolume);
    TagLib::ID3v2::RelativeVolumeFrame::PeakVolume p;
    p.bitsRepresentingPeak = 16;
    const unsigned v = static_cast<unsigned>(std::lround(peak * 32768.0));
    // A peak of 1.0 or more does not fit a signed short, but the cast keeps its 16 bits: 32768 is
    // still written as 80 00.
    p.peakVolume = TagLib::ByteVector::fromShort(static_cast<short>(v), true);
    f->setPeakVolume(p, TagLib::ID3v2::RelativeVolumeFrame::MasterVolume);
    tag->addFrame(f);
}

// Opens the file without reading its audio properties, lets the edit change its tags and saves.
// The tags mask must name the kind of tag the edit fills, or the edit is not written. False means
// the file was not valid or could not be saved.
bool tagMpeg(const std::string &path, const std::function<void(TagLib::MPEG::File &)> &edit, int tags)
{
    TagLib::MPEG::File file(path.c_str(), false);
    if (!file.isValid())
        return false;
    edit(file);
    return file.save(tags);
}

bool tagFlac(const std::string &path, const std::function<void(TagLib::Ogg::XiphComment &)> &edit)
{
    TagLib::FLAC::File file(path.c_str(), false);
    if (!file.isValid())
        return false;
    // Passing true creates the comment block when the file has none, so there is one to hand to
    // the edit.
    edit(*file.xiphComment(true));
    return file.save();
}

// The samples are interleaved and stored as 16-bit PCM, so they are rounded once here and come
// back unchanged from then on.
bool writeFlac(const std::string &path, const std::vector<float> &samples, int channels = 2)
{
    return writeSndfile(path, samples, kRate, channels, SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
}

// Turns an amplitude ratio into decibels: 0.5 gives about -6.02 and 4.0 about 12.04. Zero gives
// minus infinity, so silence cannot be compared with it.
double db(double linear)
{
    return 20.0 * std::log10(linear);
}

// The gain the open file gets, in dB.
double appliedDb()
{
    // The start value stands for no answer: if the call fails without writing, -999.99 dB comes
    // back and the caller's comparison fails too. The check is an EXPECT because gtest's ASSERT
    // macros only work in functions that return void.
    int hundredths = -99999;
    EXPECT_TRUE(ok(vbmp3_getReplayGain(&hundredths)));
    return hundredths / 100.0;
}

// Adds nothing to EngineTest but a suite name, so that Loudness.* selects these tests.
class Loudness : public EngineTest
{
};

// The accepted form is a decimal number with optional leading spaces and sign, followed by nothing
// or by a unit, dB or LU, with or without a space. The whole text must fit: "-3 dB loud" is
// refused though it starts well. Words for non-finite numbers, hexadecimal and a number too large
// for a double are refused as well, though C's strtod would take or partly take them.
TEST(ReplayGainValue, TagTextIsReadAsTaggersWriteIt)
{
    const struct {
        const char *text;
        std::optional<double> value;
    } Cases[] = {
        {"-6.20 dB", -6.2},
        {"+3.5 dB", 3.5},
        {"0.988235", 0.988235},
        {"  -1.5dB", -1.5},
        {"-7 LU", -7.0},
        {"", std::nullopt},
        {"dB", std::nullopt},
        {"nan", std::nullopt},
        {"inf dB", std::nullopt},
        {"0x10", std::nullopt},
        {"-3 dB loud", std::nullopt},
        {"1e999", std::nullopt},
    };
    for (const auto &c : Cases) {
        SCOPED_TRACE(c.text);
        const auto v = ReplayGain::parseNumber(c.text);
        // Both must hold a value or both must not; the ASSERT ends the test otherwise, so c.value
        // can be read below whenever v is set.
        ASSERT_EQ(v.has_value(), c.value.has_value());
        if (v) {
            EXPECT_DOUBLE_EQ(*v, *c.value);
        }
    }
}

TEST_F(Loudness, GainsAreReadFromEveryPlaceTaggersPutThem)
{
    using Edit = std::function<void(TagLib::MPEG::File &)>;
    // Each row has the edit that tags the file, the kind of tag to save, and the four values
    // expected back. nullopt means the value must be absent, which is not the same as a gain of 0
    // dB.
    const struct {
        const char *what;
        Edit edit;
        int tags;
        std::optional<double> trackGain, trackPeak, albumGain, albumPeak;
    } Cases[] = {
        {"ID3v2 TXXX in upper case",
         [](TagLib::MPEG::File &f) {
             // ID3v2Tag(true) creates the tag on the first call and returns the same one
             // afterwards, so the four frames end up together.
             addTxxx(f.ID3v2Tag(true), "REPLAYGAIN_TRACK_GAIN", "-6.20 dB");
             addTxxx(f.ID3v2Tag(true), "REPLAYGAIN_TRACK_PEAK", "0.988235");
             addTxxx(f.ID3v2Tag(true), "REPLAYGAIN_ALBUM_GAIN", "-7.10 dB");
             addTxxx(f.ID3v2Tag(true), "REPLAYGAIN_ALBUM_PEAK", "1.012000");
         },
         TagLib::MPEG::File::ID3v2, -6.2, 0.988235, -7.1, 1.012},
        {"ID3v2 TXXX in lower case, track only",
         [](TagLib::MPEG::File &f) {
             addTxxx(f.ID3v2Tag(true), "replaygain_track_gain", "+2.50 dB");
             addTxxx(f.ID3v2Tag(true), "replaygain_track_peak", "0.5");
         },
         TagLib::MPEG::File::ID3v2, 2.5, 0.5, std::nullopt, std::nullopt},
        {"RVA2 track and album",
         [](TagLib::MPEG::File &f) {
             addRva2(f.ID3v2Tag(true), "track", -4.5f, 0.75);
             addRva2(f.ID3v2Tag(true), "album", -5.0f, 0.875);
         },
         TagLib::MPEG::File::ID3v2, -4.5, 0.75, -5.0, 0.875},
        {"TXXX wins over RVA2",
         [](TagLib::MPEG::File &f) {
             // The choice is made for each value, not for the tag as a whole: the gain comes from
             // the TXXX frame, while the peak, which only the RVA2 frame has, is still taken from
             // there as 0.75.
             addRva2(f.ID3v2Tag(true), "track", -4.5f, 0.75);
             addTxxx(f.ID3v2Tag(true), "REPLAYGAIN_TRACK_GAIN", "-3.00 dB");
         },
         TagLib::MPEG::File::ID3v2, -3.0, 0.75, std::nullopt, std::nullopt},
        {"APEv2 as mp3gain writes it",
         [](TagLib::MPEG::File &f) {
             f.APETag(true)->addValue("REPLAYGAIN_TRACK_GAIN", "-8.345000 dB");
             f.APETag(true)->addValue("REPLAYGAIN_TRACK_PEAK", "0.912345");
             // An item that holds no gain must be passed over without disturbing the two beside
             // it.
             f.APETag(true)->addValue("MP3GAIN_MINMAX", "120,210");
         },
         TagLib::MPEG::File::APE, -8.345, 0.912345, std::nullopt, std::nullopt},
        {"a damaged value is no gain",
         [](TagLib::MPEG::File &f) {
             // The two values fail in different ways: "loud" is not a number, while "-900 dB" is
             // well formed but far outside what a gain can be. Both must come back absent, not as
             // zero or a clamped number.
             addTxxx(f.ID3v2Tag(true), "REPLAYGAIN_TRACK_GAIN", "loud");
             addTxxx(f.ID3v2Tag(true), "REPLAYGAIN_ALBUM_GAIN", "-900 dB");
         },
         TagLib::MPEG::File::ID3v2, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto &c : Cases) {
        SCOPED_TRACE(c.what);
        const std::string file = path("tagged.mp3");
        // The tone is written anew at the same path for each row before its tag goes on.
        ASSERT_TRUE(writeToneMp3(file, 440, 0.5));
        ASSERT_TRUE(tagMpeg(file, c.edit, c.tags));
        const StoredGain g = ReplayGain::read(file);
        // An ASSERT in this lambda leaves only the lambda, so after one wrong field the other
        // fields and rows are still checked.
        const auto same = [](std::optional<double> got, std::optional<double> want, const char *field) {
            ASSERT_EQ(got.has_value(), want.has_value()) << field;
            if (got) {
                EXPECT_NEAR(*got, *want, 1e-3) << field;
            }
        };
        same(g.trackGain, c.trackGain, "track gain");
        same(g.trackPeak, c.trackPeak, "track peak");
        same(g.albumGain, c.albumGain, "album gain");
        same(g.albumPeak, c.albumPeak, "album peak");
    }

    // Vorbis comments of a FLAC file, any case.
    const std::string flac = path("tagged.flac");
    ASSERT_TRUE(writeFlac(flac, toneSamples(440, 0.5, kRate, 2)));
    // One name is in lower case and two are in upper case, and no track peak is written, so the
    // checks below also show that an album peak does not stand in for it.
    ASSERT_TRUE(tagFlac(flac, [](TagLib::Ogg::XiphComment &c) {
        c.addField("replaygain_track_gain", "-1.25 dB");
        c.addField("REPLAYGAIN_ALBUM_GAIN", "-2.50 dB");
        c.addField("REPLAYGAIN_ALBUM_PEAK", "0.70");
    }));
    const StoredGain x = ReplayGain::read(flac);
    ASSERT_TRUE(x.trackGain && x.albumGain && x.albumPeak);
    EXPECT_NEAR(*x.trackGain, -1.25, 1e-9);
    EXPECT_NEAR(*x.albumGain, -2.5, 1e-9);
    EXPECT_NEAR(*x.albumPeak, 0.70, 1e-9);
    EXPECT_FALSE(x.trackPeak);

    // Opus keeps its own R128 gains (Q7.8 dB against -23 LUFS); opusenc
    // writes the comments.
    if (!QStandardPaths::findExecutable("opusenc").isEmpty()) {
        ASSERT_TRUE(writeToneWav(path("o.wav"), 440, 0.5));
        QProcess enc;
        enc.start("opusenc",
                  {"--quiet", "--comment", "R128_TRACK_GAIN=-1280", "--comment", "R128_ALBUM_GAIN=256",
                   QString::fromStdString(path("o.wav")), QString::fromStdString(path("o.opus"))});
        ASSERT_TRUE(enc.waitForFinished(60000));
        ASSERT_EQ(enc.exitCode(), 0);
        const StoredGain o = ReplayGain::read(path("o.opus"));
        ASSERT_TRUE(o.trackGain && o.albumGain);
        // R128 gains count in 1/256 dB: -1280 / 256 = -5 dB and 256 / 256 = 1 dB. They aim at -23
        // LUFS while ReplayGain aims at -18, so reading adds 5 dB, giving 0 and 6.
        EXPECT_NEAR(*o.trackGain, -5.0 + 5.0, 1e-9);
        EXPECT_NEAR(*o.albumGain, 1.0 + 5.0, 1e-9);
    } else if (testsupport::fixturesRequired()) {
        // Without opusenc this part is passed over; it counts as a failure only where the fixtures
        // are required.
        ADD_FAILURE() << "opusenc is missing; LIRANDEL_REQUIRE_FIXTURES=1 needs it";
    }

    // Nothing stored: a plain tone, a WAV, a file that is no sound.
    ASSERT_TRUE(writeToneMp3(path("plain.mp3"), 440, 0.5));
    EXPECT_TRUE(ReplayGain::read(path("plain.mp3")).empty());
    ASSERT_TRUE(writeToneWav(path("plain.wav"), 440, 0.5));
    EXPECT_TRUE(ReplayGain::read(path("plain.wav")).empty());
    ASSERT_TRUE(writeBytes(path("junk.mp3"), randomBytes(4000, 7)));
    EXPECT_TRUE(ReplayGain::read(path("junk.mp3")).empty());
    // A file that does not exist gives the same empty result as one with no tags.
    EXPECT_TRUE(ReplayGain::read(path("missing.mp3")).empty());
}

TEST_F(Loudness, AWavKeepsItsGainsInItsId3Chunk)
{
    ASSERT_TRUE(writeToneWav(path("tagged.wav"), 440, 0.5));
    {
        // The inner block ends the TagLib object's life, and with it its hold on the file, before
        // ReplayGain::read and the engine open the same path.
        TagLib::RIFF::WAV::File file(path("tagged.wav").c_str(), false);
        ASSERT_TRUE(file.isValid());
        addTxxx(file.ID3v2Tag(), "replaygain_track_gain", "-4.25 dB");
        addTxxx(file.ID3v2Tag(), "REPLAYGAIN_TRACK_PEAK", "0.5");
        addTxxx(file.ID3v2Tag(), "REPLAYGAIN_ALBUM_GAIN", "-2 dB");
        ASSERT_TRUE(file.save(TagLib::RIFF::WAV::File::ID3v2));
    }
    const StoredGain g = ReplayGain::read(path("tagged.wav"));
    ASSERT_TRUE(g.trackGain && g.trackPeak && g.albumGain);
    EXPECT_DOUBLE_EQ(*g.trackGain, -4.25);
    EXPECT_DOUBLE_EQ(*g.trackPeak, 0.5);
    EXPECT_DOUBLE_EQ(*g.albumGain, -2.0);
    // The level heard follows it.
    ASSERT_TRUE(ok(vbmp3_setReplayGain(1, 0, 0, 1)));
    TrackInfo info{};
    ASSERT_TRUE(ok(vbmp3_open(path("tagged.wav").c_str(), &info)));
    // The engine reports whole hundredths of a decibel, so 0.005 is half of its smallest step.
    EXPECT_NEAR(appliedDb(), -4.25, 0.005);
    vbmp3_close();
}

// The file is read first with no tag at all, so the gain found can only be the one LAME put in its
// header. The tag added later says +1.00 dB, of the opposite sign to the measured gain, so the two
// sources cannot be mistaken for each other.
TEST_F(Loudness, LameHeaderGainIsTheLastResort)
{
    Mp3Encoding e;
    e.findReplayGain = true;
    const std::vector<float> tone = toneSamples(1000, 2.0, kRate, 2, 0.5);
    ASSERT_TRUE(writeBytes(path("lame.mp3"), encodeMp3(tone, kRate, 2, e)));
    const StoredGain g = ReplayGain::read(path("lame.mp3"));
    ASSERT_TRUE(g.trackGain) << "LAME measured the track while encoding";
    // A 1 kHz tone at half scale is far louder than the ReplayGain reference.
    EXPECT_LT(*g.trackGain, -3.0);
    // (LAME finds the peak only when it decodes while encoding, which the
    // library does not do unasked: no peak here.)

    // A tag's gain wins over it.
    ASSERT_TRUE(tagMpeg(
        path("lame.mp3"),
        [](TagLib::MPEG::File &f) { addTxxx(f.ID3v2Tag(true), "REPLAYGAIN_TRACK_GAIN", "+1.00 dB"); },
        TagLib::MPEG::File::ID3v2));
    EXPECT_NEAR(*ReplayGain::read(path("lame.mp3")).trackGain, 1.0, 1e-9);
}

// A FLAC tone (lossless: its level is known exactly) tagged with gains.
std::string taggedFlac(const std::string &file, double amplitude, const char *trackGain,
                       const char *trackPeak, const char *albumGain = nullptr,
                       const char *albumPeak = nullptr)
{
    // Failure is reported as an empty string, which callers must check for before they use the
    // path.
    if (!writeFlac(file, toneSamples(1000, 1.0, kRate, 2, amplitude)))
        return {};
    // A null pointer leaves its field out, so with all of them null the file carries no gain and
    // counts as untagged.
    if (!tagFlac(file, [&](TagLib::Ogg::XiphComment &c) {
            if (trackGain)
                c.addField("REPLAYGAIN_TRACK_GAIN", trackGain);
            if (trackPeak)
                c.addField("REPLAYGAIN_TRACK_PEAK", trackPeak);
            if (albumGain)
                c.addField("REPLAYGAIN_ALBUM_GAIN", albumGain);
            if (albumPeak)
                c.addField("REPLAYGAIN_ALBUM_PEAK", albumPeak);
        }))
        return {};
    return file;
}

// The level of the render after the first half second (any glide is over).
double levelDb(const Sound &s)
{
    // Only the first channel is measured, from frame 22050 on, so the sound must last longer than
    // half a second. The one-second tones of taggedFlac leave half a second to measure.
    return db(rms(s.channel(0, kRate / 2)));
}

TEST_F(Loudness, TheRenderedLevelIsTheStoredGainWithPreampAndGuard)
{
    // A sine's RMS is its amplitude divided by the square root of 2: 0.25 gives about 0.177, or
    // -15.05 dB. Taking this from the rendered level leaves the gain.
    const double source = db(0.25 / std::sqrt(2.0)); // RMS of the tone
    // Pre-amp and untagged gain are in tenths of a decibel: 30 with a -6.00 dB tag gives -3.0.
    // Mode 0 is off, 1 track and 2 album. The guard caps the gain at full scale over the stored
    // peak: 1 / 0.25 = 4, about 12.04 dB, so +15 is cut to that. The untagged file gets -40 as
    // -4.0 dB, and the pre-amp of 50 is not added to it.
    const struct {
        const char *what;
        int mode, preamp, untagged;
        bool guard;
        const char *trackGain, *trackPeak, *albumGain;
        double expectDb; // the gain heard
    } Cases[] = {
        {"track gain down", 1, 0, 0, true, "-6.00 dB", "0.25", nullptr, -6.0},
        {"track gain up", 1, 0, 0, true, "+4.50 dB", "0.25", nullptr, 4.5},
        {"pre-amp adds to it", 1, 30, 0, true, "-6.00 dB", "0.25", nullptr, -3.0},
        {"album gain in album mode", 2, 0, 0, true, "-6.00 dB", "0.25", "-2.00 dB", -2.0},
        {"album mode falls back to the track gain", 2, 0, 0, true, "-6.00 dB", "0.25", nullptr, -6.0},
        {"track mode with only an album gain", 1, 0, 0, true, nullptr, nullptr, "-5.00 dB", -5.0},
        {"the guard holds the peak at full scale", 1, 0, 0, true, "+15.00 dB", "0.25", nullptr, db(4.0)},
        {"without the guard the gain is whole", 1, 0, 0, false, "+9.00 dB", "0.25", nullptr, 9.0},
        {"an untagged file gets its own gain", 1, 50, -40, true, nullptr, nullptr, nullptr, -4.0},
        {"off leaves the level", 0, 60, -40, true, "-6.00 dB", "0.25", nullptr, 0.0},
    };
    for (const auto &c : Cases) {
        SCOPED_TRACE(c.what);
        const std::string file =
            taggedFlac(path("level.flac"), 0.25, c.trackGain, c.trackPeak, c.albumGain, nullptr);
        ASSERT_FALSE(file.empty());
        ASSERT_TRUE(ok(vbmp3_setReplayGain(c.mode, c.preamp, c.untagged, c.guard ? 1 : 0)));
        const Sound out = render(file);
        ASSERT_EQ(out.rate, kRate);
        EXPECT_NEAR(levelDb(out) - source, c.expectDb, 0.02);
    }
}

// A song gone on to with no gap is heard at its own stored gain, not at the
// one of the song before it, and the gain told is the heard song's.
TEST_F(Loudness, ASongGoneOnToGaplesslyGetsItsOwnGain)
{
    // One gain goes down and the other up, from tones of equal amplitude, so a gain carried over
    // from the wrong song would be 9 dB off.
    const std::string first = taggedFlac(path("first.flac"), 0.25, "-6.00 dB", "0.25");
    const std::string second = taggedFlac(path("second.flac"), 0.25, "+3.00 dB", "0.25");
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    ASSERT_TRUE(ok(vbmp3_setReplayGain(1, 0, 0, 1)));
    const std::string out = path("list.wav");
    ASSERT_TRUE(ok(vbmp3_setOutput(("wav:" + out).c_str())));
    TrackInfo info{};
    ASSERT_TRUE(ok(vbmp3_open(first.c_str(), &info)));
    // The second song is queued before play begins, so it is known well before the first one ends.
    ASSERT_TRUE(ok(vbmp3_setNext(second.c_str()))) << lastError();
    int hundredths = 0;
    ASSERT_TRUE(ok(vbmp3_getReplayGain(&hundredths)));
    EXPECT_EQ(hundredths, -600);
    vbmp3_play();
    bool handed = false;
    int position = 0;
    // State 0 means playing has ended. The handed flag makes the block run once, at the first
    // reading that shows one track change.
    while (vbmp3_getState(&position) != 0)
        if (!handed && vbmp3_getTrackChanges() == 1) {
            handed = true;
            ASSERT_TRUE(ok(vbmp3_getReplayGain(&hundredths)));
            EXPECT_EQ(hundredths, 300) << "the gain told is the heard song's";
            EXPECT_TRUE(ok(vbmp3_setNext(nullptr))); // the list ends here
        }
    // Without this check the test could pass over the gain check in the loop if the change was
    // never seen.
    ASSERT_TRUE(handed) << "the second song was not gone on to";
    vbmp3_close();
    const Sound list = readWav(out);
    // Two songs of one second must give exactly 88200 frames, so neither a gap nor a lost frame at
    // the join gets through.
    ASSERT_EQ(list.frames(), 2L * kRate);
    const double source = db(0.25 / std::sqrt(2.0));
    // Each song is measured over its second half, frames 22050 to 44100 and 66150 to 88200, which
    // keeps the join out of both windows.
    EXPECT_NEAR(db(rms(list.channel(0, kRate / 2, kRate))) - source, -6.0, 0.02) << "the first song";
    EXPECT_NEAR(db(rms(list.channel(0, kRate + kRate / 2, 2L * kRate))) - source, 3.0, 0.02)
        << "the second song";
}

TEST_F(Loudness, AlbumModeKeepsTheSongsDifferencesAndAutoFollowsThePlayOrder)
{
    // Two songs of one album, 8 dB apart; their track gains would even them.
    const std::string quiet = taggedFlac(path("quiet.flac"), 0.1, "+5.00 dB", "0.1", "-1.00 dB", "0.4");
    // The amplitude is 0.1 * 10^(8/20), about 0.251, which is 8 dB above the quiet song. The track
    // gains, +5 and -3 dB, differ by the same 8 dB the other way and cancel it; the album gain is
    // -1 dB in both and leaves it.
    const std::string loud =
        taggedFlac(path("loud.flac"), 0.1 * std::pow(10.0, 8.0 / 20.0), "-3.00 dB", "0.4", "-1.00 dB", "0.4");
    ASSERT_FALSE(quiet.empty());
    ASSERT_FALSE(loud.empty());
    // Renders both songs under the settings in force at the moment of the call, so the same lambda
    // serves after each change of mode.
    const auto difference = [&] { return levelDb(render(loud)) - levelDb(render(quiet)); };

    ASSERT_TRUE(ok(vbmp3_setReplayGain(2, 0, 0, 1)));
    EXPECT_NEAR(difference(), 8.0, 0.02) << "album gain keeps the album as mastered";
    ASSERT_TRUE(ok(vbmp3_setReplayGain(1, 0, 0, 1)));
    EXPECT_NEAR(difference(), 0.0, 0.02) << "track gain evens the songs";

    // Mode 3 picks between the two gains by the play order, so the same files must give both
    // results with only vbmp3_setOrderedPlay changed between them.
    ASSERT_TRUE(ok(vbmp3_setReplayGain(3, 0, 0, 1)));
    vbmp3_setOrderedPlay(1);
    EXPECT_NEAR(difference(), 8.0, 0.02) << "automatic, in order: album gain";
    vbmp3_setOrderedPlay(0);
    EXPECT_NEAR(difference(), 0.0, 0.02) << "automatic, random play: track gain";

    // What the open file gets follows the settings at once.
    TrackInfo info{};
    // The mode is still 3 with random play, so the quiet song starts at its track gain of +5 dB.
    // Ordered play then moves it to the album's -1 dB and mode 0 to 0 dB, all without opening the
    // file again.
    ASSERT_TRUE(ok(vbmp3_open(quiet.c_str(), &info)));
    EXPECT_NEAR(appliedDb(), 5.0, 0.005);
    vbmp3_setOrderedPlay(1);
    EXPECT_NEAR(appliedDb(), -1.0, 0.005);
    ASSERT_TRUE(ok(vbmp3_setReplayGain(0, 0, 0, 1)));
    EXPECT_NEAR(appliedDb(), 0.0, 0.005);
    vbmp3_close();
    int ignored = 0;
    // With the file closed there is no gain to tell, and the call must fail instead of returning
    // an old one.
    EXPECT_FALSE(ok(vbmp3_getReplayGain(&ignored))) << "no file open";
}

TEST_F(Loudness, ValuesOutOfRangeChangeNothing)
{
    const std::string file = taggedFlac(path("r.flac"), 0.25, "-6.00 dB", "0.25");
    ASSERT_TRUE(ok(vbmp3_setReplayGain(1, 20, 0, 1)));
    // Each row breaks one value: a mode outside 0 to 3, or a pre-amp or untagged gain one step
    // past 120 tenths, that is 12 dB, either way.
    const int Bad[][3] = {{4, 0, 0}, {-1, 0, 0}, {1, 121, 0}, {1, -121, 0}, {1, 0, 121}, {1, 0, -121}};
    for (const auto &b : Bad)
        EXPECT_FALSE(ok(vbmp3_setReplayGain(b[0], b[1], b[2], 1)));
    TrackInfo info{};
    ASSERT_TRUE(ok(vbmp3_open(file.c_str(), &info)));
    // The tag's -6 dB plus the accepted pre-amp of 2 dB gives -4, which shows that the refused
    // calls left the earlier settings whole.
    EXPECT_NEAR(appliedDb(), -4.0, 0.005);
}

TEST_F(Loudness, AFullScaleTrackLiftedSixDecibelsNeverClips)
{
    // A tone peaking at full scale whose tag asks for +6 dB.
    const std::string file = taggedFlac(path("full.flac"), 1.0, "+6.00 dB", "1.000000");
    ASSERT_FALSE(file.empty());
    ASSERT_TRUE(ok(vbmp3_setReplayGain(1, 0, 0, 1)));
    const Sound out = render(file);
    ASSERT_EQ(out.rate, kRate);
    double top = 0;
    for (float v : out.samples)
        top = std::max(top, static_cast<double>(std::fabs(v)));
    EXPECT_LE(top, 1.0);
    EXPECT_GT(top, 0.99) << "held at full scale, not below it";
    // The pre-amp may not lift it either.
    ASSERT_TRUE(ok(vbmp3_setReplayGain(1, 120, 0, 1)));
    // Tag and pre-amp now ask for 6 + 12 = 18 dB together; the guard has to act on the sum, not on
    // the tag's gain alone.
    for (float v : render(file).samples)
        ASSERT_LE(std::fabs(v), 1.0f);
}

TEST_F(Loudness, OffPassesTheSoundBitForBit)
{
    // A tagged song rendered with the gain off is exactly the song, whatever
    // the other settings say; so is an untagged one.
    const std::string tagged = taggedFlac(path("t.flac"), 0.5, "-6.00 dB", "0.5", "+3.00 dB", nullptr);
    ASSERT_FALSE(tagged.empty());
    ASSERT_TRUE(writeToneMp3(path("t.mp3"), 440, 1.0));
    ASSERT_TRUE(tagMpeg(
        path("t.mp3"),
        [](TagLib::MPEG::File &f) { addTxxx(f.ID3v2Tag(true), "REPLAYGAIN_TRACK_GAIN", "-6.00 dB"); },
        TagLib::MPEG::File::ID3v2));
    // MP3 is lossy, so its render cannot be compared with the samples that went in. The same tone
    // encoded again without a tag serves as the reference instead.
    const Sound plainMp3 = [&] {
        const std::string untagged = path("u.mp3");
        EXPECT_TRUE(writeToneMp3(untagged, 440, 1.0));
        return render(untagged);
    }();
    // The FLAC is read here without going through render, so the comparison below is with the
    // stored samples themselves.
    const Sound source = readWav(tagged);
    // The other values are set to their upper limits and the guard is off, so that any of them
    // leaking into mode 0 would change the samples.
    ASSERT_TRUE(ok(vbmp3_setReplayGain(0, 120, 120, 0)));
    const Sound flacOut = render(tagged);
    // The lengths are compared first, so a lost or added sample is reported as a count and not
    // just as unequal sound.
    ASSERT_EQ(flacOut.samples.size(), source.samples.size());
    EXPECT_TRUE(flacOut.samples == source.samples);
    const Sound mp3Out = render(path("t.mp3"));
    EXPECT_TRUE(mp3Out.samples == plainMp3.samples) << "the same sound as the same file without its tag";
}

TEST_F(Loudness, AChangeWhilePlayingGlidesWithoutAClick)
{
    // A 60 s song: the change is made while it plays, heard from the next
    // blocks as a glide, never as a step.
    const std::string file = path("long.flac");
    // The tone is low on purpose: at 50 Hz its own movement is at most about 0.0018 a sample,
    // small enough for a sudden change of level to stand out.
    ASSERT_TRUE(writeFlac(file, toneSamples(50, 60.0, kRate, 2, 0.25)));
    ASSERT_TRUE(
        tagFlac(file, [](TagLib::Ogg::XiphComment &c) { c.addField("REPLAYGAIN_TRACK_GAIN", "-12 dB"); }));
    const std::string out = path("glide.wav");
    ASSERT_TRUE(ok(vbmp3_setOutput(("wav:" + out).c_str())));
    TrackInfo info{};
    ASSERT_TRUE(ok(vbmp3_open(file.c_str(), &info)));
    vbmp3_play();
    // Once a second has been heard it has been rendered without the gain;
    // the change comes while the rest is still to be rendered.
    while (vbmp3_getPlaySamples() < kRate) {
        int position = 0;
        ASSERT_EQ(vbmp3_getState(&position), 1) << "the song ended before a second of it was heard";
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(ok(vbmp3_setReplayGain(1, 0, 0, 1))); // while it plays: off -> -12 dB
    ASSERT_TRUE(waitForState(0, 60000));
    vbmp3_close();
    const Sound s = readWav(out);
    ASSERT_EQ(s.rate, kRate);
    const std::vector<float> x = s.channel(0);
    // The windows below take kRate samples from each end, so there must be at least that many.
    ASSERT_GT(x.size(), static_cast<size_t>(kRate));
    // A 50 Hz tone at 0.25 moves at most 0.25 * 2 pi * 50 / rate a sample,
    // and a glide adds its own slope: no more than the whole change (0.75 of
    // the level) over 5 ms, far quicker than the glide. A step of the level
    // would move by up to 0.19 at once.
    const double maxStep = 0.25 * 2 * M_PI * 50 / kRate * 1.05 + 0.25 * 0.75 / (0.005 * kRate);
    EXPECT_NEAR(db(rms(std::vector<float>(x.begin(), x.begin() + kRate))) - db(0.25 / std::sqrt(2.0)), 0.0,
                0.05)
        << "the first second was heard before the change";
    // maxStep comes to about 0.0027: 0.0019 for the tone with 5 percent to spare, and 0.0009 for
    // the glide. A sudden step near a peak of the tone would be some seventy times that. The loop
    // starts at 1 because each sample is compared with the one before it.
    for (size_t i = 1; i < x.size(); ++i)
        ASSERT_LE(std::fabs(x[i] - x[i - 1]), maxStep) << "at frame " << i;
    // The last second must have settled at the full -12 dB, which shows that the glide reaches its
    // end.
    EXPECT_NEAR(db(rms(std::vector<float>(x.end() - kRate, x.end()))) - db(0.25 / std::sqrt(2.0)), -12.0,
                0.05);
}

// Songs at -30, -23 and -14 LUFS with ReplayGain 2.0 track gains (-18 LUFS
// reference) come out at -18 LUFS plus the pre-amp in track mode. The gains
// are written by loudgain where the machine has it, else computed here.
TEST_F(Loudness, TrackModeLevelsPinkNoiseToTheReference)
{
    const bool haveLoudgain = !QStandardPaths::findExecutable("loudgain").isEmpty();
    if (!haveLoudgain && testsupport::fixturesRequired())
        ADD_FAILURE() << "loudgain is missing; LIRANDEL_REQUIRE_FIXTURES=1 needs it";
    for (const double target : {-30.0, -23.0, -14.0}) {
        SCOPED_TRACE(target);
        std::vector<float> noise = pinkNoise(6.0, 11);
        // A change of level in decibels moves the loudness by the same number of LU. Noise
        // measured at -20 LUFS with a target of -30 needs -10 dB, a factor of about 0.316.
        const double scale = std::pow(10.0, (target - lufs(noise, kRate)) / 20.0);
        for (float &v : noise)
            v = static_cast<float>(v * scale);
        ASSERT_NEAR(lufs(noise, kRate), target, 0.01);
        const std::string file = path("pink.flac");
        ASSERT_TRUE(writeFlac(file, noise));
        if (haveLoudgain) {
            QProcess p;
            p.start("loudgain", {"-q", "-s", "e", QString::fromStdString(file)});
            ASSERT_TRUE(p.waitForFinished(60000));
            ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        } else {
            // The loudness is measured on the written file, after the rounding to 16 bits. At -30
            // LUFS the gain comes out near +12 dB, at -14 near -4 dB.
            const std::string gain = std::to_string(-18.0 - lufs(readWav(file).samples, kRate)) + " dB";
            ASSERT_TRUE(tagFlac(file, [&](TagLib::Ogg::XiphComment &c) {
                c.addField("REPLAYGAIN_TRACK_GAIN", gain.c_str());
            }));
        }
        // Makes sure a gain is really stored, so the levels below are not those of an untagged
        // file.
        ASSERT_TRUE(ReplayGain::read(file).trackGain);
        for (const int preamp : {0, 30}) {
            SCOPED_TRACE(preamp);
            // The guard is off because the quietest song is lifted by about 12 dB, or 15 with the
            // pre-amp, and a cap set by its peak would keep it from reaching the level expected.
            ASSERT_TRUE(ok(vbmp3_setReplayGain(1, preamp, 0, 0)));
            const Sound out = render(file);
            ASSERT_EQ(out.rate, kRate);
            // The pre-amp is in tenths, so the two rounds expect -18 and -15 LUFS, whatever level
            // the song started from.
            EXPECT_NEAR(lufs(out.samples, kRate), -18.0 + preamp / 10.0, 0.2);
        }
    }
}

// Tags written by the usual tools, when the machine has them (CI installs
// them): mp3gain's APEv2 tag and loudgain's ID3v2 frames are read.
TEST_F(Loudness, TagsOfTheUsualToolsAreRead)
{
    for (const char *tool : {"mp3gain", "loudgain"}) {
        SCOPED_TRACE(tool);
        if (QStandardPaths::findExecutable(tool).isEmpty()) {
            if (testsupport::fixturesRequired())
                ADD_FAILURE() << tool << " is missing; LIRANDEL_REQUIRE_FIXTURES=1 needs it";
            // Goes on to the next tool, so one that is missing does not keep the other from being
            // tested.
            continue;
        }
        // Each tool gets a file named after it, so neither reads or changes the other's tags.
        const std::string file = path(std::string(tool) + ".mp3");
        ASSERT_TRUE(writeToneMp3(file, 1000, 3.0, kRate, 2, 192, 0.5));
        QProcess p;
        // The name is made a std::string first, because comparing two char pointers with == would
        // compare addresses, not text.
        const QStringList args = std::string(tool) == "mp3gain"
                                     ? QStringList{"-q", "-s", "a", QString::fromStdString(file)}
                                     : QStringList{"-q", "-s", "i", QString::fromStdString(file)};
        p.start(tool, args);
        ASSERT_TRUE(p.waitForFinished(60000));
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        const StoredGain g = ReplayGain::read(file);
        ASSERT_TRUE(g.trackGain);
        ASSERT_TRUE(g.trackPeak);
        // A 1 kHz tone at half scale is loud: both tools ask for it to come down.
        EXPECT_LT(*g.trackGain, -3.0);
        // The tone went in with a peak of 0.5, but lossy encoding shifts the decoded peak a
        // little, so anything from 0.44 to 0.56 passes.
        EXPECT_NEAR(*g.trackPeak, 0.5, 0.06);
    }
}

} // namespace
} // namespace enginetest
