#pragma once

#include <cstdio>
#include <cstdlib>

// A property of the code under fuzzing that failed: said, then a crash for the fuzzer to
// keep the input of.
#define FUZZ_CHECK(condition)                                                                  \
    do {                                                                                       \
        if (!(condition)) {                                                                    \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                      \
        }                                                                                      \
    } while (false)
