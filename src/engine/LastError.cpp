/*
 * Keeps the latest reported failure for the whole process, as a sentence with its system error
 * number and its place, behind one mutex, and hands it to C callers through two exported
 * functions. The number is first noted per thread beside the sentence built for it. When a message
 * containing that sentence reaches setLastError on the same thread, the number is picked up again,
 * so the code in between passes only strings. Two helpers convert between strings and fixed-size
 * character fields.
 */
#include <cstring>
#include <mutex>

#include "EngineInternal.h"

namespace engine
{

namespace
{
std::mutex errorMutex; // guards lastMessage, lastErrno, lastWhere
std::string lastMessage;
int lastErrno = 0;
int lastWhere = kOnFile;

// The system error behind the sentence built last on this thread; a failure
// travels as a sentence up to the call that reports it.
struct Noted {
    std::string sentence;
    int error = 0;
    int where = kOnFile;
};
thread_local Noted noted;
} // namespace

void noteSystemError(const std::string &sentence, int systemError, int where)
{
    noted = {sentence, systemError, where};
}

std::string systemFailure(const std::string &sentence, int systemError, int where)
{
    std::string said = systemError ? sentence + ": " + std::strerror(systemError) + "." : sentence + ".";
    noteSystemError(said, systemError, where);
    return said;
}

void setLastError(const std::string &message, int systemError, int where) noexcept
{
    try {
        // A number given by the caller wins. Otherwise the noted one applies if its sentence
        // occurs anywhere in the message, so text added around it does no harm.
        if (systemError == 0 && !noted.sentence.empty() &&
            message.find(noted.sentence) != std::string::npos) {
            systemError = noted.error;
            where = noted.where;
        }
        // Dropped at each report, so that an old number cannot attach itself to a later failure.
        noted = {};
        std::lock_guard<std::mutex> lock(errorMutex);
        lastErrno = systemError;
        lastWhere = where;
        lastMessage = message;
    } catch (...) {
        // Out of memory for the sentence: the failure itself is still reported.
    }
}

int lastSystemError(int *where)
{
    std::lock_guard<std::mutex> lock(errorMutex);
    if (where)
        *where = lastWhere;
    return lastErrno;
}

std::string lastError()
{
    std::lock_guard<std::mutex> lock(errorMutex);
    return lastMessage;
}

void setFailure(const std::exception *e) noexcept
{
    try {
        setLastError(e ? std::string("The engine failed: ") + e->what() : std::string("The engine failed."));
    } catch (...) {
        setLastError({});
    }
}

void copyField(char *field, size_t size, const std::string &text)
{
    if (!field || size == 0)
        return;
    size_t n = std::min(text.size(), size - 1);
    // Never leave half of a UTF-8 sequence at the end.
    if (n < text.size()) {
        // With size 4, "ab€" (five bytes) is first cut at n = 3, inside the euro sign; stepping
        // back to its lead byte at 2 leaves "ab".
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
            --n;
    }
    std::memcpy(field, text.data(), n);
    // n is at most size - 1, so at least one zero always ends the text.
    std::memset(field + n, 0, size - n);
}

std::string fieldText(const char *field, size_t size)
{
    if (!field)
        return {};
    // A field filled to its last byte has no terminator, hence the bound.
    size_t n = strnlen(field, size);
    while (n > 0 && (field[n - 1] == ' ' || field[n - 1] == '\0'))
        --n;
    return std::string(field, n);
}

} // namespace engine

extern "C" VBMP3_API int vbmp3_getLastError(char *buffer, int size)
{
    return engine::guarded([&]() -> int {
        std::string message = engine::lastError();
        if (buffer && size > 0)
            engine::copyField(buffer, static_cast<size_t>(size), message);
        return message.empty() ? 0 : 1;
    });
}

extern "C" VBMP3_API int vbmp3_getLastSystemError(int *where)
{
    return engine::guarded([&]() -> int {
        int on = engine::kOnFile;
        const int error = engine::lastSystemError(&on);
        if (where)
            *where = on;
        return error;
    });
}
