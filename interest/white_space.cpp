#include "white_space.h"

#include <array>
#include <cstddef>

namespace interest {

namespace {

struct WhiteSpace {
    std::string_view utf8;
    bool line_break;
};

// Every character with the Unicode property White_Space.
constexpr std::array<WhiteSpace, 25> kWhiteSpace = {{
    {"\t", false},     {"\n", true},      {"\v", true},      {"\f", true},      {"\r", true},
    {" ", false},      {"\u0085", true},  {"\u00A0", false}, {"\u1680", false}, {"\u2000", false},
    {"\u2001", false}, {"\u2002", false}, {"\u2003", false}, {"\u2004", false}, {"\u2005", false},
    {"\u2006", false}, {"\u2007", false}, {"\u2008", false}, {"\u2009", false}, {"\u200A", false},
    {"\u2028", true},  {"\u2029", true},  {"\u202F", false}, {"\u205F", false}, {"\u3000", false},
}};

// Printable ASCII is never White_Space; most texts end and begin with it, so it is ruled out first.
bool printable_ascii(char c) { return c > ' ' && c < '\x7F'; }

bool counts(const WhiteSpace& blank, Blanks blanks) {
    return blanks == Blanks::any || !blank.line_break;
}

// The length of the blank the text starts with, or 0.
std::size_t blank_in_front(std::string_view text, Blanks blanks) {
    if (text.empty() || printable_ascii(text.front())) return 0;
    for (const WhiteSpace& blank : kWhiteSpace) {
        if (blank.utf8.front() == text.front() && counts(blank, blanks) && text.starts_with(blank.utf8)) {
            return blank.utf8.size();
        }
    }
    return 0;
}

// The length of the blank the text ends with, or 0. In UTF-8 no character's encoding ends
// another's, so matching from the back finds the same characters as reading from the front.
std::size_t blank_at_back(std::string_view text, Blanks blanks) {
    if (text.empty() || printable_ascii(text.back())) return 0;
    for (const WhiteSpace& blank : kWhiteSpace) {
        if (blank.utf8.back() == text.back() && counts(blank, blanks) && text.ends_with(blank.utf8)) {
            return blank.utf8.size();
        }
    }
    return 0;
}

}  // namespace

std::string_view trim_front(std::string_view text, Blanks blanks) {
    while (const std::size_t size = blank_in_front(text, blanks)) text.remove_prefix(size);
    return text;
}

std::string_view trim_back(std::string_view text, Blanks blanks) {
    while (const std::size_t size = blank_at_back(text, blanks)) text.remove_suffix(size);
    return text;
}

}  // namespace interest
