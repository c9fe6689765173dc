// The conversion functions of the C interface, over Converters.
#include "Converters.h"
#include "EngineInternal.h"

namespace
{

int fail(const std::string &message)
{
    engine::setLastError(message);
    return 0;
}

} // namespace

// Any thread.
extern "C" VBMP3_API int vbmp3_decodeWave(const char *target)
{
    return engine::guarded([&]() -> int {
        if (!target || !*target)
            return fail("No target file was given.");
        const std::string source = engine::currentPath();
        if (source.empty())
            return fail("No file is open.");
        std::string error;
        return engine::Converters::instance().decodeWave(source, target, &error) ? 1 : fail(error);
    });
}

// Any thread. settings: four ints, read as described at EncodeMp3::settingsFrom,
// then filled with the encode's sample rate, channels, bit rate (0 = VBR) and quality.
extern "C" VBMP3_API int vbmp3_encodeOpen(const char *source, int *settings)
{
    return engine::guarded([&]() -> int {
        if (!source || !*source)
            return fail("No source file was given.");
        std::string error;
        return engine::Converters::instance().encodeOpen(source, settings, &error) ? 1 : fail(error);
    });
}

// Any thread.
extern "C" VBMP3_API int vbmp3_encodeStart(const char *target)
{
    return engine::guarded([&]() -> int {
        if (!target || !*target)
            return fail("No target file was given.");
        std::string error;
        return engine::Converters::instance().encodeStart(target, &error) ? 1 : fail(error);
    });
}

// Any thread; a no-op when no encode runs.
extern "C" VBMP3_API int vbmp3_encodeStop(void)
{
    return engine::guarded([&]() -> int {
        engine::Converters::instance().encodeStop();
        return 1;
    });
}

// Any thread.
extern "C" VBMP3_API int vbmp3_changeRmp(const char *path)
{
    return engine::guarded([&]() -> int {
        if (!path || !*path)
            return fail("No file was given.");
        std::string error;
        return engine::Converters::instance().changeRmp(path, &error) ? 1 : fail(error);
    });
}

// Any thread.
extern "C" VBMP3_API int vbmp3_changeMp3(const char *path)
{
    return engine::guarded([&]() -> int {
        if (!path || !*path)
            return fail("No file was given.");
        std::string error;
        return engine::Converters::instance().changeMp3(path, &error) ? 1 : fail(error);
    });
}

// Any thread.
extern "C" VBMP3_API int vbmp3_getConvertState(int *percent)
{
    return engine::guarded([&]() -> int { return engine::Converters::instance().state(percent); });
}
