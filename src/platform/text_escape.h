#pragma once
// Text taken from files (a key in a level file, a saved key, a bad byte quoted by a parser) ends
// up in error lines. These keep such lines one line long, short, and harmless to a terminal.
//
//   Log::Error("levels/01.json: unknown field " + QuoteText(key));   // "jump" or "ju\nmp..."
#include <cstddef>
#include <string>
#include <string_view>

namespace fl {

// How much of a name taken from a file an error line quotes.
inline constexpr std::size_t kQuotedNameChars = 80;

// True when `text` is well-formed UTF-8 (no overlong forms, surrogates or code points past
// U+10FFFF).
bool IsUtf8(std::string_view text);

// `text` with control characters (C0, DEL and C1), backslashes, double quotes and bytes that are
// not UTF-8 written as escapes (\n, \t, \", \\, \xHH, \u0085), cut after `maxChars` characters
// of the original with "..." marking the cut.
std::string EscapeText(std::string_view text, std::size_t maxChars = kQuotedNameChars);

// EscapeText in double quotes.
std::string QuoteText(std::string_view text, std::size_t maxChars = kQuotedNameChars);

}  // namespace fl
