// Numbers written out, into UTF-8 and UTF-16 text alike.
#pragma once

#include <charconv>
#include <concepts>
#include <cstdint>
#include <string>

namespace floordraw {

// Plain decimal: a minus when negative, no grouping or leading zeros.
template <class String, std::integral Int>
void AppendInt(String& out, Int value) {
  char digits[24];
  out.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

// Two lowercase hexadecimal digits.
inline void AppendHex(std::string& out, std::uint8_t byte) {
  static constexpr char kDigits[] = "0123456789abcdef";
  out += kDigits[byte >> 4];
  out += kDigits[byte & 15];
}

}  // namespace floordraw
