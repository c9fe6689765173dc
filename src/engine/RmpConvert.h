#pragma once
// MP3 <-> RMP, the format-change conversions' work. An RMP file is RIFF form
// RMP3 whose data chunk holds the MPEG stream unchanged; the ID3 tags of the
// MP3 travel as the RMP's LIST/INFO (with an IID3 copy of the ID3v1 tag) and
// come back as ID3 tags, so the MPEG bytes survive the round trip exactly.
#include <cstdint>
#include <string>

#include "ConvertersProgress.h"
#include "ConvertersTempFile.h"
#include "RiffFile.h"

namespace engine
{

// Where the MPEG stream of an MP3 file lies (the content probe's range): what
// an RMP file's data chunk carries unchanged.
struct MpegRange {
    uint64_t offset = 0;
    uint64_t size = 0;
};

class RmpConvert
{
  public:
    // Writes the RMP form of the MP3 source (its stream at range) into temp. Worker thread.
    static bool toRmp(const std::string &source, const MpegRange &range, ConvertersTempFile *temp,
                      ConvertersProgress *progress, std::string *error);

    // Writes the MP3 form of the RMP source (scanned as riff) into temp. Worker thread.
    static bool toMp3(const std::string &source, const RiffFile &riff, ConvertersTempFile *temp,
                      ConvertersProgress *progress, std::string *error);
};

} // namespace engine
