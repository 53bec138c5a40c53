#pragma once

#include <cstdio>
#include <cstdlib>

// A promise of the code under test that an input broke: say which, and stop,
// so that the fuzzer keeps the input as a crash.
inline void Check(bool holds, const char* promise)
{
    if (!holds) {
        std::fprintf(stderr, "broken promise: %s\n", promise);
        std::abort();
    }
}
