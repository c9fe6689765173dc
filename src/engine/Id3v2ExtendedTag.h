#pragma once
// ID3v2 tags with an extended header, which TagLib 1.13 misreads. In version
// 2.3 it skips the header by its size field alone, but there the field leaves
// out its own four bytes, so the frames are read four bytes off and none is
// found. In version 2.4 it counts the header twice against the frames' length,
// so a last frame that reaches into the final bytes (a tag without padding) is
// lost. Such a tag is parsed here from its bytes with the extended header
// taken out.
#include <memory>
#include <string>

#include <taglib/id3v2tag.h>

namespace engine
{

class Id3v2ExtendedTag
{
  public:
    // The tag at the start of the file when it is version 2.3 or 2.4 with an
    // extended header, parsed; null otherwise or when it is damaged. Any thread.
    static std::unique_ptr<TagLib::ID3v2::Tag> read(const std::string &path);
};

} // namespace engine
