#pragma once

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace interest::fuzz {

// Stops the run on a broken invariant; libFuzzer keeps the input that did it.
inline void require(bool holds, const char* what, std::string_view text) {
    if (holds) return;
    std::fprintf(stderr, "invariant broken: %s\n  text: \"%.*s\"\n", what,
                 static_cast<int>(text.size()), text.data());
    std::abort();
}

}  // namespace interest::fuzz
