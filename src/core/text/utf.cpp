/*
 * Converts between UTF-8 and UTF-16 and checks UTF-8, without ever failing on bad input. ToUtf8
 * joins surrogate pairs and hands each code point to PutUtf8. The other direction rests on
 * DecodeAt, which FromUtf8, Utf8PrefixFor and IsUtf8 share, so they agree on what is malformed.
 */
#include "core/text/utf.h"

#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>

namespace floordraw {

namespace {

// Expects a code point up to U+10FFFF that is no surrogate, and checks neither. U+697C becomes E6
// A5 BC: the top 4 bits, then 6 and 6.
void PutUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

constexpr char32_t kReplacement = 0xFFFD;

}  // namespace

std::string ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600. The bounds test comes before
    // text[i + 1] is read, so a high surrogate at the end falls to the replacement branch.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = kReplacement;
    }
    PutUtf8(out, c);
  }
  return out;
}

}  // namespace floordraw

namespace floordraw {

namespace {

// The code point at text[i] and the bytes it takes, or nothing for a
// malformed sequence there: overlong forms, surrogates and values past
// U+10FFFF included.
std::optional<std::pair<char32_t, std::size_t>> DecodeAt(std::string_view text, std::size_t i) {
  const auto lead = static_cast<unsigned char>(text[i]);
  // Continuation bytes after the lead, or -1 for a byte no sequence starts with.
  const int extra = lead < 0x80                   ? 0
                    : lead >= 0xC2 && lead < 0xE0 ? 1
                    : lead >= 0xE0 && lead < 0xF0 ? 2
                    : lead >= 0xF0 && lead < 0xF5 ? 3
                                                  : -1;
  // A sequence cut off by the end of the text is malformed; this also keeps the loop below within
  // bounds.
  if (extra < 0 || i + static_cast<std::size_t>(extra) >= text.size()) return std::nullopt;
  // Keeps the lead's payload bits: 7 for ASCII, then 5, 4 or 3 for one, two or three continuation
  // bytes.
  char32_t c = lead & (0x7Fu >> (extra > 0 ? extra + 1 : 0));
  for (int k = 1; k <= extra; ++k) {
    const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    c = (c << 6) | (next & 0x3Fu);
  }
  // Two-byte overlong forms are already ruled out, since C0 and C1 are not accepted as leads.
  if ((extra == 2 && c < 0x800) || (extra == 3 && (c < 0x10000 || c > 0x10FFFF)) ||
      (c >= 0xD800 && c <= 0xDFFF)) {
    return std::nullopt;
  }
  return std::pair{c, static_cast<std::size_t>(extra) + 1};
}

}  // namespace

std::u16string FromUtf8(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto decoded = DecodeAt(text, i);
    const char32_t c = decoded ? decoded->first : kReplacement;
    // A malformed sequence gives up one byte only, so a truncated E4 BD yields two U+FFFD.
    i += decoded ? decoded->second : 1;
    if (c >= 0x10000) {
      out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
  }
  return out;
}

// Must count and step exactly as FromUtf8 does. A surrogate pair is never split: one ASCII letter
// followed by U+1F600, with units 2, returns 1.
std::size_t Utf8PrefixFor(std::string_view text, std::size_t units) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto decoded = DecodeAt(text, i);
    const std::size_t needed = decoded && decoded->first >= 0x10000 ? 2 : 1;
    if (needed > units) break;
    units -= needed;
    i += decoded ? decoded->second : 1;
  }
  return i;
}

bool IsUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    // Eight ASCII bytes at a time: records are mostly digits and commas.
    std::uint64_t eight = 0;
    // memcpy allows any alignment, and the mask finds a set high bit in whichever byte order.
    while (i + 8 <= text.size() &&
           (std::memcpy(&eight, text.data() + i, 8), (eight & 0x8080808080808080u) == 0)) {
      i += 8;
    }
    // The run may end exactly at the end, where DecodeAt would read past the text.
    if (i == text.size()) break;
    const auto decoded = DecodeAt(text, i);
    if (!decoded) return false;
    i += decoded->second;
  }
  return true;
}

}  // namespace floordraw
