// openDecoder: the one place that turns a path into a decoder, by content.
#include "ContentProbe.h"
#include "Decoder.h"
#include "MpegDecoder.h"
#include "PcmDecoder.h"
#include "XiphFile.h"

namespace engine
{

std::unique_ptr<Decoder> openDecoder(const std::string &path, std::string *error)
{
    std::string ignored;
    if (!error)
        error = &ignored;
    // FLAC and Ogg first: their compressed bytes may hold what looks like an
    // MPEG frame sync, which must not make them MPEG.
    if (XiphFile::kindOf(path) != XiphKind::None)
        return PcmDecoder::open(path, error);
    const ContentProbe probe = ContentProbe::probe(path, error);
    switch (probe.kind) {
    case ContentProbe::Kind::Mpeg:
        return MpegDecoder::open(path, probe.start, probe.end, error);
    case ContentProbe::Kind::Wave:
        return PcmDecoder::open(path, error);
    case ContentProbe::Kind::Unknown:
        break;
    }
    return nullptr;
}

} // namespace engine
