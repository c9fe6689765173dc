// The monitor runs every 15 ms for as long as the program runs: a tick in
// which neither the clock's second, the position nor the pitch moved must
// cost no allocation (and so no formatting, no layout, no repaint). Counted
// at this test program's own malloc.
#include <QDateTime>
#include <cstdlib>
#include <gtest/gtest.h>

#include "ProgramFixture.h"
#include "player/Monitor.h"
#include "player/Transport.h"

namespace
{
// Only the ticking thread is counted: the engine's threads go on meanwhile.
thread_local bool counting = false;
thread_local long allocations = 0;
} // namespace

// Qt's containers take their memory from malloc itself, so the count sits
// there. Under AddressSanitizer, which owns malloc, its allocation hook
// counts; otherwise this program's own malloc does (glibc's entry points do
// the work).
#if defined(__SANITIZE_ADDRESS__)
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void *, size_t),
                                                         void (*)(const volatile void *));
namespace
{
void countMalloc(const volatile void *, size_t)
{
    if (counting)
        ++allocations;
}
void ignoreFree(const volatile void *) {}
[[maybe_unused]] const int hooked = __sanitizer_install_malloc_and_free_hooks(countMalloc, ignoreFree);
} // namespace
#else
extern "C" {
void *__libc_malloc(size_t);
void *__libc_calloc(size_t, size_t);
void *__libc_realloc(void *, size_t);

void *malloc(size_t n)
{
    if (counting)
        ++allocations;
    return __libc_malloc(n);
}
void *calloc(size_t n, size_t size)
{
    if (counting)
        ++allocations;
    return __libc_calloc(n, size);
}
void *realloc(void *p, size_t n)
{
    if (counting)
        ++allocations;
    return __libc_realloc(p, n);
}
}
#endif

using namespace playertest;

namespace
{

// Allocations of one tick that follows a tick in the same clock second with
// the same position; -1 when every try crossed a second. The second is taken
// before the first tick: taken after it, a first tick just before a new second
// would leave the new second's clock to the counted one.
long allocationsOfAStillTick(Program &p)
{
    for (int attempt = 0; attempt < 20; ++attempt) {
        const qint64 second = QDateTime::currentSecsSinceEpoch();
        p.player.monitor().tick();
        const int position = p.state().PlayPosition;
        allocations = 0;
        counting = true;
        p.player.monitor().tick();
        counting = false;
        if (QDateTime::currentSecsSinceEpoch() == second && p.state().PlayPosition == position)
            return allocations;
    }
    return -1;
}

TEST(MonitorTick, ATickWhereNothingMovedAllocatesNothing)
{
    ProgramFolder folder;
    Program p(folder);
    ASSERT_EQ(p.start(), player::Startup::Result::Running);
    EXPECT_EQ(allocationsOfAStillTick(p), 0) << "no track";

    const QString tone = folder.file(QStringLiteral("Tone.wav"));
    ASSERT_TRUE(writeToneWav(tone, 30));
    p.engine.setOutput("null"); // paced: the track goes on playing meanwhile
    p.options.setOn(settings::Options::OpenFileFastPlay, false);
    p.open(tone);
    EXPECT_EQ(allocationsOfAStillTick(p), 0) << "open, stopped";
    p.player.transport().playPause();
    ASSERT_EQ(p.state().EngineState, 1);
    EXPECT_EQ(allocationsOfAStillTick(p), 0) << "playing";
    p.player.transport().playPause();
    ASSERT_EQ(p.state().EngineState, 2);
    EXPECT_EQ(allocationsOfAStillTick(p), 0) << "paused";
    p.engine.setOutput("null-fast");
}

// The counter sees what a tick allocates when something did move: the test
// above can fail.
TEST(MonitorTick, ANewSecondOfPlayIsFormattedAndCounted)
{
    ProgramFolder folder;
    Program p(folder);
    ASSERT_EQ(p.start(), player::Startup::Result::Running);
    p.player.monitor().tick();
    p.state().PitchValue += 5;
    allocations = 0;
    counting = true;
    p.player.monitor().tick();
    counting = false;
    EXPECT_GT(allocations, 0);
    EXPECT_EQ(p.label(18), QString::number(p.state().PitchValue) + QLatin1Char('%'));
}

} // namespace
