/*
 * Turns times into quicknet rounds and back by arithmetic alone, and reads from free text the one
 * round it names. QuicknetRoundLine chains QuicknetRoundAfter, QuicknetRoundTime and
 * BeijingTimeText, while QuicknetRoundNamed walks an ASCII-folded copy, has ScanDigits measure
 * each run of digits and RoundNumber judge it. Positions are byte offsets into that copy, which
 * must be well-formed UTF-8. Nothing is kept between calls, so they may come in any order.
 */
#include "core/public/drand_round.h"

#include <algorithm>

#include "core/public/characters.h"
#include "core/text/digits.h"
#include "core/text/texts.h"

namespace floordraw {

namespace {

// Floor division: before 1970 the seconds are negative.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  // Division truncates toward zero, so -1 / 86400 gives 0 with a remainder; the correction makes
  // it -1. An exact -86400 / 86400 needs none.
  const std::int64_t q = a / b;
  return q - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// Takes 0 to 99 only: 7 becomes "07".
void AppendTwo(std::u16string& out, std::int64_t value) {
  out += static_cast<char16_t>(u'0' + value / 10);
  out += static_cast<char16_t>(u'0' + value % 10);
}

// Changes only the bytes A to Z, so multi-byte characters stay whole and offsets match the
// input's.
std::string FoldAscii(std::string_view text) {
  std::string folded(text);
  for (char& c : folded) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return folded;
}

bool IsAsciiLetterOrDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// With the space counted too, "round 12 345" is one run that names no round, instead of naming
// round 12.
bool IsGroupSeparator(char32_t c) {
  return c == U',' || c == U'.' || c == U'\'' || c == U'_' || c == U'\uFF0C' || c == U' ';
}

// A run of digits of any script and the separators between them, from `at`.
struct DigitRun {
  std::size_t end = 0;
  bool plain = true;  // ASCII digits alone
};

// Expects a digit at `at`, which callers test with StartsWithDigit. In "1,234 x" the run covers
// "1,234" and is not plain; in "1, 2" it ends after the 1, as two separators stand in a row.
DigitRun ScanDigits(std::string_view text, std::size_t at) {
  DigitRun run{at, true};
  std::size_t length = 0;
  while (run.end < text.size()) {
    const char32_t c = CodePointAt(text, run.end, length);
    if (IsAnyDigit(c)) {
      run.plain = run.plain && c <= U'9';
      run.end += length;
      continue;
    }
    std::size_t next = 0;
    // A separator joins the run only with a digit right after it, so the full stop in "round 12."
    // stays outside and the run stays plain.
    if (!IsGroupSeparator(c) || run.end + length >= text.size() ||
        !IsAnyDigit(CodePointAt(text, run.end + length, next))) {
      break;
    }
    run.plain = false;
    run.end += length;
  }
  return run;
}

bool StartsWithDigit(std::string_view text, std::size_t at) {
  std::size_t length = 0;
  return at < text.size() && IsAnyDigit(CodePointAt(text, at, length));
}

std::size_t SkipSpace(std::string_view text, std::size_t at) {
  return at < text.size() && text[at] == ' ' ? at + 1 : at;
}

// N as the mention writes it, when it names a round by the rule.
std::optional<std::uint64_t> RoundNumber(std::string_view digits, const DigitRun& run) {
  // A plain run has one byte per digit, so size() counts digits. Ten of them cannot overflow 64
  // bits, and barring a leading zero also bars round 0.
  if (!run.plain || digits.empty() || digits.size() > 10 || digits[0] == '0') return std::nullopt;
  std::uint64_t round = 0;
  for (const char d : digits) round = round * 10 + static_cast<std::uint64_t>(d - '0');
  return round;
}

}  // namespace

std::optional<std::uint64_t> QuicknetRoundNamed(std::string_view source) {
  static constexpr std::string_view kRound = "round";
  static constexpr std::string_view kOrdinal = "\xE7\xAC\xAC";    // 第
  static constexpr std::string_view kRoundMark = "\xE8\xBD\xAE";  // 轮
  const std::string text = FoldAscii(source);
  if (text.find("drand quicknet") == std::string::npos) return std::nullopt;
  int mentions = 0;
  std::optional<std::uint64_t> named;
  std::size_t length = 0;
  for (std::size_t at = 0; at < text.size();) {
    const std::string_view rest = std::string_view(text).substr(at);
    // A letter before it makes it part of another word: "background 5" is no mention.
    if (rest.starts_with(kRound) && (at == 0 || !(text[at - 1] >= 'a' && text[at - 1] <= 'z'))) {
      const std::size_t digits = SkipSpace(text, at + kRound.size());
      if (StartsWithDigit(text, digits)) {
        const DigitRun run = ScanDigits(text, digits);
        // "round 12th" runs into a letter and is not bounded. It still counts as a mention, so a
        // second, well-formed one cannot make the source valid.
        const bool bounded =
            run.end == text.size() ||
            (text[run.end] >= ' ' && text[run.end] <= '~' && !IsAsciiLetterOrDigit(text[run.end]));
        ++mentions;
        named = bounded ? RoundNumber(std::string_view(text).substr(digits, run.end - digits), run)
                        : std::nullopt;
        at = run.end;
        continue;
      }
    }
    if (rest.starts_with(kOrdinal)) {
      const std::size_t digits = SkipSpace(text, at + kOrdinal.size());
      if (StartsWithDigit(text, digits)) {
        const DigitRun run = ScanDigits(text, digits);
        // Without the closing mark this is no mention at all, and the scan moves on by one
        // character.
        const std::size_t mark = SkipSpace(text, run.end);
        if (std::string_view(text).substr(mark).starts_with(kRoundMark)) {
          ++mentions;
          named = RoundNumber(std::string_view(text).substr(digits, run.end - digits), run);
          at = mark + kRoundMark.size();
          continue;
        }
      }
    }
    // Steps by whole characters, so CodePointAt is not asked to start inside one.
    CodePointAt(text, at, length);
    at += length;
  }
  return mentions == 1 ? named : std::nullopt;
}

bool MentionsDrand(std::string_view source) {
  return FoldAscii(source).find("drand") != std::string::npos;
}

bool HoldsQuicknetRandomness(std::string_view value) {
  const auto lowerHex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); };
  for (std::size_t at = 0; at <= value.size();) {
    // With no space left, find gives npos and min turns it into the end; `at` then passes size()
    // and the loop stops.
    const std::size_t space = std::min(value.find(' ', at), value.size());
    const std::string_view word = value.substr(at, space - at);
    if (word.size() == 64 && std::all_of(word.begin(), word.end(), lowerHex)) return true;
    at = space + 1;
  }
  return false;
}

// Strictly after: at genesis the answer is 2, at genesis + 2 still 2, and at genesis + 3, round
// 2's own time, it is 3.
std::uint64_t QuicknetRoundAfter(std::int64_t unixSeconds) {
  if (unixSeconds < kQuicknetGenesis) return 1;
  return static_cast<std::uint64_t>((unixSeconds - kQuicknetGenesis) / kQuicknetPeriod) + 2;
}

std::int64_t QuicknetRoundTime(std::uint64_t round) {
  return kQuicknetGenesis + kQuicknetPeriod * static_cast<std::int64_t>(round - 1);
}

std::u16string QuicknetSource(std::uint64_t round) {
  return texts::Joined(texts::kQuicknetSourceOpen, round, texts::kQuicknetSourceClose);
}

std::u16string BeijingTimeText(std::int64_t unixSeconds) {
  return UtcTimeText(unixSeconds + 8 * 3600);
}

std::u16string UtcTimeText(std::int64_t unixSeconds) {
  const std::int64_t days = FloorDiv(unixSeconds, 86400);
  // Floor division keeps this within 0 to 86399: -1 gives day -1 and second 86399, shown as
  // 1969-12-31 23:59:59.
  const std::int64_t second = unixSeconds - days * 86400;
  // The civil date of a day count (Howard Hinnant's days_from_civil, reversed).
  const std::int64_t z = days + 719468;
  // Day zero is now 0000-03-01, so a leap day ends its year, and each era of 400 years has 146097
  // days. For 1970-01-01, z = 719468 gives era 4, doe 135080, yoe 369, doy 306 and mp 10.
  const std::int64_t era = FloorDiv(z, 146097);
  const std::int64_t doe = z - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  const std::int64_t day = doy - (153 * mp + 2) / 5 + 1;
  const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
  // Years here begin in March, so January and February belong to the next civil year: 369 + 1600 +
  // 1 = 1970.
  const std::int64_t year = yoe + era * 400 + (month <= 2);

  std::u16string text;
  if (year < 0) text += u'-';
  const std::int64_t shownYear = year < 0 ? -year : year;
  // Pads the year to four digits: 42 gets two zeros, 7 gets three.
  if (shownYear < 1000) text.append(shownYear < 10 ? 3 : shownYear < 100 ? 2 : 1, u'0');
  AppendInt(text, static_cast<std::uint64_t>(shownYear));
  text += u'-';
  AppendTwo(text, month);
  text += u'-';
  AppendTwo(text, day);
  text += u' ';
  AppendTwo(text, second / 3600);
  text += u':';
  AppendTwo(text, second / 60 % 60);
  text += u':';
  AppendTwo(text, second % 60);
  return text;
}

std::u16string QuicknetRoundLine(std::int64_t closingUnixSeconds) {
  const std::uint64_t round = QuicknetRoundAfter(closingUnixSeconds);
  return texts::Joined(texts::kRoundLineOpen, round, texts::kRoundLineMiddle,
                       BeijingTimeText(QuicknetRoundTime(round)), texts::kRoundLineClose);
}

}  // namespace floordraw
