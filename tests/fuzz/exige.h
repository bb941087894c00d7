// A fuzz target's property check: a broken one names itself and aborts, and
// libFuzzer keeps the input that broke it.
#pragma once

#include <cstdio>
#include <cstdlib>

inline void exige(bool condicion, const char* objetivo, const char* que)
{
    if (!condicion) {
        fprintf(stderr, "%s: %s\n", objetivo, que);
        abort();
    }
}
