#include "core/draw/draw.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "core/draw/blocks.h"
#include "core/draw/membership.h"
#include "core/draw/plan.h"
#include "core/session/draw_session.h"
#include "core/session/result_line.h"
#include "core/text/errors.h"
#include "core/text/texts.h"
#include "fake_window.h"
#include "reference_draw.h"
#include "scripted_random.h"

namespace floordraw {
namespace {

using testing::FakeWindow;
using testing::ScriptedRandom;

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::uint64_t k2to32 = std::uint64_t{1} << 32;

const Message kRange{texts::kRangeRefusal, texts::kRefusalCaption, MessageKind::Warning};
const Message kCount{texts::kCountRefusal, texts::kRefusalCaption, MessageKind::Warning};

// One draw through the request logic, on this thread, from a scripted source.
struct Drawing {
  FakeWindow window;
  ScriptedRandom random;
  explicit Drawing(std::vector<std::uint32_t> script = {}) : random(std::move(script)) {}

  void Draw(std::int32_t start, std::int32_t end, std::int32_t count,
            std::uint64_t available = std::numeric_limits<std::uint64_t>::max()) {
    DrawServices services = testing::InlineServices();
    services.availableMemory = [available] { return available; };
    DrawSession session(window, services, &random);
    session.SetResultCapacity({40, UINT64_MAX});
    session.Draw(start, end, count);
  }
};

std::vector<std::int32_t> Vector(const Winners& winners) {
  return {winners.begin(), winners.end()};
}

std::vector<std::u16string> Lines(std::initializer_list<std::int32_t> floors) {
  std::vector<std::u16string> lines;
  for (const std::int32_t floor : floors) lines.push_back(FormatResultLine(floor));
  return lines;
}

TEST(DrawFloors, RefusesRangeBeforeCountAndCountAtOrAboveTotal) {
  struct Case {
    std::int32_t start, end, count;
    const Message* refusal;  // nullptr: no box
  } cases[] = {
      {10, 1, 3, &kRange},
      {10, 1, 0, &kRange},
      {10, 1, -1, &kRange},
      {kMax, kMin, kMax, &kRange},
      {0, -1, kMin, &kRange},
      {1, 10, 10, &kCount},
      {1, 10, 11, &kCount},
      {1, 10, kMax, &kCount},
      {7, 7, 1, &kCount},
      {kMin, kMin, 1, &kCount},
      {7, 7, 0, nullptr},
      {1, 10, 0, nullptr},
      // Totals past the 32-bit signed range are compared exactly.
      {0, kMax, 0, nullptr},
      {kMin, kMax, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.start << ".." << c.end << " count " << c.count);
    Drawing run;
    run.Draw(c.start, c.end, c.count);
    if (c.refusal) {
      ASSERT_EQ(run.window.messages.size(), 1u);
      EXPECT_EQ(run.window.messages[0], *c.refusal);
    } else {
      EXPECT_TRUE(run.window.messages.empty());
    }
    EXPECT_TRUE(run.window.lines.empty());
    EXPECT_EQ(run.random.used(), 0u);
  }
}

TEST(DrawFloors, ListsFloorsInDrawOrderAndDrawsAgainOnRepeats) {
  struct Case {
    const char* name;
    std::int32_t start, end, count;
    std::vector<std::uint32_t> script;
    std::vector<std::u16string> lines;
    std::uint64_t bound;
  } cases[] = {
      {"repeats redrawn", 1, 100, 5, {41, 6, 41, 99, 6, 6, 0, 17}, Lines({42, 7, 100, 1, 18}), 100},
      {"negative floors", -9, -1, 2, {0, 0, 0, 8}, Lines({-9, -1}), 9},
      {"floor zero", -3, 3, 2, {3, 3, 4}, Lines({0, 1}), 7},
      {"both ends of the full range",
       kMin,
       kMax,
       3,
       {0xFFFFFFFF, 0, 0xFFFFFFFF, 0, 0x80000000},
       Lines({kMax, kMin, 0}),
       k2to32},
      {"total beyond int32",
       0,
       kMax,
       3,
       {0x7FFFFFFF, 0, 0x7FFFFFFF, 5},
       Lines({kMax, 0, 5}),
       std::uint64_t{1} << 31},
      {"a third of a range and one more", 1, 7, 2, {6, 6, 6, 1}, Lines({7, 2}), 7},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t scripted = c.script.size();
    Drawing run(std::move(c.script));
    run.Draw(c.start, c.end, c.count);
    EXPECT_TRUE(run.window.messages.empty());
    EXPECT_EQ(run.window.lines, c.lines);
    // Every candidate, kept or not, took exactly one number of the whole range.
    EXPECT_EQ(run.random.used(), scripted);
    EXPECT_EQ(run.random.bounds(), std::vector<std::uint64_t>(scripted, c.bound));
  }
}

TEST(DrawFloors, FormatsLinesWithFullWidthColonAndPlainDecimal) {
  EXPECT_EQ(FormatResultLine(1234567), u"幸运楼层：1234567");
  EXPECT_EQ(FormatResultLine(0), u"幸运楼层：0");
  EXPECT_EQ(FormatResultLine(-5), u"幸运楼层：-5");
  EXPECT_EQ(FormatResultLine(kMax), u"幸运楼层：2147483647");
  EXPECT_EQ(FormatResultLine(kMin), u"幸运楼层：-2147483648");
}

// Scripts drawn from a pool not much larger than the count, so candidates
// repeat constantly, with 0 and the top offset in the pool: the undecided
// values' table keeps offset 0 apart and the full range reaches 2^32 - 1.
std::vector<std::uint32_t> RepetitiveScript(std::uint64_t total, std::uint32_t count,
                                            std::uint32_t seed) {
  std::mt19937_64 gen(seed);
  std::vector<std::uint32_t> pool = {0, static_cast<std::uint32_t>(total - 1)};
  std::uniform_int_distribution<std::uint64_t> any(0, total - 1);
  while (pool.size() < count + 3 && pool.size() < total) {
    pool.push_back(static_cast<std::uint32_t>(any(gen)));
  }
  std::uniform_int_distribution<std::size_t> pick(0, pool.size() - 1);
  std::vector<std::uint32_t> script(count * 40 + 1000);
  for (auto& r : script) r = pool[pick(gen)];
  // Finish with every offset of a small range so the dense draw can complete.
  for (std::uint64_t r = 0; r < total && r < 4096; ++r)
    script.push_back(static_cast<std::uint32_t>(r));
  return script;
}

TEST(DrawByRejection, GivesTheLinearScansWinnersFromTheSameNumbers) {
  struct Shape {
    std::int32_t start, end, count;
  } shapes[] = {
      {kMin, kMax, 50},  // sparse, full 32-bit range
      {0, kMax, 1000},   // sparse, many batches
      {-7, 92, 99},      // dense, all but one
      {1, 3000, 1499},   // dense, half
      {1, 200000, 40},   // sparse over a mid-size range
      {100, 100 + 4095, 4000},
      {1, 2048, 32},  // the largest bitmap for 32 winners
      {1, 2049, 32},  // and one floor more: the filter
      {kMin, kMax, 1},
      {0, kMax, 1},
  };
  for (const Shape& s : shapes) {
    SCOPED_TRACE(::testing::Message() << s.start << ".." << s.end << " count " << s.count);
    const auto plan = std::get<DrawPlan>(PlanDraw(s.start, s.end, s.count));
    for (std::uint32_t seed = 1; seed <= 3; ++seed) {
      const auto script = RepetitiveScript(plan.total, static_cast<std::uint32_t>(s.count), seed);
      ScriptedRandom reference(script);
      ScriptedRandom fast(script);
      const auto expected = testing::LinearScanDraw(plan, reference);
      const auto winners = DrawByRejection(plan, fast);
      ASSERT_TRUE(winners);
      EXPECT_EQ(Vector(*winners), expected);
      EXPECT_EQ(fast.used(), reference.used());
    }
  }
}

TEST(DrawWinners, ShuffleSwapsEachPositionWithOneDrawnFromTheRest) {
  const auto plan = std::get<DrawPlan>(PlanDraw(1, 5, 4));
  ASSERT_TRUE(UseShuffle(plan));
  // Offsets 0 1 2 3 4 -> swap 0,3 -> swap 1,4 -> keep 2 -> swap 3,4.
  ScriptedRandom random({3, 3, 0, 1});
  const auto winners = DrawWinners(plan, random);
  ASSERT_TRUE(winners);
  EXPECT_EQ(Vector(*winners), (std::vector<std::int32_t>{4, 5, 3, 2}));
  EXPECT_EQ(random.bounds(), (std::vector<std::uint64_t>{5, 4, 3, 2}));
}

TEST(DrawWinners, ShuffleGivesDistinctFloorsInRangeAtBothEndsOfInt32) {
  struct Shape {
    std::int32_t start, end, count;
  } shapes[] = {
      {kMax - 9, kMax, 9}, {kMin, kMin + 9, 5}, {-2, 2, 4},
      {1, 2, 1},           {1, 40000, 39999},   {1, 40000, 20000},
  };
  for (const Shape& s : shapes) {
    SCOPED_TRACE(::testing::Message() << s.start << ".." << s.end << " count " << s.count);
    const auto plan = std::get<DrawPlan>(PlanDraw(s.start, s.end, s.count));
    ASSERT_TRUE(UseShuffle(plan));
    for (std::uint32_t seed = 1; seed <= 20; ++seed) {
      SplitMixSource random(seed);
      const auto winners = DrawWinners(plan, random);
      ASSERT_TRUE(winners);
      ASSERT_EQ(winners->size(), static_cast<std::size_t>(s.count));
      EXPECT_EQ(std::set(winners->begin(), winners->end()).size(), winners->size());
      EXPECT_GE(*std::min_element(winners->begin(), winners->end()), s.start);
      EXPECT_LE(*std::max_element(winners->begin(), winners->end()), s.end);
    }
  }
}

// Offsets, in pairs, whose floors take the same bits of the sparse draw's
// filter: the second of each pair is undecided although it is new.
std::vector<std::uint32_t> FilterTwins(const DrawPlan& plan, std::size_t pairs) {
  const detail::Filter filter(static_cast<std::uint64_t>(plan.count));
  std::map<std::pair<std::uint32_t, std::uint64_t>, std::uint32_t> seen;
  std::vector<std::uint32_t> twins;
  for (std::uint32_t r = 1; twins.size() < pairs * 2; ++r) {
    const auto probe = filter.At(static_cast<std::uint32_t>(plan.start) + r);
    const auto [it, fresh] = seen.try_emplace({probe.word, probe.bits}, r);
    if (fresh) continue;
    twins.push_back(it->second);
    twins.push_back(r);
    seen.erase(it);
  }
  return twins;
}

std::vector<std::uint32_t> PickFrom(const std::vector<std::uint32_t>& pool, std::size_t length,
                                    std::uint32_t seed) {
  std::mt19937 gen(seed);
  std::uniform_int_distribution<std::size_t> pick(0, pool.size() - 1);
  std::vector<std::uint32_t> script(length);
  for (auto& r : script) r = pool[pick(gen)];
  return script;
}

// Checks each report against the candidates taken so far: never more
// winners than the scan would have found by then, and never fewer than before.
class ScanBound final : public DrawProgress {
 public:
  ScanBound(const std::vector<std::uint32_t>& script, const ScriptedRandom& random)
      : script_(script), random_(random) {}
  bool Continue(std::uint64_t drawn, std::uint64_t wanted) override {
    while (seen_ < random_.used()) distinct_.insert(script_[seen_++]);
    EXPECT_LE(drawn, std::min<std::uint64_t>(distinct_.size(), wanted));
    EXPECT_GE(drawn, last_);
    last_ = drawn;
    return true;
  }
  std::uint64_t last_ = 0;

 private:
  const std::vector<std::uint32_t>& script_;
  const ScriptedRandom& random_;
  std::size_t seen_ = 0;
  std::set<std::uint32_t> distinct_;
};

TEST(DrawWinners, SparseRoundsSettleRepeatsAndFilterCollisionsAsTheScanDoes) {
  const auto full = std::get<DrawPlan>(PlanDraw(kMin, kMax, 300));
  const auto half = std::get<DrawPlan>(PlanDraw(0, kMax, 12));
  auto twins = FilterTwins(full, 160);
  auto fewTwins = FilterTwins(half, 8);
  const auto large = std::get<DrawPlan>(PlanDraw(kMin, kMax, 5000));
  auto manyTwins = FilterTwins(large, 3000);
  auto ends = fewTwins;
  // Floor 0 is offset 2^31 of the full range and offset 0 of the half one.
  ends.insert(ends.end(), {0, 0x7FFFFFFF});
  struct Case {
    const char* name;
    std::int32_t start, end, count;
    std::vector<std::uint32_t> script;
  } cases[] = {
      {"only twins, all kept", kMin, kMax, 300, twins},
      {"twins repeated over many rounds", kMin, kMax, 300, PickFrom(twins, 12000, 1)},
      // Rounds long enough to be reported on while their repeats are undecided.
      {"long rounds of twins", kMin, kMax, 5000, PickFrom(manyTwins, 40000, 4)},
      {"few twins, every later round undecided", 0, kMax, 12, PickFrom(fewTwins, 400, 2)},
      {"both ends and floor 0 among twins", 0, kMax, 12, PickFrom(ends, 400, 3)},
      {"both ends of the full range and floor 0",
       kMin,
       kMax,
       3,
       {0, 0xFFFFFFFF, 0xFFFFFFFF, 0, 0x80000000, 0x80000000, 0, 0xFFFFFFFF, 12}},
      // Rounds of 3, 1, 1, 1: each repeat is of a winner from an earlier round.
      {"repeats of earlier rounds' winners", kMin, kMax, 3, {7, 9, 7, 9, 7, 11}},
      // The second round, 3 and 4, and the third, 1 and 2, are all repeats.
      {"a round of repeats only", 0, kMax, 6, {1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 9, 10}},
      {"one winner", 0, kMax, 1, {5}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto plan = std::get<DrawPlan>(PlanDraw(c.start, c.end, c.count));
    ScriptedRandom reference(c.script);
    ScriptedRandom fast(c.script);
    ScanBound progress(c.script, fast);
    const auto expected = testing::LinearScanDraw(plan, reference);
    const auto winners = DrawWinners(plan, fast, &progress);
    ASSERT_TRUE(winners);
    EXPECT_EQ(Vector(*winners), expected);
    EXPECT_EQ(fast.used(), reference.used());
    EXPECT_EQ(progress.last_, static_cast<std::uint64_t>(c.count));
  }
}

TEST(DrawWinners, GeneratorGivesSameWinnersInlinedThroughInterfaceAndByReference) {
  for (const auto& [start, end, count] : {std::tuple{0, kMax, 5000},
                                          {1, 3001, 1000},
                                          {1, 3000, 1000},
                                          {1, 2001, 1000},
                                          {1, 1001, 1000},
                                          {kMin, kMax, 3},
                                          {-3, 1, 4},
                                          // Shuffled in buckets: all but a few, and
                                          // half with a bucket straddling the end.
                                          {-5, 1100000, 1099990},
                                          {1, 1100001, 550001}}) {
    const auto plan = std::get<DrawPlan>(PlanDraw(start, end, count));
    SplitMixSource direct(12345), wrapped(12345), scanned(12345);
    testing::Forwarding forwarding(wrapped);
    const auto a = DrawWinners(plan, direct);
    const auto b = DrawWinners(plan, forwarding);
    const auto c = testing::ReferenceDraw(plan, scanned);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(Vector(*a), c);
    EXPECT_EQ(Vector(*b), c);
    // The next draw goes on from the same state on every path.
    const std::uint32_t next = scanned.Next32();
    EXPECT_EQ(direct.Next32(), next);
    EXPECT_EQ(wrapped.Next32(), next);
  }
}

// A block is freed as it was allocated: advice that came after a large
// block was handed out unaligned would have it freed as an aligned one.
TEST(LargePageAdvice, IsRefusedOnceALargeBlockWasHandedOutWithoutIt) {
  auto winners = std::make_unique<Winners>(kLargeBlock / sizeof(std::int32_t));
  EXPECT_FALSE(SetLargePageAdvice([](void*, std::size_t) {}));
  winners.reset();
}

TEST(DrawFloors, NegativeCountIsARangeErrorWithNothingDrawn) {
  for (const std::int32_t count : {-1, kMin}) {
    Drawing run;
    try {
      run.Draw(1, 100, count);
      FAIL() << "no error for count " << count;
    } catch (const ERangeError& e) {
      EXPECT_EQ(e.Message(), u"Range check error");
    }
    EXPECT_TRUE(run.window.messages.empty());
    EXPECT_TRUE(run.window.lines.empty());
    EXPECT_EQ(run.random.used(), 0u);
  }
}

TEST(DrawFloors, StorageTheMachineCannotGiveIsOutOfMemoryBeforeAnyDraw) {
  // The full range with the largest count: the winners alone need 8 GiB.
  const auto plan = std::get<DrawPlan>(PlanDraw(kMin, kMax, kMax));
  EXPECT_GT(DrawBytes(plan), std::uint64_t{8} << 30);

  struct Case {
    std::int32_t start, end, count;
    std::uint64_t available;
  } cases[] = {
      {kMin, kMax, kMax, std::uint64_t{24} << 30},
      {0, kMax, 100000000, std::uint64_t{2} << 30},
      // What the result list will hold counts too: 1000 lines of 40 bytes.
      {1, 1000000, 1000, 40000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    Drawing run;
    try {
      run.Draw(c.start, c.end, c.count, c.available);
      FAIL() << "no error";
    } catch (const EOutOfMemory& e) {
      EXPECT_EQ(e.Message(), u"Out of memory");
    }
    EXPECT_TRUE(run.window.lines.empty());
    EXPECT_EQ(run.random.used(), 0u);
  }

  // Just enough is enough.
  Drawing fits({5, 6, 7});
  const auto small = std::get<DrawPlan>(PlanDraw(1, 1000000, 3));
  fits.Draw(1, 1000000, 3, BytesNeeded(small, 40));
  EXPECT_EQ(fits.window.lines, Lines({6, 7, 8}));
}

// The storage step alone, against each limit at and just past its edge.
TEST(CheckStorage, EachLimitAtItsEdge) {
  constexpr std::uint64_t k32BitBlock = 0x7FFFFFFF;  // the largest block of a 32-bit program
  const auto plan = [](std::int32_t count) {
    return std::get<DrawPlan>(PlanDraw(kMin, kMax, count));
  };
  enum Outcome { kFits, kRangeError, kOutOfMemory };
  const struct Case {
    const char* name;
    std::int32_t count;
    StorageLimits limits;
    Outcome outcome;
  } cases[] = {
      {"32-bit: the largest block of winners",
       (1 << 29) - 1,
       {.largestBlockBytes = k32BitBlock},
       kFits},
      {"32-bit: one winner more", 1 << 29, {.largestBlockBytes = k32BitBlock}, kRangeError},
      {"32-bit: the largest count", kMax, {.largestBlockBytes = k32BitBlock}, kRangeError},
      {"32-bit: negative", -1, {.largestBlockBytes = k32BitBlock}, kRangeError},
      {"negative", kMin, {}, kRangeError},
      {"as many lines as the list shows", 5, {.maxLines = 5}, kFits},
      {"one line more", 6, {.maxLines = 5}, kOutOfMemory},
      // A block too large to express is the range error even when the list is full.
      {"both", 1 << 29, {.largestBlockBytes = k32BitBlock, .maxLines = 5}, kRangeError},
      {"zero winners need nothing", 0, {.availableBytes = 0, .maxLines = 0}, kFits},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Outcome outcome = kFits;
    try {
      CheckStorage(plan(c.count), c.limits);
    } catch (const ERangeError& e) {
      outcome = kRangeError;
      EXPECT_EQ(e.Message(), u"Range check error");
    } catch (const EOutOfMemory& e) {
      outcome = kOutOfMemory;
      EXPECT_EQ(e.Message(), u"Out of memory");
    }
    EXPECT_EQ(outcome, c.outcome);
  }
}

TEST(DrawFloors, AllocationFailureWhileListingIsOutOfMemory) {
  Drawing run({1, 2});
  run.window.failShow = true;
  EXPECT_THROW(run.Draw(1, 10, 2), EOutOfMemory);
  EXPECT_TRUE(run.window.lines.empty());
}

class CancelAfter final : public DrawProgress {
 public:
  explicit CancelAfter(int calls) : left_(calls) {}
  bool Continue(std::uint64_t drawn, std::uint64_t wanted) override {
    EXPECT_LE(drawn, wanted);
    EXPECT_GE(drawn, last_);
    last_ = drawn;
    return left_-- > 0;
  }
  std::uint64_t last_ = 0;

 private:
  int left_;
};

TEST(DrawWinners, CancelledDrawGivesNothingAndFinishedOneReportsAll) {
  for (const auto& [start, end, count] : {std::tuple{0, kMax, 140000},
                                          {1, 280001, 140000},
                                          {1, 140001, 140000},
                                          {1, 2000001, 1999999}}) {
    const auto plan = std::get<DrawPlan>(PlanDraw(start, end, count));
    SplitMixSource random(7);
    CancelAfter cancel(1);
    EXPECT_FALSE(DrawWinners(plan, random, &cancel));
    // The bucketed shuffle first reports during its passes, before any winner.
    if (plan.total <= kCachedShuffle || !UseShuffle(plan)) {
      EXPECT_GT(cancel.last_, 0u);
    }
    EXPECT_LT(cancel.last_, static_cast<std::uint64_t>(count));

    CancelAfter never(1 << 30);
    const auto winners = DrawWinners(plan, random, &never);
    EXPECT_EQ(never.last_, static_cast<std::uint64_t>(count));
    ASSERT_TRUE(winners);
    ASSERT_EQ(winners->size(), static_cast<std::size_t>(count));
    EXPECT_EQ(std::set(winners->begin(), winners->end()).size(), winners->size());
  }
}

// A cancel is seen within one report even while a round of ten million
// candidates is being settled, so the window never waits for the pass.
TEST(DrawWinners, CancelDuringTheSettlingPassStopsIt) {
  const auto plan = std::get<DrawPlan>(PlanDraw(0, kMax, 1 << 22));
  SplitMixSource random(3);
  // Reports while drawing come every 4096 candidates; after the last of the
  // first round, the next ones come from the settling pass.
  const int roundReports = (1 << 22) / 4096;
  CancelAfter cancel(roundReports + 1);
  EXPECT_FALSE(DrawWinners(plan, random, &cancel));
  EXPECT_LT(cancel.last_, static_cast<std::uint64_t>(1 << 22));
}

// The request runs a job only for what passed every check, and shows lines
// only from a job that finished.
TEST(DrawFloors, JobRunsOnlyForWhatPassedEveryCheck) {
  struct Case {
    const char* name;
    std::int32_t start, end, count;
    std::uint64_t available;
    bool cancel;
    std::vector<std::string> log;
    std::vector<std::u16string> lines;
  } cases[] = {
      {"drawn",
       1,
       10,
       2,
       std::numeric_limits<std::uint64_t>::max(),
       false,
       {"job 2", "lines 2"},
       Lines({4, 8})},
      {"cancelled", 1, 10, 2, std::numeric_limits<std::uint64_t>::max(), true, {"job 2"}, {}},
      {"refused", 10, 1, 2, std::numeric_limits<std::uint64_t>::max(), false, {"box 错误"}, {}},
      {"no memory", 1, 10, 2, 10, false, {}, {}},
      {"negative", 1, 10, -2, std::numeric_limits<std::uint64_t>::max(), false, {}, {}},
      {"none wanted", 1, 10, 0, std::numeric_limits<std::uint64_t>::max(), false, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Drawing run({3, 7});
    if (c.cancel) run.window.duringJob = [](JobControl& job) { job.Cancel(); };
    try {
      run.Draw(c.start, c.end, c.count, c.available);
    } catch (const Exception&) {
    }
    EXPECT_EQ(run.window.log, c.log);
    EXPECT_EQ(run.window.lines, c.lines);
  }
}

}  // namespace
}  // namespace floordraw
