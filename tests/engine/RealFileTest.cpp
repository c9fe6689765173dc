// Files as other programs write them: every tag layout, MPEG version, RIFF
// wrapper and WAV encoding opens with the right TrackInfo and tag, plays to its
// end, and takes a new tag without losing a frame.
#include <gtest/gtest.h>

#include <sndfile.h>

#include <cstdio>

#include "PlaybackHelpers.h"
#include "RealFiles.h"

namespace enginetest
{
namespace
{

std::string v23Frames(const std::string &title)
{
    return id3v2TextFrame(3, "TIT2", title) + id3v2TextFrame(3, "TPE1", "Someone") +
           id3v2TextFrame(3, "TRCK", "4/12");
}

// Bytes inside a tag that look like MPEG audio: a stretch of real frames, as
// an embedded file or picture may hold. Decoded as audio they add sound.
std::string framesInATag()
{
    // The cbr stream is about 48,000 bytes (3 s at 128 kbit/s), so this cut stays inside it.
    // Decoded, it would add about 1.25 s, some 55,000 frames, far beyond any slack in the table.
    const std::string &s = stream("cbr");
    return s.substr(s.size() / 3, 20000);
}

// A 1.5 MB picture frame whose bytes hold sync words everywhere.
std::string largePictureTag()
{
    // The explicit 14 keeps the NUL bytes, the first of which would otherwise end the literal:
    // encoding 0, the MIME type and its NUL, picture type 3, and the NUL of an empty description.
    const std::string picture = std::string("\0image/jpeg\0\x03\0", 14) + randomBytes(1500000, 3);
    const auto size = static_cast<unsigned>(picture.size());
    // A version 2.3 frame size is plain big-endian, eight bits to the byte: 1,500,014 becomes 00
    // 16 E3 6E. The two zero bytes added after it are the frame's flags.
    const std::string be{static_cast<char>(size >> 24), static_cast<char>((size >> 16) & 0xFF),
                         static_cast<char>((size >> 8) & 0xFF), static_cast<char>(size & 0xFF)};
    return id3v2Tag(3, 0, v23Frames("Cover") + "APIC" + be + std::string(2, '\0') + picture);
}

enum class Rate { Exact, StreamAverage, FileAverage };

// The name serves as test name, file name and, when title is null, expected track name, so it must
// be unique and hold just letters, digits and underscores.
struct RealCase {
    const char *name;
    Maker make;
    int channels;
    int rate;
    Rate bitRateKind;
    int bitRate; // for Exact
    long frames;
    long slack;        // frames the length may run over (encoder delay and padding without a tag)
    const char *title; // the tag's title; nullptr: the file has none and shows its name
};

// Two MPEG-1 Layer III frames of 1152 samples, or four of the 576-sample frames that MPEG-2 and
// 2.5 use.
constexpr long kNoTagSlack = 2304;

// The makers build nothing until a test calls them, so no encoding happens while the table is
// initialised. Exact PCM rates are cut to whole kbit/s: 44100 * 2 * 16 / 1000 = 1411.2 gives 1411.
const RealCase kCases[] = {
    // MPEG versions, rates, channel modes and frame headers.
    {"mpeg1_cbr_with_info_header", mpeg("cbr"), 2, 44100, Rate::Exact, 128, 132300, 0, nullptr},
    {"mpeg1_vbr_with_xing_header", mpeg("vbr"), 2, 44100, Rate::StreamAverage, 0, 132300, 0, nullptr},
    {"mpeg1_vbr_without_xing_header", mpeg("vbr-untagged"), 2, 44100, Rate::StreamAverage, 0, 132300,
     kNoTagSlack, nullptr},
    {"mpeg2_16k_mono", mpeg("mpeg2-16k-mono"), 1, 16000, Rate::Exact, 32, 48000, kNoTagSlack, nullptr},
    {"mpeg25_11k_stereo", mpeg("mpeg25-11k"), 2, 11025, Rate::Exact, 32, 33075, kNoTagSlack, nullptr},
    {"mpeg25_8k_mono", mpeg("mpeg25-8k-mono"), 1, 8000, Rate::Exact, 16, 24000, kNoTagSlack, nullptr},
    {"mpeg1_free_format", mpeg("free"), 2, 44100, Rate::Exact, 200, 88200, kNoTagSlack, nullptr},
    {"junk_before_the_first_frame", mpeg("cbr", [] { return randomBytes(3000, 11); }), 2, 44100, Rate::Exact,
     128, 132300, 0, nullptr},
    // ID3v2 in its versions and flags.
    {"id3v22",
     mpeg("cbr",
          [] { return id3v2Tag(2, 0, id3v2TextFrame(2, "TT2", "Two Two") + id3v2TextFrame(2, "TP1", "X")); }),
     2, 44100, Rate::Exact, 128, 132300, 0, "Two Two"},
    {"id3v23_with_padding",
     mpeg("cbr", [] { return id3v2Tag(3, 0, v23Frames("Padded") + std::string(4000, '\0')); }), 2, 44100,
     Rate::Exact, 128, 132300, 0, "Padded"},
    {"id3v23_extended_header",
     mpeg("cbr",
          [] {
              // The extended header's size, 6, leaves out its own four bytes; then come two flag
              // bytes and the padding size, 0x3E8 = 1000, which must match the zeros appended at
              // the end.
              return id3v2Tag(3, 0x40,
                              std::string("\0\0\0\x06\0\0\0\0\x03\xE8", 10) + v23Frames("Extended") +
                                  std::string(1000, '\0'));
          }),
     2, 44100, Rate::Exact, 128, 132300, 0, "Extended"},
    {"id3v23_extended_header_unsynchronised",
     mpeg("cbr",
          [] {
              // 0xC0 sets the unsynchronisation and extended header bits, so the scheme runs over
              // the extended header too. Two zeros go into the PRIV bytes, before FB and before
              // E0; the tag size counts them, the frame size does not.
              return id3v2Tag(
                  3, 0xC0,
                  unsynchronise(std::string("\0\0\0\x06\0\0\0\0\0\0", 10) + v23Frames("Both") +
                                id3v2TextFrame(3, "PRIV", std::string("x\0\xFF\xFB\x90\xFF\xE0", 7))));
          }),
     2, 44100, Rate::Exact, 128, 132300, 0, "Both"},
    {"id3v23_unsynchronised",
     mpeg("cbr",
          [] {
              // The last FF ends the tag body, so it gets a zero too; otherwise it could form a
              // false sync with the first byte of audio behind the tag.
              return id3v2Tag(
                  3, 0x80,
                  unsynchronise(v23Frames("Unsynced") +
                                id3v2TextFrame(3, "PRIV", std::string("x\0\xFF\xFB\x90\x64\xFF", 7))));
          }),
     2, 44100, Rate::Exact, 128, 132300, 0, "Unsynced"},
    {"id3v24_with_footer",
     mpeg("cbr",
          [] {
              // The tag size leaves out both header and footer: the frames take 17 + 12 = 29
              // bytes, so the footer starts at byte 39 and the audio at 49.
              const std::string tag =
                  id3v2Tag(4, 0x10, id3v2TextFrame(4, "TIT2", "足跡") + id3v2TextFrame(4, "TPE1", "A"));
              return tag + "3DI" + tag.substr(3, 7);
          }),
     2, 44100, Rate::Exact, 128, 132300, 0, "足跡"},
    {"id3v24_extended_header",
     mpeg("cbr",
          [] {
              // In version 2.4 the extended header's size counts itself: 6 is the four size bytes,
              // the number of flag bytes and one empty flag byte.
              return id3v2Tag(4, 0x40,
                              std::string("\0\0\0\x06\x01\0", 6) + id3v2TextFrame(4, "TIT2", "Four"));
          }),
     2, 44100, Rate::Exact, 128, 132300, 0, "Four"},
    {"id3v23_large_picture", mpeg("vbr", largePictureTag), 2, 44100, Rate::StreamAverage, 0, 132300, 0,
     "Cover"},
    {"two_id3v2_tags_one_large",
     mpeg("cbr",
          [] {
              return id3v2Tag(3, 0, v23Frames("First")) +
                     id3v2Tag(3, 0, v23Frames("Second") + std::string(100000, '\0'));
          }),
     2, 44100, Rate::Exact, 128, 132300, 0, "First"},
    // Tags at the end, holding bytes that look like audio.
    {"apev2_and_id3v1_at_the_end",
     mpeg("vbr", {},
          [] {
              // With both tags present the ID3v1 title is the one expected, and a slack of 0 means
              // no frame from the cover may be counted.
              return apeTag({{"Title", "Ape"}, {"Cover Art (Front)", framesInATag()}}) +
                     id3v1Tag("Old", "B", 17, 3);
          }),
     2, 44100, Rate::StreamAverage, 0, 132300, 0, "Old"},
    {"apev2_only_behind_a_stream_without_xing",
     mpeg("vbr-untagged", {},
          [] {
              return apeTag({{"Title", "Ape Title"}, {"Cover Art (Front)", framesInATag()}});
          }),
     2, 44100, Rate::StreamAverage, 0, 132300, kNoTagSlack, "Ape Title"},
    // RIFF forms around MPEG audio.
    {"riff_wave_with_mpeg_layer3",
     [](const std::string &) {
         const std::string &s = stream("cbr");
         return Built{riffFile("WAVE", riffChunk("fmt ", mpegWaveFormat()) + riffChunk("fact", le32(132300)) +
                                           riffChunk("data", s)),
                      s.size()};
     },
     2, 44100, Rate::Exact, 128, 132300, 0, nullptr},
    {"rmp_with_a_wrong_riff_size",
     [](const std::string &) {
         // Bytes 4 to 7 are the RIFF size field. 12345 is well short of the roughly 48,000 bytes
         // of audio, yet all 132,300 frames are expected.
         std::string f =
             riffFile("RMP3", riffChunk("data", stream("cbr")) + infoList(riffChunk("INAM", "Rmp\0")));
         return Built{f.replace(4, 4, le32(12345)), stream("cbr").size()};
     },
     2, 44100, Rate::Exact, 128, 132300, 0, "Rmp"},
    {"rmp_with_an_iid3_chunk",
     [](const std::string &) {
         return Built{riffFile("RMP3", riffChunk("data", stream("cbr")) +
                                           infoList(riffChunk("IID3", id3v1Tag("From Iid3", "C", 12, 1)))),
                      stream("cbr").size()};
     },
     2, 44100, Rate::Exact, 128, 132300, 0, "From Iid3"},
    // WAV encodings and layouts.
    {"wav_extensible", wav(SF_FORMAT_WAVEX, SF_FORMAT_PCM_16, 2.0, 44100, 2), 2, 44100, Rate::Exact, 1411,
     88200, 0, nullptr},
    {"wav_alaw", wav(SF_FORMAT_WAV, SF_FORMAT_ALAW, 2.0, 44100, 2), 2, 44100, Rate::FileAverage, 0, 88200, 0,
     nullptr},
    {"wav_ulaw", wav(SF_FORMAT_WAV, SF_FORMAT_ULAW, 2.0, 44100, 1), 1, 44100, Rate::FileAverage, 0, 88200, 0,
     nullptr},
    {"wav_ima_adpcm", wav(SF_FORMAT_WAV, SF_FORMAT_IMA_ADPCM, 2.0, 44100, 2), 2, 44100, Rate::FileAverage, 0,
     88200, 2048, nullptr},
    {"wav_ms_adpcm", wav(SF_FORMAT_WAV, SF_FORMAT_MS_ADPCM, 2.0, 44100, 2), 2, 44100, Rate::FileAverage, 0,
     88200, 2048, nullptr},
    {"wav_gsm610", wav(SF_FORMAT_WAV, SF_FORMAT_GSM610, 3.0, 8000, 1), 1, 8000, Rate::FileAverage, 0, 24000,
     320, nullptr},
    {"wav_96k_24bit", wav(SF_FORMAT_WAV, SF_FORMAT_PCM_24, 1.0, 96000, 2), 2, 96000, Rate::Exact, 4608, 96000,
     0, nullptr},
    {"wav_six_channels", wav(SF_FORMAT_WAVEX, SF_FORMAT_PCM_16, 1.0, 48000, 6), 2, 48000, Rate::Exact, 4608,
     48000, 0, nullptr},
    {"wav_list_before_fmt", riffBytes([] {
         return riffFile("WAVE", infoList(riffChunk("INAM", "Listed\0")) +
                                     riffChunk("fmt ", pcmFormat(2, 44100, 16)) +
                                     riffChunk("data", pcm16Bytes(2.0, 44100, 2)));
     }),
     2, 44100, Rate::Exact, 1411, 88200, 0, "Listed"},
    {"wav_odd_chunk_before_data", riffBytes([] {
         // Three payload bytes bring a pad byte that the chunk size leaves out; a reader that
         // steps by the size alone looks for the data chunk one byte early.
         return riffFile("WAVE", riffChunk("fmt ", pcmFormat(2, 44100, 16)) + riffChunk("junk", "odd") +
                                     riffChunk("data", pcm16Bytes(2.0, 44100, 2)));
     }),
     2, 44100, Rate::Exact, 1411, 88200, 0, nullptr},
    {"wav_odd_data_then_info", riffBytes([] {
         // One byte is one frame here, so the odd length gives 22,051 frames and a pad byte, which
         // must not be played, and the list behind it must still be found.
         std::string pcm8(22051, '\x80');
         return riffFile("WAVE", riffChunk("fmt ", pcmFormat(1, 22050, 8)) + riffChunk("data", pcm8) +
                                     infoList(riffChunk("INAM", "After Pad\0")));
     }),
     1, 22050, Rate::Exact, 176, 22051, 0, "After Pad"},
    {"wav_streamed_size_zero", riffBytes([] { return streamedWav(0); }), 2, 44100, Rate::Exact, 1411, 88200,
     0, nullptr},
    {"wav_streamed_size_max", riffBytes([] { return streamedWav(0xFFFFFFFFu); }), 2, 44100, Rate::Exact, 1411,
     88200, 0, nullptr},
};

std::string caseName(const ::testing::TestParamInfo<RealCase> &info)
{
    return info.param.name;
}

class RealFileDecodeTest : public EngineTest, public ::testing::WithParamInterface<RealCase>
{
};

TEST_P(RealFileDecodeTest, OpensWithItsTrackInfoAndTagAndPlaysToTheEnd)
{
    const RealCase &c = GetParam();
    // The name says nothing of the content; without a tag it is the title.
    const std::string file = path(std::string(c.name) + ".snd");
    const Built b = c.make(file);
    ASSERT_TRUE(writeBytes(file, b.bytes));

    TrackInfo info{};
    ASSERT_TRUE(ok(vbmp3_open(file.c_str(), &info)));
    EXPECT_EQ(info.Channels, c.channels);
    EXPECT_EQ(info.SamplingRate, c.rate);
    const long total = vbmp3_getTotalSamples();
    EXPECT_GE(total, c.frames);
    EXPECT_LE(total, c.frames + c.slack);
    // Whole seconds, cut and not rounded: 50,304 frames at 16 kHz are still 3.
    EXPECT_EQ(info.TotalSeconds, total / c.rate);
    const double seconds = static_cast<double>(total) / c.rate;
    switch (c.bitRateKind) {
    case Rate::Exact:
        EXPECT_EQ(info.BitRate, c.bitRate);
        break;
    case Rate::StreamAverage:
        // Tag bytes must stay out of the average: the 1.5 MB picture over 3 s would add 4000
        // kbit/s.
        EXPECT_NEAR(info.BitRate, b.streamBytes * 8 / seconds / 1000,
                    b.streamBytes * 8 / seconds / 1000 * 0.03);
        break;
    case Rate::FileAverage:
        // Here the headers count as well: stereo A-law is 705.6 kbit/s of sound plus a little for
        // the chunks around it.
        EXPECT_NEAR(info.BitRate, b.bytes.size() * 8 / seconds / 1000, 2);
        break;
    }
    EXPECT_STREQ(info.TrackName, c.title ? c.title : c.name);
    TagInfo tag{};
    // The tag read must fail for a file without a tag, not succeed with empty fields.
    EXPECT_EQ(ok(vbmp3_getFileTagInfoEX(file.c_str(), &tag)), c.title != nullptr);
    if (c.title) {
        EXPECT_STREQ(tag.Title, c.title);
    }

    vbmp3_play();
    EXPECT_TRUE(waitForState(0, 20000));
    // Starts at -1 so that the 0 expected below proves the call has set it: after the end the
    // position is back at the start.
    int position = -1;
    EXPECT_EQ(vbmp3_getState(&position), 0);
    EXPECT_EQ(position, 0);
}

// Tagging goes through TagLib, which has its own idea of these layouts: what
// it writes must read back and leave every frame of the sound in place.
TEST_P(RealFileDecodeTest, AWrittenTagReadsBackAndTheSoundStaysWhole)
{
    const RealCase &c = GetParam();
    const std::string file = path(std::string(c.name) + ".snd");
    ASSERT_TRUE(writeBytes(file, c.make(file).bytes));
    TrackInfo info{};
    ASSERT_TRUE(ok(vbmp3_open(file.c_str(), &info)));
    // The length before tagging is the yardstick for the check after it; the file is closed before
    // the tag is written.
    const int frames = vbmp3_getTotalSamples();
    vbmp3_close();

    TagInfo tag{};
    std::snprintf(tag.Title, sizeof tag.Title, "%s", "Written");
    std::snprintf(tag.Artist, sizeof tag.Artist, "%s", "Someone Else");
    tag.GenreNumber = 17;
    tag.TrackNumber = 2;
    ASSERT_TRUE(ok(vbmp3_setTagInfoEX(file.c_str(), &tag, 1, 1)));
    // A fresh struct, so the values compared come from the file and not from the one just written.
    TagInfo back{};
    ASSERT_TRUE(ok(vbmp3_getFileTagInfoEX(file.c_str(), &back)));
    EXPECT_STREQ(back.Title, "Written");
    EXPECT_EQ(back.TrackNumber, 2);
    ASSERT_TRUE(ok(vbmp3_open(file.c_str(), &info)));
    // Equal, not merely within the slack: a tag that overwrote audio, or was itself decoded as
    // audio, would change the count.
    EXPECT_EQ(vbmp3_getTotalSamples(), frames);
    EXPECT_STREQ(info.TrackName, "Written");
}

// Runs both tests over every row of the table, under the row's name.
INSTANTIATE_TEST_SUITE_P(Files, RealFileDecodeTest, ::testing::ValuesIn(kCases), caseName);

TEST_F(EngineTest, AnEmptyDataChunkWithChunksBehindItIsNotTakenForAStreamedWav)
{
    // The sizes are true here, and a LIST chunk follows the empty data. In streamedWav(0) the same
    // zero is followed by sound up to the end of the file; there it means unknown, here it means
    // none, and the open must fail.
    const std::string file = path("empty.wav");
    ASSERT_TRUE(
        writeBytes(file, riffFile("WAVE", riffChunk("fmt ", pcmFormat(2, 44100, 16)) + riffChunk("data", "") +
                                              infoList(riffChunk("INAM", "Nothing\0")))));
    TrackInfo info{};
    EXPECT_FALSE(ok(vbmp3_open(file.c_str(), &info)));
}

} // namespace
} // namespace enginetest
