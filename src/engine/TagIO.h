#pragma once
// Reading and writing the tags of the files the player plays: ID3v2 and ID3v1
// of MPEG files, the ID3 and INFO chunks of WAV, the INFO list of RMP, the
// Vorbis comments of FLAC, Ogg Vorbis and Opus (XiphTags). The kind of file is
// told by its content, never by its extension.
#include <optional>
#include <string>

#include "TagFields.h"

namespace engine
{

// ReplayGain 2.0 values as a write stores them: gains in dB against the
// -18 LUFS reference, peaks linear (1.0 full scale).
struct GainTags {
    double trackGain = 0.0;
    double trackPeak = 0.0;
    std::optional<double> albumGain; // none: the file keeps no album gain
    std::optional<double> albumPeak;
};

enum class SoundFileKind { Unreadable, Mpeg, Wav, Rmp, Flac, Vorbis, Opus };

class TagIO
{
  public:
    // Reads the file's tag: for MPEG the ID3v2 tag, else the ID3v1 tag, else an
    // APEv2 tag; for WAV the ID3 chunk, else the INFO list; for RMP the INFO
    // list, else its IID3.
    // nullopt with *error set when there is no tag or the file cannot be read.
    // Any thread.
    static std::optional<TagFields> read(const std::string &path, std::string *error);

    // Writes the fields (an empty field removes it; a genre number outside the
    // table with an empty name keeps the file's genre) and keeps the file the
    // same file: an MPEG tag that fits in the old one's room is written in
    // place; otherwise a complete copy replaces a file with one name in a
    // writable folder (given its owner, mode and extended attributes), and is
    // written back into any other. An ID3v2.3 tag stays v2.3. writeV1/writeV2 choose
    // the ID3 versions of MPEG files; WAV and RMP always get their INFO list
    // (RMP its IID3 with writeV1, WAV its ID3 chunk with writeV2). A tag the
    // file already holds is always updated too, so no stale tag is left to win
    // at the next read. Any thread.
    static bool write(const std::string &path, const TagFields &fields, bool writeV1, bool writeV2,
                      std::string *error);

    // Writes the ReplayGain fields (REPLAYGAIN_TRACK_GAIN, _TRACK_PEAK,
    // _ALBUM_GAIN, _ALBUM_PEAK: ID3v2 TXXX frames in MPEG files and in a
    // WAV's ID3 chunk, Vorbis comments in FLAC, Ogg Vorbis and Opus) through
    // the same path as write, so the file stays the same file and its audio
    // bytes are not touched. Every other field stays as it is; older fields of
    // these names (in any case) go. An RMP's tag has no place for them.
    // Any thread.
    static bool writeGains(const std::string &path, const GainTags &gains, std::string *error);

    // Writes ID3 tags straight into an MPEG file (a temporary file the caller
    // owns and renames itself). Any thread.
    static bool writeMpegInPlace(const std::string &path, const TagFields &fields, bool writeV1, bool writeV2,
                                 std::string *error);

    // What kind of sound file the content is (RIFF/WAVE, RIFF/RMP3, FLAC, Ogg
    // Vorbis, Opus, else MPEG when it can be read at all; Unreadable with
    // *error set). Any thread.
    static SoundFileKind kindOf(const std::string &path, std::string *error = nullptr);

    // The ID3v2 tag a WAV keeps in its ID3 chunk, as bytes; empty when the
    // file is no WAV, has none or it cannot be trusted. Any thread.
    static std::string wavId3Tag(const std::string &path);
};

} // namespace engine
