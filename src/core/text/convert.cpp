/*
 * Reads 32-bit whole numbers from UTF-8 or UTF-16 text through one template. The spelling decides
 * which parts of it apply: spaces, plus and hexadecimal for Field, full-width forms for Typed, no
 * spare zeros for Canonical. ReadInt32 reports bad text as an empty result, and StrToInt turns
 * that into an exception.
 */
#include "core/text/convert.h"

#include <string>
#include <type_traits>

#include "core/text/errors.h"
#include "core/text/texts.h"

namespace floordraw {

namespace {

int HexDigit(char32_t c) {
  if (c >= U'0' && c <= U'9') return static_cast<int>(c - U'0');
  if (c >= U'a' && c <= U'f') return static_cast<int>(c - U'a') + 10;
  if (c >= U'A' && c <= U'F') return static_cast<int>(c - U'A') + 10;
  return -1;
}

template <class Char>
std::optional<std::int32_t> Read(std::basic_string_view<Char> text, IntSpelling spelling) {
  const bool field = spelling == IntSpelling::Field;
  const bool wide = spelling == IntSpelling::Typed;
  const auto at = [&](std::size_t i) {
    // Made unsigned first, so a UTF-8 byte above 0x7F does not sign-extend where char is signed.
    return static_cast<char32_t>(static_cast<std::make_unsigned_t<Char>>(text[i]));
  };
  std::size_t i = 0;
  if (field) {
    while (i < text.size() && at(i) == U' ') ++i;
  }
  bool negative = false;
  if (i < text.size() && (IsMinus(at(i), wide) || (field && at(i) == U'+'))) {
    negative = at(i) != U'+';
    ++i;
  }
  bool hex = false;
  if (field && i < text.size() && (at(i) == U'$' || at(i) == U'x' || at(i) == U'X')) {
    hex = true;
    i += 1;
  } else if (field && i + 1 < text.size() && at(i) == U'0' &&
             (at(i + 1) == U'x' || at(i + 1) == U'X')) {
    hex = true;
    i += 2;
  }
  // Nothing is left after the sign and base mark: "", "-" and, for Field, "0x" are no numbers.
  if (i == text.size()) return std::nullopt;
  // "0" passes; "007" and "-0" do not.
  if (spelling == IntSpelling::Canonical && at(i) == U'0' && (text.size() - i > 1 || negative)) {
    return std::nullopt;
  }

  // Leading zeros may be free, so the value is checked digit by digit, not
  // by count.
  const std::uint64_t limit = hex ? 0xFFFFFFFFu : negative ? 2147483648u : 2147483647u;
  // The limit is tested after each digit, so value is at most 0xFFFFFFFF before the next
  // multiplication and 64 bits cannot overflow.
  const unsigned base = hex ? 16 : 10;
  std::uint64_t value = 0;
  for (; i < text.size(); ++i) {
    const int d = hex ? HexDigit(at(i)) : DigitValue(at(i), wide);
    if (d < 0) return std::nullopt;
    value = value * base + static_cast<unsigned>(d);
    if (value > limit) return std::nullopt;
  }
  auto bits = static_cast<std::uint32_t>(value);
  // Negated as unsigned, so -2147483648 needs no special case. For Field, "$FFFFFFFF" reads as -1
  // and "-$FFFFFFFF" as 1.
  if (negative) bits = 0u - bits;
  return static_cast<std::int32_t>(bits);
}

}  // namespace

std::optional<std::int32_t> ReadInt32(std::u16string_view text, IntSpelling spelling) {
  return Read(text, spelling);
}

std::optional<std::int32_t> ReadInt32(std::string_view text, IntSpelling spelling) {
  return Read(text, spelling);
}

int DigitValue(char32_t c, bool wide) {
  if (c >= U'0' && c <= U'9') return static_cast<int>(c - U'0');
  if (wide && c >= U'０' && c <= U'９') return static_cast<int>(c - U'０');
  return -1;
}

bool IsMinus(char32_t c, bool wide) {
  return c == U'-' || (wide && c == U'－');
}

std::int32_t StrToInt(std::u16string_view text) {
  if (const auto value = ReadInt32(text, IntSpelling::Field)) return *value;
  throw EConvertError(texts::Joined(texts::kInvalidIntegerOpen, text, texts::kInvalidIntegerClose));
}

}  // namespace floordraw
