#pragma once
// What a fuzz target asserts: a broken promise stops the run at once with its
// reason, so libFuzzer keeps the input that broke it.
#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(cond)                                                                                     \
    do {                                                                                                     \
        if (!(cond)) {                                                                                       \
            std::fprintf(stderr, "%s:%d: broken: %s\n", __FILE__, __LINE__, #cond);                          \
            std::abort();                                                                                    \
        }                                                                                                    \
    } while (0)
