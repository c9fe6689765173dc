#include "FuzzInput.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace fuzzinput
{

namespace
{

// Plain storage, so the clean-up at exit never meets a destroyed object.
char scratchDir[] = "/tmp/lirandel-fuzz-XXXXXX";
char scratchFile[sizeof scratchDir + 32];

void removeScratch()
{
    unlink(scratchFile);
    rmdir(scratchDir);
}

const char *folder()
{
    static const bool made = [] {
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

} // namespace fuzzinput
