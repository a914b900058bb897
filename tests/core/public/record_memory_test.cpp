// The memory a verification takes, counted at the allocator: in proportion
// to the record's size, never to the numbers written in it. A program of its
// own, since it replaces the global operator new.
#include <gtest/gtest.h>
#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "core/draw/draw.h"
#include "core/public/public_record.h"
#include "public_support.h"

namespace {

std::atomic<std::size_t> g_live{0};
std::atomic<std::size_t> g_peak{0};

void* Counted(void* p) {
  if (!p) throw std::bad_alloc();
  const std::size_t live = g_live += malloc_usable_size(p);
  std::size_t peak = g_peak.load();
  while (live > peak && !g_peak.compare_exchange_weak(peak, live)) {
  }
  return p;
}

void Uncounted(void* p) noexcept {
  if (!p) return;
  g_live -= malloc_usable_size(p);
  std::free(p);
}

}  // namespace

void* operator new(std::size_t bytes) {
  return Counted(std::malloc(bytes > 0 ? bytes : 1));
}
void* operator new(std::size_t bytes, std::align_val_t align) {
  const auto a = static_cast<std::size_t>(align);
  return Counted(std::aligned_alloc(a, (bytes + a - 1) / a * a));
}
void operator delete(void* p) noexcept {
  Uncounted(p);
}
void operator delete(void* p, std::size_t) noexcept {
  Uncounted(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
  Uncounted(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
  Uncounted(p);
}

namespace floordraw {
namespace {

using testing::kSha256;

// The most bytes held at once while verifying, beyond those held before.
struct Peak {
  std::size_t bytes;
  RecordOutcome outcome;
};

Peak Verify(const std::string& record) {
  const std::size_t before = g_live.load();
  g_peak = before;
  std::optional<RecordOutcome> outcome = VerifyRecord(record, kSha256);
  const std::size_t peak = g_peak.load() - before;
  if (!outcome) {
    ADD_FAILURE() << "cancelled";
    return {peak, {}};
  }
  return {peak, std::move(*outcome)};
}

std::string Record(const PublicPlan& plan) {
  return RecordText(plan, testing::MustDraw(plan), kSha256);
}

std::string WithLine(std::string record, std::string_view key, std::string_view line) {
  const std::size_t at = record.find(key);
  return record.replace(at, record.find('\n', at) - at, line);
}

std::string Listed(std::string_view key, std::size_t items, std::string_view item) {
  std::string line(key);
  for (std::size_t i = 0; i < items; ++i) (line += i > 0 ? ", " : " ") += item;
  return line;
}

// The largest count over the whole 32-bit range, with one winner listed: not
// drawn, and nothing held for the count.
TEST(RecordMemory, AHugeCountWithFewWinnersListedIsNotDrawn) {
  const PublicPlan plan = testing::MustPlan({INT32_MIN, INT32_MAX, 1, u"", u"beacon"}, u"v", 0);
  std::string record = WithLine(Record(plan), "count:", "count: 2147483647");
  const Peak peak = Verify(record);
  ASSERT_EQ(peak.outcome.differences.size(), 2u);
  EXPECT_EQ(peak.outcome.differences[1].key, RecordKey::WinnerList);
  EXPECT_FALSE(peak.outcome.differences[1].recomputed);
  EXPECT_EQ(peak.outcome.differences[1].count, INT32_MAX);
  EXPECT_LT(peak.bytes, 16u << 10);
}

TEST(RecordMemory, HostileLinesStayWithinTheRecordsSize) {
  const PublicPlan plan = testing::MustPlan({1, 2'000'000'000, 3, u"", u"beacon"}, u"v", 0);
  const std::string small = Record(plan);
  const std::string junk(4 << 20, 'x');
  const struct {
    const char* what;
    std::string record;
    RecordVerdict verdict;
    std::size_t bound;  // bytes
  } cases[] = {
      {"megabytes of text before the header", junk + "\n" + small, RecordVerdict::Verified,
       16 << 10},
      {"megabytes of commas",
       WithLine(small, "replacements:", "replacements: " + std::string(4 << 20, ',')),
       RecordVerdict::Unreadable, 16 << 10},
      {"megabytes of blanks", WithLine(small, "value:", "value: v" + std::string(4 << 20, ' ')),
       RecordVerdict::Verified, 16 << 10},
      {"a number megabytes long",
       WithLine(small, "winners:", "winners: " + std::string(4 << 20, '7')),
       RecordVerdict::Unreadable, 16 << 10},
      // Four bytes for each item of three: a third more than the line.
      {"megabytes of ones past the eligible floors",
       WithLine(WithLine(WithLine(small, "last:", "last: 1000"), "count:", "count: 1"),
                "replacements:", Listed("replacements:", 1'400'000, "1")),
       RecordVerdict::Unreadable, 4'200'000 * 3 / 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Peak peak = Verify(c.record);
    EXPECT_EQ(peak.outcome.verdict, c.verdict);
    EXPECT_LT(peak.bytes, c.bound) << c.record.size();
  }
}

// A long genuine record: its lists parsed once, the floors it lists drawn,
// nothing formatted; a changed one holds the recomputed list beside it.
TEST(RecordMemory, ALongRecordTakesAFewTimesItsListsAtMost) {
  const PublicPlan plan = testing::MustPlan({1, 2'000'000'000, 1, u"", u"beacon"}, u"v", 400'000);
  const std::string record = Record(plan);
  std::string changed = record;
  changed.replace(changed.find("replacements: ") + 14, 1, "-");
  for (const std::string& r : {record, changed}) {
    const Peak peak = Verify(r);
    EXPECT_NE(peak.outcome.verdict, RecordVerdict::Unreadable);
    // Four bytes a floor for the claim, the draw and its recomputation, and
    // the draw's set of floors drawn.
    EXPECT_LT(peak.bytes, 400'001 * 24) << r.size();
  }
}

// The set a verifier's draw uses to tell repeats grows with the floors drawn,
// which the record lists, whatever the range they are drawn from.
TEST(RecordMemory, TheDrawsStorageFollowsTheFloorsDrawnNotTheRange) {
  for (const std::uint64_t total :
       {std::uint64_t{1} << 32, std::uint64_t{1} << 31, std::uint64_t{3'000'000'000}}) {
    for (const std::int32_t drawn : {1, 7, 1000, 1'000'000, 100'000'000, INT32_MAX}) {
      const DrawPlan plan{0, total, drawn};
      EXPECT_LE(DrawByRejectionBytes(plan), 24 * static_cast<std::uint64_t>(drawn) + 1024)
          << total << " " << drawn;
    }
  }
  for (const std::int32_t drawn : {1, 7, 1000, 1'000'000, INT32_MAX}) {
    for (const std::uint64_t total :
         {std::uint64_t(drawn), std::uint64_t(drawn) + 1, std::uint64_t(drawn) * 2}) {
      const DrawPlan plan{0, total, drawn};
      EXPECT_LE(DrawByRejectionBytes(plan), 24 * static_cast<std::uint64_t>(drawn) + 1024)
          << total << " " << drawn;
    }
  }
}

}  // namespace
}  // namespace floordraw
