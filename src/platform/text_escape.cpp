/*
 * Turns text into a form that fits on one error line, and tells whether text is valid UTF-8. Both
 * jobs walk the text one sequence at a time with SequenceAt, which judges a single position;
 * EscapeText copies or escapes what was found there, and QuoteText wraps that result in quotes.
 */
#include "platform/text_escape.h"

#include <cstdint>

#include <fmt/format.h>

namespace fl {
namespace {

// Length of the well-formed UTF-8 sequence at text[i] (its code point in `cp`), or 0 when the
// byte there does not start one.
std::size_t SequenceAt(std::string_view text, std::size_t i, uint32_t& cp) {
    // Plain char may be signed, which would make bytes from 0x80 up negative and let them pass the
    // ASCII test below.
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char b0 = byte(i);
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    }
    std::size_t len;
    uint32_t min;
    if ((b0 & 0xe0) == 0xc0) len = 2, cp = b0 & 0x1f, min = 0x80;
    else if ((b0 & 0xf0) == 0xe0) len = 3, cp = b0 & 0x0f, min = 0x800;
    else if ((b0 & 0xf8) == 0xf0) len = 4, cp = b0 & 0x07, min = 0x10000;
    else return 0;
    if (i + len > text.size()) return 0;
    for (std::size_t k = 1; k < len; ++k) {
        if ((byte(i + k) & 0xc0) != 0x80) return 0;
        cp = (cp << 6) | (byte(i + k) & 0x3f);
    }
    // The bytes C0 80 decode to 0, below the two-byte minimum of 0x80, so this overlong form is
    // refused.
    if (cp < min || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return 0;
    return len;
}

}  // namespace

bool IsUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        uint32_t cp;
        std::size_t n = SequenceAt(text, i, cp);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

std::string EscapeText(std::string_view text, std::size_t maxChars) {
    std::string out;
    out.reserve(text.size() < maxChars ? text.size() + 8 : maxChars + 8);
    std::size_t chars = 0;
    std::size_t i = 0;
    for (; i < text.size() && chars < maxChars; ++chars) {
        uint32_t cp;
        std::size_t n = SequenceAt(text, i, cp);
        if (n == 0) {
            // A bad byte counts as one character and only that byte is skipped, so decoding picks
            // up again at the next one.
            out += fmt::format("\\x{:02x}", static_cast<unsigned char>(text[i]));
            ++i;
            continue;
        }
        switch (cp) {
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            default:
                // C0, DEL and the C1 range (U+0080-U+009F, where 8-bit terminals read ESC-like codes).
                if (cp < 0x20 || cp == 0x7f) out += fmt::format("\\x{:02x}", cp);
                else if (cp >= 0x80 && cp <= 0x9f) out += fmt::format("\\u{:04x}", cp);
                else out.append(text.substr(i, n));
        }
        i += n;
    }
    // Text left over means the limit stopped the loop: "abc" with a limit of 2 gives ab..., while
    // "ab" stays whole.
    if (i < text.size()) out += "...";
    return out;
}

std::string QuoteText(std::string_view text, std::size_t maxChars) {
    return '"' + EscapeText(text, maxChars) + '"';
}

}  // namespace fl
