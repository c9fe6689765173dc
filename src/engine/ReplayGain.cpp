/*
 * Reads the loudness gains and peaks stored with a song and turns them into one linear factor for
 * its level. ReplayGain::read finds out what kind of file it has and hands it to the matching
 * reader: Xiph comments, the tags of an MPEG file with its encoder header as a fallback, or the
 * ID3 chunk of a WAV. The readers all store through fill, which keeps the first acceptable value,
 * so the order in which sources are read is their precedence. linearGain touches no file: it picks
 * between the track and album values by the listener's choice and limits the result by the peak.
 */
#include "ReplayGain.h"

#include <taglib/apetag.h>
#include <taglib/flacfile.h>
#include <taglib/id3v2framefactory.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/opusfile.h>
#include <taglib/relativevolumeframe.h>
#include <taglib/tbytevectorstream.h>
#include <taglib/textidentificationframe.h>
#include <taglib/tfilestream.h>
#include <taglib/vorbisfile.h>
#include <taglib/xiphcomment.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "ContentProbe.h"
#include "SoundFile.h"
#include "TagFields.h"
#include "TagIO.h"
#include "XiphFile.h"

namespace engine
{

namespace
{

// Gains beyond this are taken for damaged tags, not for music.
constexpr double kMaxGainDb = 64.0;
// Peaks are linear with full scale at 1.0, so this bound lies about 36 dB above full scale.
constexpr double kMaxPeak = 64.0;

std::string upper(std::string s)
{
    // toupper is undefined for negative values, which a plain char holds for bytes above 127 where
    // char is signed; hence the cast.
    for (char &c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Keeps the first value found for each field.
void fill(std::optional<double> &slot, std::optional<double> value, bool isGain)
{
    // A slot once set is left alone, so callers must read the preferred source first.
    if (slot || !value)
        return;
    // A value out of range leaves the slot empty, so a later source can still fill it.
    if (isGain ? std::fabs(*value) > kMaxGainDb : (*value < 0.0 || *value > kMaxPeak))
        return;
    slot = value;
}

// One named field (REPLAYGAIN_TRACK_GAIN and its kin, upper case) into place.
void fillNamed(StoredGain &g, const std::string &name, const std::string &value)
{
    // Field names match in any case; a name not listed below is dropped, so callers can pass every
    // field they find.
    const std::string key = upper(name);
    if (key == "REPLAYGAIN_TRACK_GAIN")
        fill(g.trackGain, ReplayGain::parseNumber(value), true);
    else if (key == "REPLAYGAIN_TRACK_PEAK")
        fill(g.trackPeak, ReplayGain::parseNumber(value), false);
    else if (key == "REPLAYGAIN_ALBUM_GAIN")
        fill(g.albumGain, ReplayGain::parseNumber(value), true);
    else if (key == "REPLAYGAIN_ALBUM_PEAK")
        fill(g.albumPeak, ReplayGain::parseNumber(value), false);
}

// TXXX frames go first and therefore win over RVA2 frames that carry the same value.
void readId3v2(TagLib::ID3v2::Tag &tag, StoredGain &g)
{
    for (TagLib::ID3v2::Frame *frame : tag.frameList("TXXX")) {
        const auto *t = dynamic_cast<TagLib::ID3v2::UserTextIdentificationFrame *>(frame);
        if (!t)
            continue;
        // The description is the first entry of this list and the value the second, so a frame
        // with fewer than two has no value.
        const TagLib::StringList fields = t->fieldList();
        if (fields.size() >= 2)
            fillNamed(g, t->description().to8Bit(true), fields[1].to8Bit(true));
    }
    for (TagLib::ID3v2::Frame *frame : tag.frameList("RVA2")) {
        const auto *r = dynamic_cast<TagLib::ID3v2::RelativeVolumeFrame *>(frame);
        if (!r || !r->channels().contains(TagLib::ID3v2::RelativeVolumeFrame::MasterVolume))
            continue;
        const std::string id = upper(r->identification().to8Bit(true));
        const bool album = id == "ALBUM";
        // The identification alone tells track from album; a frame with another one cannot be
        // placed and is skipped.
        if (!album && id != "TRACK")
            continue;
        const double gain = r->volumeAdjustment(TagLib::ID3v2::RelativeVolumeFrame::MasterVolume);
        std::optional<double> peak;
        const auto p = r->peakVolume(TagLib::ID3v2::RelativeVolumeFrame::MasterVolume);
        if (p.bitsRepresentingPeak > 0 && p.bitsRepresentingPeak <= 32 && !p.peakVolume.isEmpty()) {
            // The peak is an unsigned number of that many bits, full scale at
            // its top bit.
            uint64_t v = 0;
            // Big-endian bytes; at most 32 bits were let through above, so four bytes hold the
            // whole peak.
            for (unsigned i = 0; i < p.peakVolume.size() && i < 4; ++i)
                v = (v << 8) | static_cast<unsigned char>(p.peakVolume[i]);
            // With 16 bits the divisor is 2^15, so 0x8000 gives 1.0 and 0x4000 gives 0.5.
            peak = static_cast<double>(v) / std::ldexp(1.0, p.bitsRepresentingPeak - 1);
        }
        fill(album ? g.albumGain : g.trackGain, gain, true);
        fill(album ? g.albumPeak : g.trackPeak, peak, false);
    }
}

void readApe(const TagLib::APE::Tag &tag, StoredGain &g)
{
    for (const auto &item : tag.itemListMap())
        fillNamed(g, item.first.to8Bit(true), item.second.toString().to8Bit(true));
}

// LAME's header frame: the peak (8.23 fixed point) and the radio (track) and
// audiophile (album) gains it measured while encoding, in tenths of a dB.
void readLameHeader(const SoundFile &in, int64_t start, StoredGain &g)
{
    // The longest path below ends at byte 178, so one read of this size covers it; a file with
    // fewer bytes from start on is passed over.
    unsigned char b[256] = {};
    if (in.readInto(start, b, sizeof b) < sizeof b)
        return;
    MpegHeader h;
    if (!MpegHeader::parse(b, &h) || h.layer != 3)
        return;
    const bool mono = (b[3] >> 6) == 3;
    // The Xing or Info mark follows the 4-byte frame header, a 2-byte CRC when the protection bit
    // is 0, and the side information. For MPEG-1 stereo without a CRC that is 4 + 32 = 36; for
    // mono at the lower sampling rates 4 + 9 = 13.
    size_t at = 4 + ((b[1] & 1) == 0 ? 2 : 0) + (h.version == 1 ? (mono ? 17 : 32) : (mono ? 9 : 17));
    if (at + 8 > sizeof b || (std::string(reinterpret_cast<char *>(b + at), 4) != "Xing" &&
                              std::string(reinterpret_cast<char *>(b + at), 4) != "Info"))
        return;
    // The upper bytes are widened to unsigned first, since shifting an int by 24 could run into
    // its sign bit.
    const uint32_t flags =
        (uint32_t{b[at + 4]} << 24) | (uint32_t{b[at + 5]} << 16) | (b[at + 6] << 8) | b[at + 7];
    // Each of the four low flags announces an optional field: frame count, byte count, seek table
    // and quality. With all of them set, 36 moves on to 36 + 8 + 4 + 4 + 100 + 4 = 156.
    at += 8 + ((flags & 1) ? 4 : 0) + ((flags & 2) ? 4 : 0) + ((flags & 4) ? 100 : 0) + ((flags & 8) ? 4 : 0);
    if (at + 20 > sizeof b || std::string(reinterpret_cast<char *>(b + at), 4) != "LAME")
        return;
    const unsigned char *e = b + at + 11; // behind the version, method and low-pass bytes
    const uint32_t peak = (uint32_t{e[0]} << 24) | (uint32_t{e[1]} << 16) | (e[2] << 8) | e[3];
    for (int i = 0; i < 2; ++i) {
        // Three bits of name, three skipped here, a sign bit and nine bits of tenths. 0x2241 has
        // name 1, the sign set and 0x41 = 65, so the track gain is -6.5 dB.
        const unsigned v = (e[4 + 2 * i] << 8) | e[5 + 2 * i];
        const unsigned name = (v >> 13) & 7;
        if (name != 1 && name != 2)
            continue; // not set
        const double db = ((v >> 9) & 1 ? -1.0 : 1.0) * (v & 0x1FF) / 10.0;
        fill(name == 1 ? g.trackGain : g.albumGain, db, true);
    }
    if (peak > 0) {
        // 23 fraction bits: 0x00800000 is full scale, 1.0. A peak of 0 counts as not measured.
        fill(g.trackPeak, peak / std::ldexp(1.0, 23), false);
        if (g.albumGain)
            fill(g.albumPeak, peak / std::ldexp(1.0, 23), false);
    }
}

// ID3v2 wins over APE where both hold a value, because it is read first.
void readMpeg(const SoundFile &in, const std::string &path, StoredGain &g)
{
    TagLib::FileStream stream(in.duplicate(), true);
    TagLib::MPEG::File file(&stream, TagLib::ID3v2::FrameFactory::instance(), false);
    if (!file.isValid())
        return;
    if (file.hasID3v2Tag())
        readId3v2(*file.ID3v2Tag(), g);
    if (file.hasAPETag())
        readApe(*file.APETag(), g);
    // The header is consulted only when the tags gave neither gain; a peak from the tags still
    // stays, as fill does not replace it.
    if (!g.trackGain && !g.albumGain) {
        std::string ignored;
        const ContentProbe probe = ContentProbe::probe(path, &ignored);
        if (probe.kind == ContentProbe::Kind::Mpeg)
            readLameHeader(in, probe.start, g);
    }
}

// A WAV's ID3 chunk, read from memory as TagIO reads it.
void readWavId3(const std::string &path, StoredGain &g)
{
    const std::string bytes = TagIO::wavId3Tag(path);
    if (bytes.empty())
        return;
    TagLib::ByteVectorStream stream(
        TagLib::ByteVector(bytes.data(), static_cast<unsigned int>(bytes.size())));
    TagLib::MPEG::File file(&stream, TagLib::ID3v2::FrameFactory::instance(), false);
    if (file.hasID3v2Tag())
        readId3v2(*file.ID3v2Tag(), g);
}

void readXiph(const SoundFile &in, XiphKind kind, StoredGain &g)
{
    // Declared before file so that it is destroyed after it: the TagLib file reads through this
    // stream and does not own it.
    TagLib::FileStream stream(in.duplicate(), true);
    std::unique_ptr<TagLib::File> file;
    TagLib::Ogg::XiphComment *comment = nullptr;
    switch (kind) {
    case XiphKind::Flac: {
        auto *flac = new TagLib::FLAC::File(&stream, TagLib::ID3v2::FrameFactory::instance(), false);
        file.reset(flac);
        // False asks TagLib not to create a comment, so a FLAC file without one leaves the pointer
        // null.
        if (flac->isValid())
            comment = flac->xiphComment(false);
        break;
    }
    case XiphKind::Vorbis: {
        auto *vorbis = new TagLib::Ogg::Vorbis::File(&stream, false);
        file.reset(vorbis);
        if (vorbis->isValid())
            comment = vorbis->tag();
        break;
    }
    case XiphKind::Opus: {
        auto *opus = new TagLib::Ogg::Opus::File(&stream, false);
        file.reset(opus);
        if (opus->isValid())
            comment = opus->tag();
        break;
    }
    case XiphKind::None:
        break;
    }
    if (!comment)
        return;
    // Of a field given several times the first value counts; the check for an empty list must come
    // before front.
    for (const auto &field : comment->fieldListMap())
        if (!field.second.isEmpty())
            fillNamed(g, field.first.to8Bit(true), field.second.front().to8Bit(true));
    if (kind != XiphKind::Opus)
        return;
    // Opus' own fields: whole numbers of 1/256 dB against -23 LUFS.
    const auto r128 = [&](const char *name) -> std::optional<double> {
        const auto it = comment->fieldListMap().find(name);
        if (it == comment->fieldListMap().end() || it->second.isEmpty())
            return std::nullopt;
        const std::string text = it->second.front().to8Bit(true);
        char *end = nullptr;
        const long v = std::strtol(text.c_str(), &end, 10);
        // Unlike parseNumber this allows nothing behind the digits, and the value must fit 16
        // signed bits.
        if (end == text.c_str() || *end || v < -32768 || v > 32767)
            return std::nullopt;
        // The 5 dB moves the reference from -23 to ReplayGain's -18 LUFS: -1280 is -5 dB and
        // becomes 0 dB.
        return v / 256.0 + 5.0;
    };
    // Read after the named fields, so a REPLAYGAIN value in the same file is kept over these.
    fill(g.trackGain, r128("R128_TRACK_GAIN"), true);
    fill(g.albumGain, r128("R128_ALBUM_GAIN"), true);
}

} // namespace

// Takes "-6.5 dB", " 3.2" or "1 LU" and gives the number; empty text, other units and numbers that
// are not finite give nothing.
std::optional<double> ReplayGain::parseNumber(const std::string &text)
{
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    if (i == text.size())
        return std::nullopt;
    const std::string rest = text.substr(i);
    char *end = nullptr;
    const double v = std::strtod(rest.c_str(), &end);
    if (end == rest.c_str() || !std::isfinite(v))
        return std::nullopt;
    // What may follow the number: spaces and a unit.
    std::string tail(end);
    // The spaces go before the unit is compared, so "-6.5dB" and "-6.5 dB " read alike.
    tail.erase(std::remove_if(tail.begin(), tail.end(), [](unsigned char c) { return std::isspace(c); }),
               tail.end());
    if (!tail.empty() && upper(tail) != "DB" && upper(tail) != "LU")
        return std::nullopt;
    // strtod takes "0x10", "inf" and "nan"; a tag value is decimal.
    for (const char *p = rest.c_str(); p != end; ++p)
        if (!std::isdigit(static_cast<unsigned char>(*p)) && *p != '.' && *p != '-' && *p != '+' &&
            *p != 'e' && *p != 'E')
            return std::nullopt;
    return v;
}

// A file that cannot be opened gives the same empty record as one without gains.
StoredGain ReplayGain::read(const std::string &path)
{
    StoredGain g;
    std::string error;
    const std::optional<SoundFile> in = SoundFile::open(path, &error);
    if (!in)
        return g;
    TagText::installHandlers();
    // Xiph files are recognised from the open file first and never reach the switch below.
    const XiphKind xiph = XiphFile::kindOf(*in);
    if (xiph != XiphKind::None) {
        readXiph(*in, xiph, g);
        return g;
    }
    switch (TagIO::kindOf(path)) {
    case SoundFileKind::Mpeg:
        readMpeg(*in, path, g);
        break;
    case SoundFileKind::Wav:
        readWavId3(path, g);
        break;
    default:
        // An RMP's tag (its INFO list and IID3) has no place for gains.
        break;
    }
    return g;
}

double ReplayGain::linearGain(const StoredGain &stored, const GainChoice &choice)
{
    if (choice.mode == GainMode::Off)
        return 1.0;
    // Auto means album gain while songs play in order and track gain otherwise.
    const bool album =
        choice.mode == GainMode::Album || (choice.mode == GainMode::Auto && choice.orderedPlay);
    // The gain asked for, else the other one the file stores.
    std::optional<double> gain = album ? stored.albumGain : stored.trackGain;
    std::optional<double> peak = album ? stored.albumPeak : stored.trackPeak;
    // The peak changes over together with the gain, so that both describe the same thing.
    if (!gain) {
        gain = album ? stored.trackGain : stored.albumGain;
        peak = album ? stored.trackPeak : stored.albumPeak;
    }
    // A gain without a peak of its own kind is limited by the other kind's.
    if (!peak)
        peak = album ? stored.trackPeak : stored.albumPeak;
    // The preamp applies only to a stored gain; an untagged file gets its own level instead.
    const double db = gain ? *gain + choice.preampDb : choice.untaggedDb;
    double g = std::pow(10.0, db / 20.0);
    // At this limit the peak lands exactly on full scale: +6 dB asks for about 2.0, but a peak of
    // 0.8 allows only 1.25. The limit only ever lowers the factor, and a zero peak is left out as
    // it cannot be divided by.
    if (choice.preventClipping && gain && peak && *peak > 0.0)
        g = std::min(g, 1.0 / *peak);
    return g;
}

} // namespace engine
