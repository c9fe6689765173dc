#pragma once
// Counts the calls the program makes to one engine function, so that a test
// shows "nothing was asked of the engine" as a count of zero at once, instead
// of waiting to see that nothing moved:
//
//     testsupport::EngineCalls<&common::EngineFunctions::seek> seeks(program.engine);
//     transport.back();
//     EXPECT_EQ(seeks.calls(), 0);
//
// While it lives the engine's function pointer leads through a counter to the
// real function; the destructor puts the real one back. One counter per
// function at a time (the count is shared by the trampoline).
#include <type_traits>
#include <utility>

#include "common/Engine.h"
#include "common/EngineFunctions.h"

namespace testsupport
{

template <auto Member, typename Function> struct EngineTrampoline;

template <auto Member, typename R, typename... Args> struct EngineTrampoline<Member, R (*)(Args...)> {
    static inline int calls = 0;
    static inline R (*real)(Args...) = nullptr;
    static R call(Args... args)
    {
        ++calls;
        return real(args...);
    }
};

template <auto Member> class EngineCalls
{
    using Function = std::remove_reference_t<decltype(std::declval<common::EngineFunctions &>().*Member)>;
    using Trampoline = EngineTrampoline<Member, Function>;

  public:
    explicit EngineCalls(common::Engine &engine) : functions(engine.functionsForTests())
    {
        Trampoline::real = functions.*Member;
        Trampoline::calls = 0;
        functions.*Member = &Trampoline::call;
    }
    ~EngineCalls() { functions.*Member = Trampoline::real; }
    EngineCalls(const EngineCalls &) = delete;
    EngineCalls &operator=(const EngineCalls &) = delete;

    int calls() const { return Trampoline::calls; }
    void reset() { Trampoline::calls = 0; }

  private:
    common::EngineFunctions &functions;
};

} // namespace testsupport
