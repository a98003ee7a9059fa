// Checks for the fuzz targets: a broken invariant prints what broke and aborts, so libFuzzer (or the
// replay driver) reports the input; log output is swallowed because bad input logs on every run.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "engine/core/Log.h"

namespace fuzz {

[[noreturn]] inline void Fail(const char* what) {
    std::fprintf(stderr, "fuzz invariant broken: %s\n", what);
    std::abort();
}

inline void Check(bool ok, const char* what) {
    if (!ok) Fail(what);
}

// Call once per run (cheap after the first): the loaders warn about every damaged field.
inline void SilenceLog() {
    static const bool done = [] {
        engine::Log::SetSink([](engine::LogLevel, std::string_view) {});
        return true;
    }();
    (void)done;
}

}  // namespace fuzz
