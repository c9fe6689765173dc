#pragma once
// What the parts of the engine offer each other inside the library.
#include <exception>
#include <string>

#include "vbmp3.h"

namespace engine
{

// The path of the file opened by vbmp3_open, empty when none is open. Any thread.
std::string currentPath();

// Reads the file's tag (ID3v2 else ID3v1 for MPEG, the RIFF tags of WAV, the
// INFO list of RMP) into *tag; false when there is none or the file cannot be
// read. Any thread.
bool readFileTag(const std::string &path, TagInfo *tag);

// The last failure, as a short English sentence. Any thread.
void setLastError(const std::string &message) noexcept;
std::string lastError();

// Copies text into a fixed record field: NUL-terminated, cut at a UTF-8
// character boundary.
void copyField(char *field, size_t size, const std::string &text);
// Text handed in by a caller: up to size bytes, trailing spaces and NULs trimmed.
std::string fieldText(const char *field, size_t size);

// Runs the body of one C interface function: whatever it throws (an
// allocation, a thread that cannot start, a library's exception) becomes the
// last error and a not-OK result, and never crosses the interface.
void setFailure(const std::exception *e) noexcept;
template <typename F> int guarded(F &&body) noexcept
{
    try {
        return body();
    } catch (const std::exception &e) {
        setFailure(&e);
    } catch (...) {
        setFailure(nullptr);
    }
    return 0;
}

} // namespace engine
