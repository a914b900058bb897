#include "core/public/drand_round.h"

#include "core/text/digits.h"
#include "core/text/texts.h"

namespace floordraw {

namespace {

// Floor division: before 1970 the seconds are negative.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  return q - ((a % b != 0) && ((a < 0) != (b < 0)));
}

void AppendTwo(std::u16string& out, std::int64_t value) {
  out += static_cast<char16_t>(u'0' + value / 10);
  out += static_cast<char16_t>(u'0' + value % 10);
}

}  // namespace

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
  const std::int64_t local = unixSeconds + 8 * 3600;
  const std::int64_t days = FloorDiv(local, 86400);
  const std::int64_t second = local - days * 86400;
  // The civil date of a day count (Howard Hinnant's days_from_civil, reversed).
  const std::int64_t z = days + 719468;
  const std::int64_t era = FloorDiv(z, 146097);
  const std::int64_t doe = z - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  const std::int64_t day = doy - (153 * mp + 2) / 5 + 1;
  const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
  const std::int64_t year = yoe + era * 400 + (month <= 2);

  std::u16string text;
  if (year < 0) text += u'-';
  const std::int64_t shownYear = year < 0 ? -year : year;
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
