#include "Id3v2ExtendedTag.h"

#include <taglib/id3v2header.h>
#include <taglib/id3v2synchdata.h>

#include <optional>

#include "SoundFile.h"

namespace engine
{

namespace
{

// Larger tags are not read into memory here (the audio still plays).
constexpr unsigned kMaxTagBytes = 64u << 20;

class TagFromBytes : public TagLib::ID3v2::Tag
{
  public:
    TagFromBytes(const TagLib::ByteVector &header, const TagLib::ByteVector &frames)
    {
        this->header()->setData(header);
        parse(frames);
    }
};

} // namespace

std::unique_ptr<TagLib::ID3v2::Tag> Id3v2ExtendedTag::read(const std::string &path)
{
    std::string ignored;
    const std::optional<SoundFile> in = SoundFile::open(path, &ignored);
    if (!in)
        return nullptr;
    const auto fileSize = static_cast<uint64_t>(in->size());
    char head[10];
    if (!in->readExactly(0, head, sizeof head))
        return nullptr;
    const auto *h = reinterpret_cast<const unsigned char *>(head);
    const int version = h[3];
    if (h[0] != 'I' || h[1] != 'D' || h[2] != '3' || (version != 3 && version != 4) || !(h[5] & 0x40))
        return nullptr;
    const unsigned size = TagLib::ID3v2::SynchData::toUInt(TagLib::ByteVector(head + 6, 4));
    if (size > kMaxTagBytes || 10 + static_cast<uint64_t>(size) > fileSize)
        return nullptr;
    TagLib::ByteVector body(size, '\0');
    if (!in->readExactly(10, body.data(), size))
        return nullptr;
    // Only the frames are handed on: no extended header, no footer.
    unsigned char flags = h[5] & ~0x50;
    // In 2.3 unsynchronisation covers the whole tag, the extended header with
    // it; in 2.4 it is a matter of each frame, left to TagLib.
    if (version == 3 && (flags & 0x80)) {
        body = TagLib::ID3v2::SynchData::decode(body);
        flags &= ~0x80;
    }
    if (body.size() < 4)
        return nullptr;
    // 2.3: a plain size that leaves out its own four bytes; 2.4: a synchsafe
    // size of the whole header.
    const unsigned extendedBytes =
        version == 3 ? 4 + body.toUInt(0u, true) : TagLib::ID3v2::SynchData::toUInt(body.mid(0, 4));
    if (extendedBytes < 4 || extendedBytes > body.size())
        return nullptr;
    const TagLib::ByteVector frames = body.mid(extendedBytes);
    TagLib::ByteVector header(head, 10);
    header[5] = static_cast<char>(flags);
    const TagLib::ByteVector sizeBytes = TagLib::ID3v2::SynchData::fromUInt(frames.size());
    for (int i = 0; i < 4; ++i)
        header[6 + i] = sizeBytes[i];
    return std::make_unique<TagFromBytes>(header, frames);
}

} // namespace engine
