#include "XiphFile.h"

#include <cstring>

#include "SoundFile.h"

namespace engine
{

XiphKind XiphFile::kindOf(const SoundFile &file)
{
    // An Ogg page header is 27 bytes and a lacing value a segment; the first
    // page of a Vorbis or Opus stream holds the one identification packet.
    unsigned char head[64] = {};
    const size_t got = file.readInto(0, head, sizeof head);
    if (got >= 4 && std::memcmp(head, "fLaC", 4) == 0)
        return XiphKind::Flac;
    if (got < 28 || std::memcmp(head, "OggS", 4) != 0)
        return XiphKind::None;
    const size_t packet = 27 + head[26];
    const auto holds = [&](const char *magic, size_t n) {
        return packet + n <= got && std::memcmp(head + packet, magic, n) == 0;
    };
    if (holds("\x01vorbis", 7))
        return XiphKind::Vorbis;
    if (holds("OpusHead", 8))
        return XiphKind::Opus;
    return XiphKind::None;
}

XiphKind XiphFile::kindOf(const std::string &path)
{
    std::string ignored;
    const std::optional<SoundFile> file = SoundFile::open(path, &ignored);
    return file ? kindOf(*file) : XiphKind::None;
}

} // namespace engine
