/*
 * Searches UTF-8 text for hidden or non-ASCII characters, recognises digits of many scripts and
 * writes code points as text. Both searches run through FirstRefused, which decodes with
 * CodePointAt, steps on by the length it reports and stops at the first character the given test
 * refuses. Empty text gives nullopt.
 */
#include "core/public/characters.h"

#include <algorithm>
#include <array>

namespace floordraw {

namespace {

struct Range {
  char32_t low;
  char32_t high;
};

constexpr std::array<Range, 17> kDefaultIgnorable = {{
    {0x00AD, 0x00AD},
    {0x034F, 0x034F},
    {0x061C, 0x061C},
    {0x115F, 0x1160},
    {0x17B4, 0x17B5},
    {0x180B, 0x180F},
    {0x200B, 0x200F},
    {0x202A, 0x202E},
    {0x2060, 0x206F},
    {0x3164, 0x3164},
    {0xFE00, 0xFE0F},
    {0xFEFF, 0xFEFF},
    {0xFFA0, 0xFFA0},
    {0xFFF0, 0xFFF8},
    {0x1BCA0, 0x1BCA3},
    {0x1D173, 0x1D17A},
    {0xE0000, 0xE0FFF},
}};

// Where each run of ten digits starts; two runs are longer (below).
constexpr std::array<char32_t, 72> kDigitRuns = {
    0x0030,  0x0660,  0x06F0,  0x07C0,  0x0966,  0x09E6,  0x0A66,  0x0AE6,  0x0B66,
    0x0BE6,  0x0C66,  0x0CE6,  0x0D66,  0x0DE6,  0x0E50,  0x0ED0,  0x0F20,  0x1040,
    0x1090,  0x17E0,  0x1810,  0x1946,  0x19D0,  0x1A80,  0x1A90,  0x1B50,  0x1BB0,
    0x1C40,  0x1C50,  0xA620,  0xA8D0,  0xA900,  0xA9D0,  0xA9F0,  0xAA50,  0xABF0,
    0xFF10,  0x104A0, 0x10D30, 0x10D40, 0x11066, 0x110F0, 0x11136, 0x111D0, 0x112F0,
    0x11450, 0x114D0, 0x11650, 0x116C0, 0x116D0, 0x11730, 0x118E0, 0x11950, 0x11BF0,
    0x11C50, 0x11D50, 0x11DA0, 0x11DE0, 0x11F50, 0x16130, 0x16A60, 0x16AC0, 0x16B50,
    0x16D70, 0x1CCF0, 0x1D7CE, 0x1E140, 0x1E2F0, 0x1E4F0, 0x1E5F1, 0x1E950, 0x1FBF0,
};

char32_t RunLength(char32_t start) {
  if (start == 0x116D0) return 20;
  if (start == 0x1D7CE) return 50;
  return 10;
}

bool Hidden(char32_t c) {
  if (c <= 0x1F || (c >= 0x7F && c <= 0x9F)) return true;
  if (c == 0x2028 || c == 0x2029) return true;
  if ((c >= 0xE000 && c <= 0xF8FF) || (c >= 0xF0000 && c <= 0xFFFFD) ||
      (c >= 0x100000 && c <= 0x10FFFD)) {
    return true;
  }
  // The mask ignores the lowest bit and the plane, so it catches the last two code points of every
  // plane, such as U+FFFE and U+1FFFF.
  if ((c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE) return true;
  return std::any_of(kDefaultIgnorable.begin(), kDefaultIgnorable.end(),
                     [c](Range r) { return c >= r.low && c <= r.high; });
}

template <class Refused>
std::optional<char32_t> FirstRefused(std::string_view text, Refused refused) {
  for (std::size_t at = 0, length = 0; at < text.size(); at += length) {
    const char32_t c = CodePointAt(text, at, length);
    if (refused(c)) return c;
  }
  return std::nullopt;
}

}  // namespace

// Needs well-formed UTF-8 with `at` on a lead byte, since neither the bytes nor the end of text
// are checked. The bytes E2 80 8B give length 3; the lead keeps its low four bits, 2, and two
// steps of six bits make 0x80, then 0x200B.
char32_t CodePointAt(std::string_view text, std::size_t at, std::size_t& length) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) {
    length = 1;
    return lead;
  }
  length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
  char32_t c = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) c = (c << 6) | (byte(i) & 0x3F);
  return c;
}

std::optional<char32_t> FirstHiddenCharacter(std::string_view text) {
  return FirstRefused(text, Hidden);
}

std::optional<char32_t> FirstNonAsciiCharacter(std::string_view text) {
  // Control characters are refused as well, tab and line feed among them.
  return FirstRefused(text, [](char32_t c) { return c < 0x20 || c > 0x7E; });
}

bool IsAnyDigit(char32_t c) {
  // Finds the last run starting at or before c, so kDigitRuns must stay sorted. U+0665 lies 5 past
  // 0x0660 and is a digit; U+066A lies 10 past it and is not.
  const auto after = std::upper_bound(kDigitRuns.begin(), kDigitRuns.end(), c);
  if (after == kDigitRuns.begin()) return false;
  const char32_t start = *(after - 1);
  return c - start < RunLength(start);
}

std::string CodePointName(char32_t c) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string digits;
  // Pads to four digits, so 0xA gives U+000A, while 0x1D7CE keeps all five.
  for (char32_t rest = c; rest != 0 || digits.size() < 4; rest >>= 4) {
    digits.insert(digits.begin(), kHex[rest & 0xF]);
  }
  return "U+" + digits;
}

}  // namespace floordraw
