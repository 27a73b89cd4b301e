#pragma once

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>

namespace interest::fuzz {

// Stops the run on a broken invariant; libFuzzer keeps the input that did it.
[[noreturn]] inline void fail(const char* what, std::string_view text) {
    std::fprintf(stderr, "invariant broken: %s\n  text: \"%.*s\"\n", what,
                 static_cast<int>(text.size()), text.data());
    std::abort();
}

inline void require(bool holds, const char* what, std::string_view text) {
    if (!holds) fail(what, text);
}

// The value that must be there, or the end of the run.
template <typename T>
T present(std::optional<T> value, const char* what, std::string_view text) {
    if (!value) fail(what, text);
    return *value;
}

}  // namespace interest::fuzz
