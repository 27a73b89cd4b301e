#pragma once

#include <string>

namespace interest {

// The number symbols of the user's regional settings, as UTF-8 text.
// A plain value: whoever reads the settings hands it in, nothing here looks them up.
struct Separators {
    std::string decimal;  // "," under German settings
    std::string group;    // "." under German settings, U+202F under French
    std::string minus;    // "-" mostly, U+2212 under Swedish settings
};

}  // namespace interest
