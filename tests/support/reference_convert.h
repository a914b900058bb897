// Field text to integer, written apart from the core: the text is first cut
// into blanks, sign, prefix and digit string, and the digit string is then
// judged against the limits as text, so a bug in one cannot hide in the other.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace floordraw::testing {

namespace reference_convert_detail {

struct Parts {
  bool negative = false;
  bool hex = false;
  std::u16string digits;  // hex letters upper-cased, leading zeros removed
};

inline bool IsDecimalDigit(char16_t c) {
  return c >= u'0' && c <= u'9';
}

inline bool IsHexDigit(char16_t c) {
  return IsDecimalDigit(c) || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
}

inline std::optional<Parts> Split(std::u16string_view text) {
  const auto first = text.find_first_not_of(u' ');
  if (first == std::u16string_view::npos) return std::nullopt;
  std::u16string_view rest = text.substr(first);

  Parts parts;
  if (rest.starts_with(u'-') || rest.starts_with(u'+')) {
    parts.negative = rest.front() == u'-';
    rest.remove_prefix(1);
  }

  for (const std::u16string_view prefix : {u"0x", u"0X", u"$", u"x", u"X"}) {
    if (rest.starts_with(prefix)) {
      parts.hex = true;
      rest.remove_prefix(prefix.size());
      break;
    }
  }

  if (rest.empty()) return std::nullopt;
  for (const char16_t c : rest) {
    if (!(parts.hex ? IsHexDigit(c) : IsDecimalDigit(c))) return std::nullopt;
  }

  const auto significant = rest.find_first_not_of(u'0');
  if (significant == std::u16string_view::npos)
    return parts;  // all zeros: the empty digit string stands for 0
  for (const char16_t c : rest.substr(significant))
    parts.digits += (c >= u'a' && c <= u'f') ? static_cast<char16_t>(c - u'a' + u'A') : c;
  return parts;
}

// Equal-length digit strings of one base order like their values once hex
// letters are upper case, as '0'-'9' sort before 'A'-'F'.
inline bool AtMost(const std::u16string& digits, std::u16string_view limit) {
  if (digits.size() != limit.size()) return digits.size() < limit.size();
  return std::u16string_view(digits) <= limit;
}

inline std::int64_t Evaluate(const std::u16string& digits, int base) {
  std::int64_t value = 0;
  for (const char16_t c : digits) value = value * base + (c <= u'9' ? c - u'0' : c - u'A' + 10);
  return value;
}

}  // namespace reference_convert_detail

inline std::optional<std::int32_t> ReferenceStrToInt(std::u16string_view text) {
  using namespace reference_convert_detail;
  const auto parts = Split(text);
  if (!parts) return std::nullopt;

  if (!parts->hex) {
    if (!AtMost(parts->digits, parts->negative ? u"2147483648" : u"2147483647"))
      return std::nullopt;
    const std::int64_t magnitude = Evaluate(parts->digits, 10);
    return static_cast<std::int32_t>(parts->negative ? -magnitude : magnitude);
  }

  if (!AtMost(parts->digits, u"FFFFFFFF")) return std::nullopt;
  // Reduce into [0, 2^32) and reinterpret the top bit as the sign by hand.
  constexpr std::int64_t kWord = std::int64_t{1} << 32;
  const std::int64_t magnitude = Evaluate(parts->digits, 16);
  std::int64_t bits = ((parts->negative ? -magnitude : magnitude) % kWord + kWord) % kWord;
  if (bits >= kWord / 2) bits -= kWord;
  return static_cast<std::int32_t>(bits);
}

}  // namespace floordraw::testing
