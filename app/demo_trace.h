#pragma once
// A line on standard error at each step of the demo, written only by the
// traced test build (ROROZ_DEMO_TRACE); the demo itself writes nothing.

#ifdef ROROZ_DEMO_TRACE
#include <cstdio>
#define DemoTrace(...)                                   \
    do {                                                 \
        std::fprintf(stderr, "demo: " __VA_ARGS__);      \
        std::fputc('\n', stderr);                        \
        std::fflush(stderr);                             \
    } while (0)
#else
template <typename... Arguments>
inline void DemoTrace(const char*, const Arguments&...) {}
#endif
