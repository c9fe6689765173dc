// Fuzzes the tag reader (ID3v2, ID3v1, RIFF INFO, RMP) and the writer on
// whatever the reader gets: damaged tags must be refused, never crash.
#include <cstring>
#include <string>

#include "FuzzInput.h"
#include "ShiftJis.h"
#include "vbmp3.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    engine::ShiftJis::decodeLegacy(
        std::string(reinterpret_cast<const char *>(data), std::min<size_t>(size, 256)));

    const std::string path = fuzzinput::writeInput(data, size, ".mp3");
    TagInfo tag{};
    const bool read = vbmp3_getFileTagInfoEX(path.c_str(), &tag) & 0xFFFF;
    if (read) {
        // Text handed out is always terminated within its field.
        if (!memchr(tag.Title, 0, sizeof tag.Title) || !memchr(tag.Year, 0, sizeof tag.Year))
            __builtin_trap();
    }
    std::memcpy(tag.Title, "日本語 Café", sizeof("日本語 Café"));
    tag.GenreNumber = static_cast<int>(size % 300) - 20;
    vbmp3_setTagInfoEX(path.c_str(), &tag, 1, 1);
    vbmp3_getFileTagInfoEX(path.c_str(), &tag);
    return 0;
}
