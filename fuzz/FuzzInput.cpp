#include "FuzzInput.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace fuzzinput
{

namespace
{

// Plain storage, so the clean-up at exit never meets a destroyed object. The
// folder is in memory where the system has one: the writers sync every file.
char scratchDir[64];
char scratchFile[sizeof scratchDir + 32];
char secondFile[sizeof scratchDir + 32];

void removeScratch()
{
    unlink(scratchFile);
    unlink(secondFile);
    rmdir(scratchDir);
}

const char *folder()
{
    static const bool made = [] {
        std::snprintf(scratchDir, sizeof scratchDir, "%s/lirandel-fuzz-XXXXXX",
                      access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp");
        if (!mkdtemp(scratchDir)) {
            std::perror("mkdtemp");
            std::abort();
        }
        std::atexit(removeScratch);
        return true;
    }();
    (void)made;
    return scratchDir;
}

} // namespace

std::string writeInput(const uint8_t *data, size_t size, const char *extension)
{
    std::snprintf(scratchFile, sizeof scratchFile, "%s/input%s", folder(), extension);
    std::FILE *f = std::fopen(scratchFile, "wb");
    if (!f)
        std::abort();
    if (size > 0 && std::fwrite(data, 1, size, f) != size)
        std::abort();
    std::fclose(f);
    return scratchFile;
}

std::string scratchPath(const char *extension)
{
    std::snprintf(secondFile, sizeof secondFile, "%s/second%s", folder(), extension);
    return secondFile;
}

} // namespace fuzzinput
