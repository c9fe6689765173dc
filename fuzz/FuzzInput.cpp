#include "FuzzInput.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Given by the sanitizers' runtime; null where the target is built without one.
extern "C" __attribute__((weak)) void __sanitizer_set_death_callback(void (*)(void));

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

// The folder's parent: the one scripts/fuzz makes for a run (it removes it
// when the run ends, however the target ended: a crash or a timeout ends the
// process without its exit handlers), else memory where the system has it.
const char *parent()
{
    const char *run = std::getenv("LIRANDEL_FUZZ_SCRATCH");
    if (run && *run && std::strlen(run) < sizeof scratchDir - 24 && access(run, W_OK) == 0)
        return run;
    return access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
}

const char *folder()
{
    static const bool made = [] {
        std::snprintf(scratchDir, sizeof scratchDir, "%s/lirandel-fuzz-XXXXXX", parent());
        if (!mkdtemp(scratchDir)) {
            std::perror("mkdtemp");
            std::abort();
        }
        std::atexit(removeScratch);
        // A sanitizer's report ends the process without exit handlers.
        if (__sanitizer_set_death_callback)
            __sanitizer_set_death_callback(removeScratch);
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
