/*
 * Reads what was typed for a draw into numbers and runs of floors, and writes runs back as text.
 * ParseExclusions scans its text once, item by item, and passes the runs through MergeRuns, so
 * ExclusionText can print the result in canonical form. IsBlank settles what a blank is for both
 * encodings: the UTF-8 functions decode a character with BlankAt and then ask it. LineSplitter
 * walks a text line by line and keeps its place between calls.
 */
#include "core/public/public_input.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "core/text/convert.h"
#include "core/text/digits.h"
#include "core/text/texts.h"

namespace floordraw {

namespace {

// The bytes of the blank that starts at text[at] in UTF-8, or 0. Every
// blank is within the BMP: one to three bytes.
std::size_t BlankAt(std::string_view text, std::size_t at) {
  // Reads 0 past the end. That is no continuation byte, so a sequence cut short by the text's end
  // fails in `tail` without a check of its own.
  const auto byte = [&](std::size_t i) -> char16_t {
    return at + i < text.size() ? static_cast<unsigned char>(text[at + i]) : 0;
  };
  // The low six bits of a continuation byte. 0xFFFF marks any other byte, which six bits can never
  // equal.
  const auto tail = [&](std::size_t i) -> char16_t {
    return (byte(i) & 0xC0) == 0x80 ? byte(i) & 0x3F : 0xFFFF;
  };
  if (at >= text.size()) return 0;
  const char16_t lead = byte(0);
  if (lead < 0x80) return IsBlank(lead) ? 1 : 0;
  // C0 and C1 could only start overlong forms of ASCII, so two-byte leads begin at C2. C2 A0 gives
  // 0x02 << 6 | 0x20 = 0xA0, the no-break space, and returns 2.
  if (lead >= 0xC2 && lead < 0xE0 && tail(1) != 0xFFFF) {
    return IsBlank(static_cast<char16_t>((lead & 0x1F) << 6 | tail(1))) ? 2 : 0;
  }
  if (lead >= 0xE0 && lead < 0xF0 && tail(1) != 0xFFFF && tail(2) != 0xFFFF) {
    const auto c = static_cast<char16_t>((lead & 0x0F) << 12 | tail(1) << 6 | tail(2));
    // An overlong form is not the character.
    return c >= 0x800 && IsBlank(c) ? 3 : 0;
  }
  return 0;
}

// The bytes of the blank that ends `text`, or 0. A lead byte is never a
// continuation byte, so a match ending there is a whole character.
std::size_t BlankBefore(std::string_view text) {
  // The blank found must be exactly n bytes long; a shorter one would start there but end before
  // the text does. For E3 80 80 the tries at n = 1 and 2 land on continuation bytes and give 0,
  // and n = 3 matches.
  for (std::size_t n = 1; n <= 3; ++n) {
    if (text.size() >= n && BlankAt(text, text.size() - n) == n) return n;
  }
  return 0;
}

bool IsSeparator(char16_t c) {
  return c == u',' || c == u'，' || c == u'、';
}

// Line breaks between items are as good as blanks.
bool IsGap(char16_t c) {
  return IsBlank(c) || c == u'\r' || c == u'\n' || IsSeparator(c);
}

// A cursor over the typed text. It serves one Read, since at_ only moves forward.
class ExclusionReader {
 public:
  ExclusionReader(std::u16string_view text, std::int32_t first, std::int32_t last)
      : text_(text), first_(first), last_(last) {}

  std::variant<Refusal, std::vector<FloorRun>> Read() {
    std::vector<FloorRun> runs;
    for (;;) {
      while (at_ < text_.size() && IsGap(text_[at_])) ++at_;
      if (at_ == text_.size()) break;
      // Kept so that a refusal can quote the whole item, even when its second number is the one at
      // fault.
      const std::size_t start = at_;
      const std::optional<std::int32_t> low = Number();
      if (!low) return Refuse(start, texts::kExcludeUnreadableClose);
      std::int32_t high = *low;
      // Looks ahead without moving at_: if no range mark follows, the blanks stay unread and count
      // as the gap that ends this item.
      std::size_t after = at_;
      while (after < text_.size() && IsBlank(text_[after])) ++after;
      if (const std::size_t mark = RangeMark(after); mark > 0) {
        at_ = after + mark;
        while (at_ < text_.size() && IsBlank(text_[at_])) ++at_;
        const std::optional<std::int32_t> end = Number();
        if (!end) return Refuse(start, texts::kExcludeUnreadableClose);
        high = *end;
      }
      // An item must end at a gap or the text's end, so "5x" and "1..2..3" are refused instead of
      // being read in part.
      if (at_ < text_.size() && !IsGap(text_[at_])) {
        return Refuse(start, texts::kExcludeUnreadableClose);
      }
      if (high < *low) return Refuse(start, texts::kExcludeReversedClose);
      // With low <= high settled just above, one bound for each end covers the whole range.
      if (*low < first_ || high > last_) return Refuse(start, texts::kExcludeOutsideClose);
      runs.push_back({*low, high});
    }
    return MergeRuns(std::move(runs));
  }

 private:
  bool DigitAt(std::size_t i) const { return i < text_.size() && DigitValue(text_[i], true) >= 0; }

  // Length of the range mark at i, or 0.
  std::size_t RangeMark(std::size_t i) const {
    if (i >= text_.size()) return 0;
    const char16_t c = text_[i];
    if (c == u'~' || c == u'～') return 1;
    if (c == u'.' && i + 1 < text_.size() && text_[i + 1] == u'.') return 2;
    // In "-5--3" the first "-" is a sign, the second has no digit after it and so is the range
    // mark, and the third, after a "-" and before a digit, is a sign again.
    if (IsMinus(c, true) && !MinusSign(i)) return 1;
    return 0;
  }

  // Expects a minus character at i; both callers test IsMinus first.
  bool MinusSign(std::size_t i) const { return DigitAt(i + 1) && (i == 0 || !DigitAt(i - 1)); }

  // A whole number at at_, moving past it; none when there is none or it
  // does not fit 32 bits.
  std::optional<std::int32_t> Number() {
    std::size_t end = at_;
    if (end < text_.size() && IsMinus(text_[end], true) && MinusSign(end)) ++end;
    while (DigitAt(end)) ++end;
    const std::optional<std::int32_t> value =
        ReadInt32(text_.substr(at_, end - at_), IntSpelling::Typed);
    // On failure at_ stays in front of the unreadable number, where Refuse goes on from.
    if (value) at_ = end;
    return value;
  }

  // The item from start up to the next gap, as typed.
  Refusal Refuse(std::size_t start, std::u16string_view close) {
    // Searching from at_ and not from start keeps blanks inside a range: "9 .. 3" is quoted whole,
    // where a search from start would stop after "9".
    std::size_t end = std::max(at_, start);
    while (end < text_.size() && !IsGap(text_[end])) ++end;
    return {
        texts::Joined(texts::kExcludeItemOpen, TrimBlanks(text_.substr(start, end - start)), close),
        PublicField::Exclude};
  }

  std::u16string_view text_;
  std::int32_t first_;
  std::int32_t last_;
  std::size_t at_ = 0;
};

// Meant for number fields only: a field without a case of its own gets the replacements' name.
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
  if (text.empty()) {
    return Refusal{texts::Joined(texts::kNumberMissingOpen, name, texts::kNumberMissingClose),
                   field};
  }
  const std::optional<std::int32_t> value = ReadInt32(text, IntSpelling::Typed);
  if (!value) return Refusal{texts::Joined(name, texts::kNumberUnreadableClose), field};
  return *value;
}

std::variant<Refusal, std::vector<FloorRun>> ParseExclusions(std::u16string_view text,
                                                             std::int32_t first,
                                                             std::int32_t last) {
  return ExclusionReader(text, first, last).Read();
}

// Prints the runs as they come, so the text is canonical only when they are already merged and
// ascending.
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
    // Compared in 64 bits because a high of INT32_MAX plus 1 would overflow. After 1..3, a run
    // from 4 joins it (4 <= 3 + 1) and a run from 5 starts anew.
    if (!merged.empty() && std::int64_t{run.low} <= std::int64_t{merged.back().high} + 1) {
      // The maximum matters when a run lies within the one before: 2..3 after 1..9 must leave the
      // high at 9.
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

// The result is a view into the same bytes, which lets a caller work out a trimmed line's offset
// from its data().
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
    // Copying byte by byte cannot fall out of step: BlankAt gives 0 on a continuation byte, so no
    // blank is found inside another character.
    if (BlankAt(text, i) == 0) {
      normal += text[i++];
      continue;
    }
    while (const std::size_t n = BlankAt(text, i)) i += n;
    normal += ' ';
  }
  return normal;
}

bool LineSplitter::Next(std::string_view& line) {
  if (at_ >= text_.size()) return false;
  const std::size_t lf = Find('\n', lf_);
  const std::size_t cr = lfOnly_ ? text_.size() : Find('\r', cr_);
  const std::size_t end = std::min(lf, cr);
  line = text_.substr(at_, end - at_);
  ended_ = end < text_.size();
  // CR directly followed by LF is one end of two bytes. In "a\r\nb" the CR is at 1 and the LF at
  // 2, so the line is "a" and at_ becomes 3. The minimum keeps at_ within the text after a last
  // line without an end.
  at_ = std::min(text_.size(), end + (cr == end && lf == cr + 1 ? 2 : 1));
  return true;
}

// The next `c` at or after at_, or the text's end; found once and kept until
// passed, so a text with only CR ends is not searched again and again for an
// LF.
std::size_t LineSplitter::Find(char c, std::size_t& found) const {
  if (found == kUnknown || found < at_) {
    const void* p = std::memchr(text_.data() + at_, c, text_.size() - at_);
    found = p ? static_cast<std::size_t>(static_cast<const char*>(p) - text_.data()) : text_.size();
  }
  return found;
}

// Wider than LineSplitter, which knows only CR and LF: U+2028 is a break here but stays inside a
// line there.
bool HasLineBreak(std::u16string_view text) {
  return std::any_of(text.begin(), text.end(), [](char16_t c) {
    return c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r' || c == u'\x1c' || c == u'\x1d' ||
           c == u'\x1e' || c == u'\x85' || c == u'\u2028' || c == u'\u2029';
  });
}

}  // namespace floordraw
