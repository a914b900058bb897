// Which characters a record's free texts may hold. The audience reads a
// source and a value on a screen; a character it cannot see, or one that
// reads as another, would let a host publish one text and hash another.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace floordraw {

// The first character of a normalized source that the audience cannot see
// or reads another way: controls, line and paragraph separators, the
// default-ignorable characters, private use and noncharacters, as the guide
// lists them. `text` is well-formed UTF-8.
std::optional<char32_t> FirstHiddenCharacter(std::string_view text);

// The first character of a normalized value outside printable ASCII and the
// space: every source worth using publishes its value in ASCII.
std::optional<char32_t> FirstNonAsciiCharacter(std::string_view text);

// A decimal digit of any script (Unicode's Nd, as the guide lists it, so
// every verifier uses the same table whatever its runtime knows).
bool IsAnyDigit(char32_t c);

// "U+200B": at least four upper-case hex digits.
std::string CodePointName(char32_t c);

// The code point at `at` of well-formed UTF-8, and its length in bytes.
char32_t CodePointAt(std::string_view text, std::size_t at, std::size_t& length);

}  // namespace floordraw
