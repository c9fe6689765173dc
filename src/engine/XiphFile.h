#pragma once
// FLAC, Ogg Vorbis and Opus told by their bytes: a FLAC stream starts with
// "fLaC", an Ogg stream with the page "OggS" whose first packet names its
// codec ("\x01vorbis", "OpusHead"). libsndfile decodes all three; their tags
// are Vorbis comments (XiphTags).
#include <string>

namespace engine
{

class SoundFile;

enum class XiphKind { None, Flac, Vorbis, Opus };

struct XiphFile {
    // None for anything else, an Ogg stream of another codec included. Any thread.
    static XiphKind kindOf(const SoundFile &file);
    static XiphKind kindOf(const std::string &path);
};

} // namespace engine
