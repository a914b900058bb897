#include "core/public/public_input.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "core/text/texts.h"

namespace floordraw {

namespace {

// The bytes of the blank that starts at text[at] in UTF-8, or 0. The blanks
// past ASCII are U+00A0 (C2 A0) and, as E1..E3 and two bytes, U+1680,
// U+2000..U+200A, U+202F, U+205F and U+3000.
std::size_t BlankAt(std::string_view text, std::size_t at) {
  if (at >= text.size()) return 0;
  const auto byte = [&](std::size_t i) {
    return at + i < text.size() ? static_cast<unsigned char>(text[at + i]) : 0u;
  };
  switch (byte(0)) {
    case 0x09:
    case 0x0B:
    case 0x0C:
    case 0x20:
      return 1;
    case 0xC2:
      return byte(1) == 0xA0 ? 2 : 0;
    case 0xE1:
      return byte(1) == 0x9A && byte(2) == 0x80 ? 3 : 0;
    case 0xE2:
      return (byte(1) == 0x80 && ((byte(2) >= 0x80 && byte(2) <= 0x8A) || byte(2) == 0xAF)) ||
                     (byte(1) == 0x81 && byte(2) == 0x9F)
                 ? 3
                 : 0;
    case 0xE3:
      return byte(1) == 0x80 && byte(2) == 0x80 ? 3 : 0;
    default:
      return 0;
  }
}

// The bytes of the blank that ends `text`, or 0. A lead byte is never a
// continuation byte, so a match ending there is a whole character.
std::size_t BlankBefore(std::string_view text) {
  for (std::size_t n = 1; n <= 3; ++n) {
    if (text.size() >= n && BlankAt(text, text.size() - n) == n) return n;
  }
  return 0;
}

int DigitValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'０' && c <= u'９') return c - u'０';
  return -1;
}

bool IsSeparator(char16_t c) {
  return c == u',' || c == u'，' || c == u'、';
}

bool IsMinus(char16_t c) {
  return c == u'-' || c == u'－';
}

// All of `text` as a number: an optional minus, then digits; none when it is
// anything else or does not fit 32 bits.
std::optional<std::int32_t> WholeNumber(std::u16string_view text) {
  const bool negative = !text.empty() && IsMinus(text.front());
  if (negative) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::int64_t value = 0;
  for (const char16_t c : text) {
    const int digit = DigitValue(c);
    value = value * 10 + digit;
    if (digit < 0 || value > std::int64_t{1} << 31) return std::nullopt;
  }
  if (negative) value = -value;
  if (value > INT32_MAX) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

// Line breaks between items are as good as blanks.
bool IsGap(char16_t c) {
  return IsBlank(c) || c == u'\r' || c == u'\n' || IsSeparator(c);
}

class ExclusionReader {
 public:
  ExclusionReader(std::u16string_view text, std::int32_t first, std::int32_t last)
      : text_(text), first_(first), last_(last) {}

  std::variant<Refusal, std::vector<FloorRun>> Read() {
    std::vector<FloorRun> runs;
    for (;;) {
      while (at_ < text_.size() && IsGap(text_[at_])) ++at_;
      if (at_ == text_.size()) break;
      const std::size_t start = at_;
      const std::optional<std::int32_t> low = Number();
      if (!low) return Refuse(start, texts::kExcludeUnreadableClose);
      std::int32_t high = *low;
      std::size_t after = at_;
      while (after < text_.size() && IsBlank(text_[after])) ++after;
      if (const std::size_t mark = RangeMark(after); mark > 0) {
        at_ = after + mark;
        while (at_ < text_.size() && IsBlank(text_[at_])) ++at_;
        const std::optional<std::int32_t> end = Number();
        if (!end) return Refuse(start, texts::kExcludeUnreadableClose);
        high = *end;
      }
      if (at_ < text_.size() && !IsGap(text_[at_])) {
        return Refuse(start, texts::kExcludeUnreadableClose);
      }
      if (high < *low) return Refuse(start, texts::kExcludeReversedClose);
      if (*low < first_ || high > last_) return Refuse(start, texts::kExcludeOutsideClose);
      runs.push_back({*low, high});
    }
    return MergeRuns(std::move(runs));
  }

 private:
  bool DigitAt(std::size_t i) const { return i < text_.size() && DigitValue(text_[i]) >= 0; }

  // Length of the range mark at i, or 0.
  std::size_t RangeMark(std::size_t i) const {
    if (i >= text_.size()) return 0;
    const char16_t c = text_[i];
    if (c == u'~' || c == u'～') return 1;
    if (c == u'.' && i + 1 < text_.size() && text_[i + 1] == u'.') return 2;
    if (IsMinus(c) && !MinusSign(i)) return 1;
    return 0;
  }

  bool MinusSign(std::size_t i) const { return DigitAt(i + 1) && (i == 0 || !DigitAt(i - 1)); }

  // A whole number at at_, moving past it; none when there is none or it
  // does not fit 32 bits.
  std::optional<std::int32_t> Number() {
    std::size_t end = at_;
    if (end < text_.size() && IsMinus(text_[end]) && MinusSign(end)) ++end;
    while (DigitAt(end)) ++end;
    const std::optional<std::int32_t> value = WholeNumber(text_.substr(at_, end - at_));
    if (value) at_ = end;
    return value;
  }

  // The item from start up to the next gap, as typed.
  Refusal Refuse(std::size_t start, std::u16string_view close) {
    std::size_t end = std::max(at_, start);
    while (end < text_.size() && !IsGap(text_[end])) ++end;
    std::u16string message(texts::kExcludeItemOpen);
    message += TrimBlanks(text_.substr(start, end - start));
    message += close;
    return {std::move(message), PublicField::Exclude};
  }

  std::u16string_view text_;
  std::int32_t first_;
  std::int32_t last_;
  std::size_t at_ = 0;
};

void AppendInt(std::string& out, std::int32_t value) {
  char digits[12];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.append(digits, end);
}

std::u16string_view NumberFieldName(PublicField field) {
  switch (field) {
    case PublicField::First:
      return texts::kPublicFirstName;
    case PublicField::Last:
      return texts::kPublicLastName;
    case PublicField::Count:
      return texts::kPublicCountName;
    default:
      return texts::kPublicReplacementsName;
  }
}

}  // namespace

std::variant<Refusal, std::int32_t> ParseNumberField(std::u16string_view text, PublicField field) {
  const std::u16string_view name = NumberFieldName(field);
  text = TrimBlanks(text);
  std::u16string message;
  if (text.empty()) {
    message.append(texts::kNumberMissingOpen).append(name).append(texts::kNumberMissingClose);
    return Refusal{std::move(message), field};
  }
  const std::optional<std::int32_t> value = WholeNumber(text);
  if (!value) {
    message.append(name).append(texts::kNumberUnreadableClose);
    return Refusal{std::move(message), field};
  }
  return *value;
}

std::variant<Refusal, std::vector<FloorRun>> ParseExclusions(std::u16string_view text,
                                                             std::int32_t first,
                                                             std::int32_t last) {
  return ExclusionReader(text, first, last).Read();
}

std::string ExclusionText(std::span<const FloorRun> runs) {
  std::string text;
  for (const FloorRun& run : runs) {
    if (!text.empty()) text += ", ";
    AppendInt(text, run.low);
    if (run.high != run.low) {
      text += "..";
      AppendInt(text, run.high);
    }
  }
  return text;
}

std::vector<FloorRun> MergeRuns(std::vector<FloorRun> runs) {
  std::sort(runs.begin(), runs.end(),
            [](const FloorRun& a, const FloorRun& b) { return a.low < b.low; });
  std::vector<FloorRun> merged;
  for (const FloorRun& run : runs) {
    if (!merged.empty() && std::int64_t{run.low} <= std::int64_t{merged.back().high} + 1) {
      merged.back().high = std::max(merged.back().high, run.high);
    } else {
      merged.push_back(run);
    }
  }
  return merged;
}

bool IsBlank(char16_t c) {
  return c == u'\t' || c == u'\v' || c == u'\f' || c == u' ' || c == u'\u00A0' || c == u'\u1680' ||
         (c >= u'\u2000' && c <= u'\u200A') || c == u'\u202F' || c == u'\u205F' || c == u'\u3000';
}

std::u16string_view TrimBlanks(std::u16string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

std::string_view TrimBlanks(std::string_view text) {
  while (const std::size_t n = BlankAt(text, 0)) text.remove_prefix(n);
  while (const std::size_t n = BlankBefore(text)) text.remove_suffix(n);
  return text;
}

std::string NormalizeBlanks(std::string_view text) {
  text = TrimBlanks(text);
  std::string normal;
  normal.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    if (BlankAt(text, i) == 0) {
      normal += text[i++];
      continue;
    }
    while (const std::size_t n = BlankAt(text, i)) i += n;
    normal += ' ';
  }
  return normal;
}

bool HasLineBreak(std::u16string_view text) {
  return std::any_of(text.begin(), text.end(), [](char16_t c) {
    return c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r' || c == u'\x1c' || c == u'\x1d' ||
           c == u'\x1e' || c == u'\x85' || c == u'\u2028' || c == u'\u2029';
  });
}

}  // namespace floordraw
