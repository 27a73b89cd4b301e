#pragma once

#include <string_view>

namespace interest {

// Which of the Unicode White_Space characters a trim removes.
enum class Blanks {
    any,               // all of them, line breaks included
    within_one_line,  // all but the line breaks U+000A..U+000D, U+0085, U+2028 and U+2029
};

// The text without the White_Space characters of the given kind at its front, at its back.
// Works on UTF-8 bytes; anything that is not the encoding of such a character stays.
std::string_view trim_front(std::string_view text, Blanks blanks);
std::string_view trim_back(std::string_view text, Blanks blanks);

}  // namespace interest
