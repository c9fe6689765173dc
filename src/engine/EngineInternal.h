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

// What a failing system call worked on (vbmp3_getLastSystemError's *where).
constexpr int kOnFile = 0;    // writing the file
constexpr int kOnFolder = 1;  // the file's folder: making or renaming a name in it
constexpr int kOnReading = 2; // reading the file

// The last failure, as a short English sentence. Any thread. systemError is
// the errno behind it (0 when the failure is the engine's own), where what
// the failing call worked on.
void setLastError(const std::string &message, int systemError = 0, int where = kOnFile) noexcept;
std::string lastError();
// The errno noted with the last failure; *where as it was noted.
int lastSystemError(int *where);
// A failure the system reported by errno: "<sentence>: <the system's words>."
// (just "<sentence>." for 0). The number is noted on this thread, so that a
// setLastError there with a message holding this sentence passes it on.
std::string systemFailure(const std::string &sentence, int systemError, int where);
// The same for a sentence built by the caller.
void noteSystemError(const std::string &sentence, int systemError, int where);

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
