// ReplayGain 2.0 values written into songs by the engine: read back by the
// engine and by mutagen, with the audio bytes and the other fields untouched,
// and songs of known loudness tagged from the engine's own measurement heard
// at the reference.
#include <gtest/gtest.h>

#include <sndfile.h>
#include <taglib/flacfile.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/textidentificationframe.h>
#include <taglib/vorbisfile.h>
#include <taglib/wavfile.h>
#include <taglib/xiphcomment.h>

#include <QFile>
#include <QProcess>
#include <cmath>
#include <cstring>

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

// Rate of the generated signals, except the Opus tone; the loudness test also requires the
// rendered output to have it.
constexpr int kRate = 44100;

// Reads a little-endian 32-bit number. Each byte goes through uint8_t first, since a signed char
// of 0x80 or more would spread its sign over the higher bits. The caller makes sure that four
// bytes exist at the given place.
uint32_t le32(const std::string &b, size_t at)
{
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
           uint32_t(uint8_t(b[at + 3])) << 24;
}

// The bytes of the file that are sound, told by the container's own layout.
std::string audioBytes(const std::string &file)
{
    const std::string b = readBytes(file);
    // An ID3v2 size holds seven bits per byte and leaves out the ten-byte header: size bytes 00 00
    // 02 01 give 2 * 128 + 1 = 257, so the sound starts at 267. Flag 0x10 announces a footer of
    // ten more bytes.
    if (b.compare(0, 3, "ID3") == 0 && b.size() > 10) {
        size_t size = 0;
        for (int i = 6; i < 10; ++i)
            size = (size << 7) | (uint8_t(b[i]) & 0x7F);
        return b.substr(10 + size + ((uint8_t(b[5]) & 0x10) ? 10 : 0));
    }
    if (b.compare(0, 4, "fLaC") == 0) {
        // Walks the metadata blocks that follow the four-byte marker. Each has a flag bit for the
        // last block, then a 24-bit big-endian length that excludes its own four-byte header: a
        // first block of 34 bytes moves the place from 4 to 42. Tags and padding may change size
        // here without touching the frames after them.
        size_t at = 4;
        for (bool last = false; !last && at + 4 <= b.size();) {
            last = uint8_t(b[at]) & 0x80;
            at +=
                4 + (size_t(uint8_t(b[at + 1])) << 16 | size_t(uint8_t(b[at + 2])) << 8 | uint8_t(b[at + 3]));
        }
        return b.substr(at);
    }
    if (b.compare(0, 4, "RIFF") == 0) {
        // Chunks start after the 12-byte RIFF header and are padded to an even length: one of 5
        // bytes takes 8 + 5 + 1 = 14. Only the data chunk's payload is returned, so tag chunks
        // before or after it do not count.
        for (size_t at = 12; at + 8 <= b.size(); at += 8 + le32(b, at + 4) + (le32(b, at + 4) & 1))
            if (b.compare(at, 4, "data") == 0)
                return b.substr(at + 8, le32(b, at + 4));
    }
    // Ogg files end up here too, tags included, which is why the test compares those by their
    // decoded samples.
    return b; // MPEG without a tag: all of it
}

// Takes plain dB and linear peaks and hands the engine whole hundredths of a dB and
// hundred-thousandths of full scale: -6.54 becomes -654 and 0.31623 becomes 31623. Rounding
// matters, because a product just short of a whole number would lose a step if truncated.
bool writeGains(const std::string &file, double trackGain, double trackPeak, bool album = false,
                double albumGain = 0, double albumPeak = 0)
{
    return ok(vbmp3_writeReplayGain(file.c_str(), int(std::lround(trackGain * 100)),
                                    int(std::lround(trackPeak * 100000)), album ? 1 : 0,
                                    int(std::lround(albumGain * 100)), int(std::lround(albumPeak * 100000))));
}

// The four values as mutagen reads them from the file: "gain peak gain peak",
// "-" for one that is missing.
QString mutagenGains(const std::string &file)
{
    // ID3 tags are asked for TXXX frames with an upper-case description, the other tags for the
    // lower-case name. Spaces inside a value become underscores, so each value stays one word in
    // the printed line.
    static const char *script = R"(import sys, mutagen
f = mutagen.File(sys.argv[1])
t = f.tags
out = []
for n in ('replaygain_track_gain', 'replaygain_track_peak', 'replaygain_album_gain', 'replaygain_album_peak'):
    v = '-'
    if t is not None:
        if hasattr(t, 'getall'):
            fr = t.getall('TXXX:' + n.upper())
            if fr:
                v = fr[0].text[0]
        elif n in t:
            v = t[n][0]
    out.append(v.replace(' ', '_'))
print(' '.join(out))
)";
    QProcess p;
    const QString python = QFile::exists(QStringLiteral("/usr/bin/python3"))
                               ? QStringLiteral("/usr/bin/python3")
                               : QStringLiteral("python3");
    p.start(python, {QStringLiteral("-c"), QString::fromUtf8(script), QString::fromStdString(file)});
    // This also covers an interpreter that cannot be started. The text returned equals no expected
    // value, so the comparison fails and shows it.
    if (!p.waitForFinished(60000))
        return QStringLiteral("(mutagen did not finish)");
    // Standard error is appended so that a Python traceback, such as one for a missing mutagen,
    // appears in the failed comparison.
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed() +
           QString::fromUtf8(p.readAllStandardError());
}

class GainTags : public EngineTest
{
};

// Makes one file per container, notes its sound once before any write, then writes gains twice and
// compares with that first state each time, so damage from either write shows.
TEST_F(GainTags, WrittenGainsReadBackEverywhereWithTheAudioAndTheOtherFieldsKept)
{
    const std::vector<float> tone = toneSamples(440, 1.0, kRate, 2, 0.3);
    const struct {
        const char *name;
        bool (*make)(const std::string &, const std::vector<float> &);
        bool decodedOnly; // Ogg pages may be renumbered: the sound is compared as decoded
    } Kinds[] = {
        {"untagged.mp3",
         [](const std::string &f, const std::vector<float> &s) { return writeMp3(f, s, kRate, 2, 128); },
         false},
        {"titled.mp3",
         [](const std::string &f, const std::vector<float> &s) {
             if (!writeMp3(f, s, kRate, 2, 128))
                 return false;
             TagLib::MPEG::File file(f.c_str(), false);
             file.ID3v2Tag(true)->setTitle("Kept title");
             // An older gain under a lower-case description, which the write has to replace:
             // reading must give -6.54 and not 9.99. The tag owns the frame once it is added, so
             // it is not deleted here.
             auto *old = new TagLib::ID3v2::UserTextIdentificationFrame(TagLib::String::Latin1);
             old->setDescription("replaygain_track_gain");
             old->setText("+9.99 dB");
             file.ID3v2Tag()->addFrame(old);
             return file.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripNone, TagLib::ID3v2::v3);
         },
         false},
        {"song.flac",
         [](const std::string &f, const std::vector<float> &s) {
             if (!writeSndfile(f, s, kRate, 2, SF_FORMAT_FLAC | SF_FORMAT_PCM_16))
                 return false;
             TagLib::FLAC::File file(f.c_str(), false);
             file.xiphComment(true)->addField("TITLE", "Kept title");
             // A leftover album gain without its peak, to be replaced by the first write and gone
             // after the track-only one.
             file.xiphComment()->addField("replaygain_album_gain", "+9.99 dB");
             return file.save();
         },
         false},
        {"song.ogg",
         [](const std::string &f, const std::vector<float> &s) {
             if (!writeSndfile(f, s, kRate, 2, SF_FORMAT_OGG | SF_FORMAT_VORBIS))
                 return false;
             TagLib::Ogg::Vorbis::File file(f.c_str(), false);
             file.tag()->addField("TITLE", "Kept title");
             return file.save();
         },
         true},
        {"song.opus",
         // Opus plays at 48 kHz: its own tone.
         [](const std::string &f, const std::vector<float> &) {
             return writeSndfile(f, toneSamples(440, 1.0, 48000, 2, 0.3), 48000, 2,
                                 SF_FORMAT_OGG | SF_FORMAT_OPUS);
         },
         true},
        {"song.wav",
         [](const std::string &f, const std::vector<float> &s) {
             if (!writeWav(f, s, kRate, 2))
                 return false;
             TagLib::RIFF::WAV::File file(f.c_str(), false);
             file.InfoTag()->setTitle("Kept title");
             return file.save(TagLib::RIFF::WAV::File::Info);
         },
         false},
    };
    for (const auto &k : Kinds) {
        SCOPED_TRACE(k.name);
        const std::string file = path(k.name);
        ASSERT_TRUE(k.make(file, tone));
        const std::string audio = audioBytes(file);
        const Sound decoded = readWav(file);
        // The album write comes first so that the track-only write has album values to remove.
        for (const bool album : {true, false}) {
            SCOPED_TRACE(album ? "with album" : "track only");
            ASSERT_TRUE(writeGains(file, -6.54, 0.31623, album, -7.25, 0.5)) << lastError();
            const StoredGain g = ReplayGain::read(file);
            // Fatal, because the lines below dereference both optionals.
            ASSERT_TRUE(g.trackGain && g.trackPeak);
            EXPECT_DOUBLE_EQ(*g.trackGain, -6.54);
            EXPECT_DOUBLE_EQ(*g.trackPeak, 0.31623);
            EXPECT_EQ(g.albumGain.has_value(), album) << "an older album gain does not stay";
            if (album) {
                EXPECT_DOUBLE_EQ(*g.albumGain, -7.25);
                EXPECT_DOUBLE_EQ(*g.albumPeak, 0.5);
            }
            // Gains are stored with two decimals and the unit, peaks with six decimals.
            EXPECT_EQ(mutagenGains(file), album ? QStringLiteral("-6.54_dB 0.316230 -7.25_dB 0.500000")
                                                : QStringLiteral("-6.54_dB 0.316230 - -"));
            if (k.decodedOnly) {
                EXPECT_EQ(readWav(file).samples, decoded.samples);
            } else {
                // Compared inside EXPECT_TRUE, so a failure does not print whole files.
                EXPECT_TRUE(audioBytes(file) == audio) << "the audio bytes changed";
            }
            TagInfo tag{};
            // These two kinds were made without a title.
            if (std::string(k.name) != "untagged.mp3" && std::string(k.name) != "song.opus") {
                ASSERT_TRUE(ok(vbmp3_getFileTagInfoEX(file.c_str(), &tag)));
                EXPECT_STREQ(tag.Title, "Kept title");
            }
        }
    }
    // An RMP's tag has nowhere to keep them; a file that is no sound is not touched.
    ASSERT_TRUE(writeBytes(path("junk.mp3"), randomBytes(3000, 4)));
    EXPECT_FALSE(writeGains(path("junk.mp3"), -3, 0.5));
    // The same size and seed produce the same bytes again, so no copy of the original is needed.
    EXPECT_EQ(readBytes(path("junk.mp3")), randomBytes(3000, 4));
    // 7000 means +70.00 dB.
    EXPECT_FALSE(ok(vbmp3_writeReplayGain(path("song.flac").c_str(), 7000, 0, 0, 0, 0))) << "out of range";
}

// What the program's scan does: measure, write ReplayGain 2.0 values, and in
// track mode every song is heard at -18 LUFS plus the pre-amp; in album mode
// the songs of one album keep their differences.
TEST_F(GainTags, SongsTaggedFromTheirMeasurementAreHeardAtTheReference)
{
    const double targets[] = {-30.0, -23.0, -14.0};
    std::vector<std::string> files;
    int set = 0;
    // Songs measured under one set also add up to the album's loudness, which has to be fetched
    // before the set is ended.
    ASSERT_TRUE(ok(vbmp3_loudnessBegin(&set)));
    std::vector<std::pair<int, int>> measured;
    for (size_t i = 0; i < std::size(targets); ++i) {
        std::vector<float> sound = i == 1 ? musicLike(10.0, 3) : pinkNoise(6.0, unsigned(i + 20));
        scaleTo(sound, kRate, targets[i]);
        files.push_back(path("album" + std::to_string(i) + ".flac"));
        ASSERT_TRUE(writeSndfile(files.back(), sound, kRate, 2, SF_FORMAT_FLAC | SF_FORMAT_PCM_24));
        int loudness = 0, peak = 0;
        ASSERT_TRUE(ok(vbmp3_measureLoudness(set, files.back().c_str(), &loudness, &peak, nullptr, nullptr)));
        measured.emplace_back(loudness, peak);
    }
    int albumLoudness = 0, albumPeak = 0;
    ASSERT_TRUE(ok(vbmp3_loudnessTotal(set, &albumLoudness, &albumPeak)));
    vbmp3_loudnessEnd(set);
    // Loudness is in hundredths of LUFS, so -1800 is the reference: a song measured at -2300 gets
    // 500, or +5.00 dB, and one at -1400 gets -400. All songs receive the same album gain and
    // peak.
    for (size_t i = 0; i < files.size(); ++i)
        ASSERT_TRUE(ok(vbmp3_writeReplayGain(files[i].c_str(), -1800 - measured[i].first, measured[i].second,
                                             1, -1800 - albumLoudness, albumPeak)));
    std::vector<double> albumHeard;
    for (size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(files[i]);
        // The pre-amp is in tenths of a dB: -30 lowers the expected loudness from -18 to -21 LUFS.
        for (const int preamp : {0, -30}) {
            ASSERT_TRUE(ok(vbmp3_setReplayGain(1, preamp, 0, 0)));
            const Sound out = render(files[i]);
            ASSERT_EQ(out.rate, kRate);
            EXPECT_NEAR(lufs(out.samples, kRate), -18.0 + preamp / 10.0, 0.2);
        }
        // Mode 2 applies the album gain, where mode 1 above applied each song's own.
        ASSERT_TRUE(ok(vbmp3_setReplayGain(2, 0, 0, 0)));
        albumHeard.push_back(lufs(render(files[i]).samples, kRate));
    }
    // The shared album gain cancels out in a difference, so the original steps must remain: 7 dB
    // from the first song to the second and 16 dB from the first to the third.
    EXPECT_NEAR(albumHeard[1] - albumHeard[0], targets[1] - targets[0], 0.1);
    EXPECT_NEAR(albumHeard[2] - albumHeard[0], targets[2] - targets[0], 0.1);
}

} // namespace
} // namespace enginetest
