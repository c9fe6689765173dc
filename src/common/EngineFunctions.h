/*
 * Expands one list of names into a struct of typed function pointers, so a pointer and its
 * signature cannot drift apart. The list is a macro that takes another macro and applies it to
 * each name; the struct below is one such expansion, and code that must visit the same functions
 * can pass a macro of its own. The struct starts with null pointers, which must be filled from the
 * library before a call has any effect: Engine owns the struct through a unique_ptr and tests both
 * its loaded flag and the pointer in call(). Engine.h only forward-declares the struct, so code
 * that creates, destroys or reaches into it needs this header.
 */
#pragma once
// The engine's functions as the loaded library gives them: one pointer each,
// typed as engine/vbmp3.h declares the function. Only Engine.cpp calls
// through them (Engine's typed members are what the program calls); the
// tests that count calls (tests/EngineCalls.h) lead one through a counter.
//
// Every engine function the program calls, by its name without "vbmp3_".
// One line here gives the pointer and its loading (Engine::load).
#include "engine/vbmp3.h"

namespace common
{

// X is a macro supplied by the user of the list and is applied once to each name, with no
// separator between the results, so X must bring its own semicolon or other ending. Each line
// except the last needs its trailing backslash, or the list ends early. A // comment inside the
// list would swallow the lines joined after it. The order sets only the order of the members in
// the struct; a name entered twice would declare the same member twice and not compile.
#define LIRANDEL_ENGINE_FUNCTIONS(X)                                                                         \
    X(init)                                                                                                  \
    X(free)                                                                                                  \
    X(open)                                                                                                  \
    X(close)                                                                                                 \
    X(getState)                                                                                              \
    X(play)                                                                                                  \
    X(stop)                                                                                                  \
    X(pause)                                                                                                 \
    X(restart)                                                                                               \
    X(seek)                                                                                                  \
    X(getPlaySamples)                                                                                        \
    X(getTotalSamples)                                                                                       \
    X(setSoftVolume)                                                                                         \
    X(setVolume)                                                                                             \
    X(setEqualizer)                                                                                          \
    X(reload)                                                                                                \
    X(setPitch)                                                                                              \
    X(setStepPitch)                                                                                          \
    X(setFadeIn)                                                                                             \
    X(setFadeOut)                                                                                            \
    X(getWave)                                                                                               \
    X(getSpectrum)                                                                                           \
    X(getGenre)                                                                                              \
    X(getFileTagInfoEX)                                                                                      \
    X(setTagInfoEX)                                                                                          \
    X(getVersion)                                                                                            \
    X(decodeWave)                                                                                            \
    X(encodeOpen)                                                                                            \
    X(encodeStart)                                                                                           \
    X(encodeStop)                                                                                            \
    X(changeRmp)                                                                                             \
    X(changeMp3)                                                                                             \
    X(setOutput)                                                                                             \
    X(getConvertState)                                                                                       \
    X(getLastError)                                                                                          \
    X(setSkipLeadingSilence)                                                                                 \
    X(getLastSystemError)                                                                                    \
    X(seekFrame)                                                                                             \
    X(getOutputNotice)                                                                                       \
    X(getDeviceLoss)                                                                                         \
    X(setReplayGain)                                                                                         \
    X(setOrderedPlay)                                                                                        \
    X(getReplayGain)                                                                                         \
    X(setNext)                                                                                               \
    X(getTrackChanges)                                                                                       \
    X(getTrackInfo)                                                                                          \
    X(getTrackPath)                                                                                          \
    X(measureLoudness)                                                                                       \
    X(loudnessBegin)                                                                                         \
    X(loudnessTotal)                                                                                         \
    X(loudnessEnd)                                                                                           \
    X(setMeasuredGains)                                                                                      \
    X(writeReplayGain)

// Holds plain pointers and owns nothing: copying or destroying it neither loads nor unloads a
// library, and a filled pointer is valid only while the library it came from stays loaded. The
// members are public and can be assigned, which lets a test save one, put a counting function of
// the same type in its place and restore it afterwards.
struct EngineFunctions {
// Builds one member from one name: X(seek) becomes decltype(&::vbmp3_seek) seek = nullptr. The
// operand of decltype is not evaluated, so only the declaration is needed and the program does not
// have to link against the engine. A name with no declaration in vbmp3.h stops the build here. The
// leading :: makes the lookup start in the global namespace, where the engine's functions are
// declared.
#define LIRANDEL_ENGINE_POINTER(name) decltype(&::vbmp3_##name) name = nullptr;
    // Declares the whole set of members in one expansion. The helper macro is needed only for this
    // line and is undefined right after it, while the list macro stays defined for files that
    // include this header.
    LIRANDEL_ENGINE_FUNCTIONS(LIRANDEL_ENGINE_POINTER)
#undef LIRANDEL_ENGINE_POINTER
};

} // namespace common
