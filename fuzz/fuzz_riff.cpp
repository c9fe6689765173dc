// Fuzzes the RIFF chunk walk that WAV and RMP files go through and the RMP tag
// reader on top of it: every chunk the walk gives lies inside the file.
#include "FuzzCheck.h"
#include "FuzzInput.h"
#include "RiffFile.h"
#include "RmpTags.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string path = fuzzinput::writeInput(data, size, ".rmp");
    std::string error;
    const auto riff = engine::RiffFile::scan(path, &error);
    if (!riff) {
        FUZZ_CHECK(!error.empty());
        return 0;
    }
    FUZZ_CHECK(riff->fileSize == size);
    for (const engine::RiffChunk &c : riff->chunks) {
        FUZZ_CHECK(c.id.size() == 4);
        FUZZ_CHECK(c.dataOffset <= size && c.size <= size - c.dataOffset);
    }
    if (const engine::RiffChunk *d = riff->find("data")) {
        std::string payload;
        FUZZ_CHECK(
            engine::RiffFile::readBytes(path, d->dataOffset, std::min<uint64_t>(d->size, 4096), &payload));
    }
    engine::RmpTags::read(path, *riff);
    engine::RmpTags::infoPayload(path, *riff);
    return 0;
}
