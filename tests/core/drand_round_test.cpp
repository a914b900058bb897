#include "core/public/drand_round.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/text/utf.h"

namespace floordraw {
namespace {

struct Suggestion {
  std::int64_t closing;
  std::uint64_t round;
  std::int64_t time;
  std::string source;  // UTF-8
};

// The table the verification page's tests read too: what the windows write
// for a closing time is what the page reads back as the round.
std::vector<Suggestion> Suggestions() {
  std::ifstream in(FLOORDRAW_DRAND_SUGGESTION, std::ios::binary);
  std::vector<Suggestion> rows;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line.starts_with('#')) continue;
    std::istringstream fields(line);
    Suggestion row;
    fields >> row.closing >> row.round >> row.time;
    fields.ignore(1);
    std::getline(fields, row.source);
    rows.push_back(row);
  }
  return rows;
}

TEST(DrandRound, FirstRoundAfterTheClosingTimeItsTimeAndSource) {
  const auto rows = Suggestions();
  ASSERT_GE(rows.size(), 5u);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.closing);
    EXPECT_EQ(QuicknetRoundAfter(row.closing), row.round);
    EXPECT_EQ(QuicknetRoundTime(row.round), row.time);
    EXPECT_GT(row.time, row.closing);
    if (row.round > 1) {
      EXPECT_LE(QuicknetRoundTime(row.round - 1), row.closing);
    }
    EXPECT_EQ(ToUtf8(QuicknetSource(row.round)), row.source);
  }
}

TEST(DrandRound, BeijingTimeIsUtcPlusEightAllYear) {
  const struct {
    std::int64_t seconds;
    const char16_t* text;
  } cases[] = {
      {1797768003, u"2026-12-20 20:00:03"},  // round 34988213
      {1783166400, u"2026-07-04 20:00:00"},  // no daylight saving in summer
      {1692803367, u"2023-08-23 23:09:27"},  // quicknet's genesis
      {1709164800, u"2024-02-29 08:00:00"},  // a leap day
      {1735660800, u"2025-01-01 00:00:00"},  // the new year in Beijing, not yet in UTC
      {0, u"1970-01-01 08:00:00"},          {-28801, u"1969-12-31 23:59:59"},
      {4107513599, u"2100-02-28 23:59:59"},  // 2100 is not a leap year
      {4107513600, u"2100-03-01 00:00:00"}, {253402271999, u"9999-12-31 23:59:59"},
  };
  for (const auto& c : cases) EXPECT_EQ(BeijingTimeText(c.seconds), c.text) << c.seconds;
}

TEST(DrandRound, LineNamesTheRoundAndItsBeijingTime) {
  EXPECT_EQ(QuicknetRoundLine(1797768000),
            u"截止后的第一轮：第 34988213 轮，北京时间 2026-12-20 20:00:03 产生");
  // Before genesis: round 1, at genesis.
  EXPECT_EQ(QuicknetRoundLine(0), u"截止后的第一轮：第 1 轮，北京时间 2023-08-23 23:09:27 产生");
}

}  // namespace
}  // namespace floordraw
