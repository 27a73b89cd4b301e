#include "plain_reader.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace interest::fuzz {

namespace {

constexpr char32_t kInvalid = 0xFFFFFFFF;

std::string encode(char32_t c) {
    std::string bytes;
    if (c < 0x80) {
        bytes += static_cast<char>(c);
    } else if (c < 0x800) {
        bytes += static_cast<char>(0xC0 | (c >> 6));
        bytes += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        bytes += static_cast<char>(0xE0 | (c >> 12));
        bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        bytes += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        bytes += static_cast<char>(0xF0 | (c >> 18));
        bytes += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        bytes += static_cast<char>(0x80 | (c & 0x3F));
    }
    return bytes;
}

// The code points of well-formed UTF-8; a single kInvalid for anything else. A decoded code
// point must encode back to the very bytes it came from, which rules out overlong forms.
std::vector<char32_t> decode(std::string_view text) {
    std::vector<char32_t> code_points;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 1;
        char32_t c = lead;
        if (lead >= 0xF0) {
            length = 4;
            c = lead & 0x07U;
        } else if (lead >= 0xE0) {
            length = 3;
            c = lead & 0x0FU;
        } else if (lead >= 0xC0) {
            length = 2;
            c = lead & 0x1FU;
        } else if (lead >= 0x80) {
            return {kInvalid};
        }
        if (i + length > text.size()) return {kInvalid};
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0U) != 0x80U) return {kInvalid};
            c = (c << 6) | (next & 0x3FU);
        }
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF) || encode(c) != text.substr(i, length)) {
            return {kInvalid};
        }
        code_points.push_back(c);
        i += length;
    }
    return code_points;
}

// The code points of a separator, which may be several (U+061C U+002D, the minus of ar_EG) or
// none (then it is never found in a text).
std::u32string separator_code_points(std::string_view separator) {
    const std::vector<char32_t> code_points = decode(separator);
    if (std::ranges::find(code_points, kInvalid) != code_points.end()) std::abort();
    return {code_points.begin(), code_points.end()};
}

bool is_line_break(char32_t c) {
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// The Unicode White_Space property.
bool is_white_space(char32_t c) {
    return c == 0x09 || is_line_break(c) || c == 0x20 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x202F || c == 0x205F || c == 0x3000;
}

bool is_blank_in_line(char32_t c) { return is_white_space(c) && !is_line_break(c); }

bool is_digit(char32_t c) { return c >= '0' && c <= '9'; }

class Reader {
public:
    Reader(std::string_view text, const Separators& separators)
        : text_(decode(text)),
          decimal_(separator_code_points(separators.decimal)),
          group_(separator_code_points(separators.group)),
          minus_(separator_code_points(separators.minus)) {}

    std::optional<double> read() {
        skip(is_white_space);
        const bool unit_before = take(U"\u20AC");
        if (unit_before) skip(is_blank_in_line);

        if (take(minus_) || take(U"-")) {
            negative_ = true;
        } else {
            take(U"+");
        }
        read_integer_digits();
        if (take(decimal_)) {
            while (is_digit(peek())) fraction_ += static_cast<char>(next());
        }
        if (integer_.empty() && fraction_.empty()) return std::nullopt;
        if (take(U"e") || take(U"E")) {
            if (take(minus_) || take(U"-")) {
                exponent_ += '-';
            } else {
                take(U"+");
            }
            if (!is_digit(peek())) return std::nullopt;
            while (is_digit(peek())) exponent_ += static_cast<char>(next());
        }

        skip(is_blank_in_line);
        const bool unit_after = take(U"\u20AC") || take(U"%");
        skip(is_white_space);
        if (unit_before && unit_after) return std::nullopt;
        if (position_ != text_.size()) return std::nullopt;
        return convert();
    }

private:
    char32_t peek(std::size_t ahead = 0) const {
        return position_ + ahead < text_.size() ? text_[position_ + ahead] : 0;
    }
    char32_t next() { return text_[position_++]; }
    // Whether the text `ahead` code points on starts with `sequence`; never for an empty one.
    bool at(std::size_t ahead, std::u32string_view sequence) const {
        if (sequence.empty() || position_ + ahead + sequence.size() > text_.size()) return false;
        const auto from = text_.begin() + static_cast<std::ptrdiff_t>(position_ + ahead);
        return std::equal(sequence.begin(), sequence.end(), from);
    }
    bool take(std::u32string_view sequence) {
        if (!at(0, sequence)) return false;
        position_ += sequence.size();
        return true;
    }
    void skip(bool (*kind)(char32_t)) {
        while (position_ < text_.size() && kind(peek())) ++position_;
    }

    // The length in code points of the group separator, or of a character users type for it,
    // that the text has here; 0 for none, and where the decimal separator stands.
    std::size_t group_here() const {
        if (at(0, decimal_)) return 0;
        if (at(0, group_)) return group_.size();
        const bool space_like = group_ == U" " || group_ == U"\u00A0" || group_ == U"\u202F";
        if (space_like && (at(0, U" ") || at(0, U"\u00A0") || at(0, U"\u202F"))) return 1;
        if (group_ == U"\u2019" && at(0, U"'")) return 1;
        return 0;
    }

    // One to three digits, the first not a zero, then groups of a separator and exactly three
    // digits; or any digits without separators. A separator not followed by three digits ends
    // the integer part.
    void read_integer_digits() {
        while (is_digit(peek())) integer_ += static_cast<char>(next());
        if (integer_.empty() || integer_.size() > 3 || integer_.front() == '0') return;
        for (std::size_t group = group_here(); group != 0; group = group_here()) {
            if (!is_digit(peek(group)) || !is_digit(peek(group + 1)) || !is_digit(peek(group + 2)) ||
                is_digit(peek(group + 3))) {
                return;
            }
            position_ += group;
            for (int k = 0; k < 3; ++k) integer_ += static_cast<char>(next());
        }
    }

    std::optional<double> convert() const {
        std::string ascii = negative_ ? "-" : "";
        ascii += integer_.empty() ? "0" : integer_;
        if (!fraction_.empty()) ascii += "." + fraction_;
        if (!exponent_.empty()) ascii += "e" + exponent_;
        double value = 0;
        const auto [end, error] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
        if (error == std::errc()) {
            if (end != ascii.data() + ascii.size()) std::abort();
            return value;
        }
        if (error != std::errc::result_out_of_range) std::abort();
        // Too large or too small: beyond the largest double is no number, below the smallest is 0.
        if (power_of_first_digit() >= 0) return std::nullopt;
        return negative_ ? -0.0 : 0.0;
    }

    // The power of ten of the first non-zero digit (only asked for a non-zero value).
    std::int64_t power_of_first_digit() const {
        const std::size_t first_integer = integer_.find_first_not_of('0');
        std::int64_t power = first_integer != std::string::npos
                                 ? static_cast<std::int64_t>(integer_.size() - first_integer) - 1
                                 : -static_cast<std::int64_t>(fraction_.find_first_not_of('0')) - 1;
        // Exponents beyond a billion decide nothing more; longer ones are cut there.
        std::int64_t exponent = 0;
        for (const char digit : exponent_) {
            if (digit != '-') exponent = std::min<std::int64_t>((exponent * 10) + (digit - '0'), 1'000'000'000);
        }
        power += !exponent_.empty() && exponent_.front() == '-' ? -exponent : exponent;
        return power;
    }

    std::vector<char32_t> text_;
    std::u32string decimal_;
    std::u32string group_;
    std::u32string minus_;
    bool negative_ = false;
    std::string integer_;
    std::string fraction_;
    std::string exponent_;  // with its '-', if any
    std::size_t position_ = 0;
};

}  // namespace

std::optional<double> plain_read(std::string_view text, const Separators& separators) {
    return Reader(text, separators).read();
}

}  // namespace interest::fuzz
