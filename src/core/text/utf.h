#pragma once

#include <string>
#include <string_view>

namespace floordraw {

// Unpaired surrogates become U+FFFD, so any field text converts.
std::string ToUtf8(std::u16string_view text);

// Malformed sequences become U+FFFD, so any system message converts.
std::u16string FromUtf8(std::string_view text);

// The bytes of the longest prefix of `text` that FromUtf8 turns into at most
// `units` UTF-16 code units, so a text can be cut for showing unconverted.
std::size_t Utf8PrefixFor(std::string_view text, std::size_t units);

// Well-formed UTF-8 throughout.
bool IsUtf8(std::string_view text);

}  // namespace floordraw
