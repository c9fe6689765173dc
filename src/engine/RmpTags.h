#pragma once
// The tag of an RMP file (RIFF form RMP3): a LIST/INFO chunk after the data
// chunk, with INAM title, IART artist, IPRD album, ICMT comment, ICRD date,
// IGNR genre, IPRT track, and last an IID3 sub-chunk holding a 128-byte ID3v1
// tag. Old tools wrote the text in Shift_JIS.
//
// WARNING: this is the layout other programs read; keep the sub-chunk names and
// the IID3 placement as they are.
#include <optional>
#include <string>
#include <vector>

#include "RiffFile.h"
#include "TagFields.h"

namespace engine
{

class RmpTags
{
  public:
    // The tag of a scanned RMP file: the INFO fields, else those of its IID3;
    // nullopt when it has none. Any thread.
    static std::optional<TagFields> read(const std::string &path, const RiffFile &riff);

    // The complete LIST chunk (header included) holding the fields. Sub-chunks of
    // oldList (an INFO payload, may be empty) that the fields do not cover are
    // kept; IID3 is written with writeV1 or when oldList had one.
    static std::string renderInfoList(const TagFields &fields, const std::string &oldList, bool writeV1);

    // A 128-byte ID3v1 tag (Shift_JIS text like the old tools) and its reading.
    static std::string renderId3v1(const TagFields &fields);
    static std::optional<TagFields> parseId3v1(const std::string &bytes);

    // True when an INFO payload carries an IID3 sub-chunk.
    static bool hasId3v1(const std::string &infoPayload);

    // The INFO payload of the file's LIST/INFO chunk, empty when there is none.
    static std::string infoPayload(const std::string &path, const RiffFile &riff);

    // Writes the RIFF file source (scanned as riff: RMP, or WAV) to fd with the
    // given tag: all chunks copied unchanged except the LIST/INFO chunk, which
    // is written new at the end, the chunks named in `replaced`, and a LIST
    // whose sub-chunks claim more than it holds (no reader can walk it); then
    // `trailing` (complete chunks) last. Each chunk is written with the size
    // its bytes have. Any thread.
    static bool rewrite(const std::string &source, const RiffFile &riff, int fd, const TagFields &fields,
                        bool writeV1, std::string *error, const std::vector<std::string> &replaced = {},
                        const std::string &trailing = {});
    // The same with every chunk but those in `replaced` copied as it is, the
    // LIST/INFO chunk too. Any thread.
    static bool rewriteKeepingInfo(const std::string &source, const RiffFile &riff, int fd,
                                   std::string *error, const std::vector<std::string> &replaced,
                                   const std::string &trailing);
};

} // namespace engine
