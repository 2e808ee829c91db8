/*
 * Fills numbered placeholders in a text by one left-to-right scan, with `at` as the shared read
 * position that the helpers move forward. Each turn of the main loop consumes a doubled brace, one
 * ordinary character or a whole placeholder. The first malformed spot ends the scan with an error
 * and an empty text, so a partly filled result never reaches the caller. Argument text is appended
 * as it is and not scanned again, so braces inside an argument stay literal.
 */
#include "foundation/CompositeFormat.h"

#include <cstddef>

namespace LumoFramework {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

void SkipSpaces(std::string_view text, std::size_t& at) {
    while (at < text.size() && text[at] == ' ') ++at;
}

enum class Number { Missing, Read, TooLarge };

// Reads decimal digits into `value`.
Number ReadNumber(std::string_view text, std::size_t& at, std::size_t& value) {
    const std::size_t start = at;
    value = 0;
    while (at < text.size() && IsDigit(text[at])) {
        // Widths and indexes beyond this are no real use and would only risk an overflow.
        if (value > 1000000) return Number::TooLarge;
        // The limit is tested before each digit is added, so 1000000 may still take one more: the
        // largest value that can come back is 10000009, far from overflowing.
        value = value * 10 + static_cast<std::size_t>(text[at] - '0');
        ++at;
    }
    return at > start ? Number::Read : Number::Missing;
}

// Characters, not bytes: continuation bytes of UTF-8 do not count.
std::size_t CharacterCount(std::string_view text) {
    std::size_t count = 0;
    for (char c : text) {
        // A continuation byte has 10 as its top two bits. For "é", stored as C3 A9, only C3 is
        // counted, giving 1.
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
    }
    return count;
}

CompositeFormatResult Failed(std::string what, std::size_t at) {
    return {{}, std::move(what) + " at " + std::to_string(at)};
}

}  // namespace

CompositeFormatResult CompositeFormat(std::string_view format, std::span<const std::string> args) {
    std::string out;
    out.reserve(format.size());
    std::size_t at = 0;
    while (at < format.size()) {
        const char c = format[at];
        if (c == '}') {
            if (at + 1 < format.size() && format[at + 1] == '}') {
                out.push_back('}');
                at += 2;
                continue;
            }
            return Failed("a closing brace without an opening one", at);
        }
        if (c != '{') {
            out.push_back(c);
            ++at;
            continue;
        }
        // Doubled braces are taken before placeholders, so "{{0}}" comes out as the text "{0}" and
        // uses no argument.
        if (at + 1 < format.size() && format[at + 1] == '{') {
            out.push_back('{');
            at += 2;
            continue;
        }
        // {index[,alignment][:format]}
        const std::size_t start = at;
        ++at;
        std::size_t index = 0;
        switch (ReadNumber(format, at, index)) {
            case Number::Read: break;
            case Number::Missing: return Failed("a placeholder without a number", start);
            case Number::TooLarge: return Failed("a placeholder number too large", start);
        }
        // Guards the `args[index]` access below. It comes before the rest of the placeholder is
        // read, so a bad index is reported even when the closing brace is missing too.
        if (index >= args.size()) {
            return {{},
                    "the placeholder at " + std::to_string(start) + " names argument " +
                        std::to_string(index) + " of " + std::to_string(args.size())};
        }
        SkipSpaces(format, at);
        bool leftAligned = false;
        std::size_t width = 0;
        if (at < format.size() && format[at] == ',') {
            ++at;
            SkipSpaces(format, at);
            if (at < format.size() && format[at] == '-') {
                leftAligned = true;
                ++at;
            }
            // Taken after the minus sign, so that the error points to where the digits were
            // expected.
            const std::size_t widthAt = at;
            if (ReadNumber(format, at, width) != Number::Read) {
                return Failed("an alignment without a usable width", widthAt);
            }
            SkipSpaces(format, at);
        }
        if (at < format.size() && format[at] == ':') {
            // A format string for the argument: the argument is already text, so it is skipped.
            while (at < format.size() && format[at] != '}') {
                // The first closing brace ends the placeholder, and doubled braces are no escape
                // here: in "{0:x}}" the second one is left over and fails as a lone closing brace.
                if (format[at] == '{') return Failed("an opening brace in a format string", at);
                ++at;
            }
        }
        if (at >= format.size() || format[at] != '}') {
            return Failed("a placeholder that is not closed", start);
        }
        ++at;
        const std::string& arg = args[index];
        const std::size_t length = CharacterCount(arg);
        // Width 5 with "abc" gives 2 blanks. An argument longer than the width gets none and is
        // not cut; the comparison keeps the unsigned subtraction from wrapping.
        const std::size_t padding = width > length ? width - length : 0;
        if (!leftAligned) out.append(padding, ' ');
        out += arg;
        if (leftAligned) out.append(padding, ' ');
    }
    return {std::move(out), {}};
}

}  // namespace LumoFramework
