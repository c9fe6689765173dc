/*
 * Converts between MP3 and RMP by copying the MPEG bytes unchanged and translating only the tags
 * around them. toRmp works out all sizes first, then writes header, stream, pad byte and tag list
 * in one forward pass. toMp3 copies the data chunk out, then adds the tags to the finished temp
 * file. Both report progress through the same callback, which also carries a stop request.
 */
#include "RmpConvert.h"
#include "EngineInternal.h"

#include <cerrno>
#include <cstring>

#include "RmpTags.h"
#include "TagIO.h"

namespace engine
{

namespace
{

std::function<bool(uint64_t)> reporter(ConvertersProgress *progress, uint64_t total)
{
    return [progress, total](uint64_t done) {
        progress->set(static_cast<long long>(done), static_cast<long long>(total));
        return !progress->stopped();
    };
}

std::string writeError()
{
    // errno is read here, so this has to be called right after the failed write.
    return systemFailure("Cannot write the new file", errno, kOnFile);
}

} // namespace

bool RmpConvert::toRmp(const std::string &source, const MpegRange &range, ConvertersTempFile *temp,
                       ConvertersProgress *progress, std::string *error)
{
    std::string tagError;
    const auto fields = TagIO::read(source, &tagError);
    // Tags that cannot be read do not stop the conversion: the list stays empty and the RMP
    // carries the sound alone.
    const std::string list = fields ? RmpTags::renderInfoList(*fields, {}, true) : std::string();
    // Counts the form type (4), the data header (8), the stream, its pad byte and the list, but
    // not the RIFF header's own 8 bytes. A stream of 1001 bytes and a list of 100 give 4 + 8 +
    // 1001 + 1 + 100 = 1114.
    const uint64_t riffSize = 4 + 8 + range.size + (range.size & 1) + list.size();
    if (riffSize > 0xFFFFFFFFull) {
        *error = "The file is too large for RMP.";
        return false;
    }
    const std::string head = RiffFile::chunkHeader("RIFF", static_cast<uint32_t>(riffSize)) + "RMP3" +
                             RiffFile::chunkHeader("data", static_cast<uint32_t>(range.size));
    const int fd = temp->fd();
    // The order is the file's layout. The pad byte is the terminating NUL of the empty literal,
    // and the data chunk's size does not count it.
    if (!ConvertersTempFile::writeAll(fd, head.data(), head.size()) ||
        !ConvertersTempFile::copyRange(source, range.offset, range.size, fd,
                                       reporter(progress, range.size)) ||
        ((range.size & 1) && !ConvertersTempFile::writeAll(fd, "", 1)) ||
        !ConvertersTempFile::writeAll(fd, list.data(), list.size())) {
        *error = progress->stopped() ? "The conversion was stopped." : writeError();
        return false;
    }
    return true;
}

bool RmpConvert::toMp3(const std::string &source, const RiffFile &riff, ConvertersTempFile *temp,
                       ConvertersProgress *progress, std::string *error)
{
    const RiffChunk *data = riff.find("data");
    if (!data) {
        *error = "The RMP file has no data chunk.";
        return false;
    }
    if (!ConvertersTempFile::copyRange(source, data->dataOffset, data->size, temp->fd(),
                                       reporter(progress, data->size))) {
        *error = progress->stopped() ? "The conversion was stopped." : writeError();
        return false;
    }
    // The tag writer opens the file by its path, so the descriptor is closed first.
    temp->closeFd();
    const auto fields = RmpTags::read(source, riff);
    // An RMP without tags becomes a bare MPEG stream, which is a success.
    if (!fields)
        return true;
    const bool hadId3v1 = RmpTags::hasId3v1(RmpTags::infoPayload(source, riff));
    return TagIO::writeMpegInPlace(temp->path(), *fields, hadId3v1, true, error);
}

} // namespace engine
