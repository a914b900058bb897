/*
 * Reads a record from untyped bytes to a verdict and recomputes the draw it claims. Reader runs
 * its steps in a fixed order, bytes, header, fields, sense checks, comparison, and each relies on
 * members the earlier ones filled and on what they ruled out. The first problem is thrown as Stop
 * and becomes an Unreadable outcome in Reader::Read. A cancel is thrown as Cancelled and passes
 * through Read to VerifyRecord, which returns empty. One Watch is shared by all the steps, so its
 * count carries over from one to the next.
 */
#include "core/public/public_record.h"

#include <algorithm>
#include <array>
#include <new>
#include <utility>

#include "core/public/characters.h"
#include "core/public/drand_round.h"
#include "core/public/public_input.h"
#include "core/public/report_texts.h"
#include "core/text/convert.h"
#include "core/text/errors.h"
#include "core/text/utf.h"

namespace floordraw {

namespace {

// Indexed by the value of RecordProblem, so both lists must keep the same order; a new problem
// goes in at the same place in each.
constexpr std::array<std::string_view, 19> kCodes = {"too-large",
                                                     "not-utf8",
                                                     "no-header",
                                                     "two-headers",
                                                     "ends-early",
                                                     "expected-key",
                                                     "bad-number",
                                                     "empty-item",
                                                     "count-below-one",
                                                     "exclude-not-canonical",
                                                     "empty-source",
                                                     "source-character",
                                                     "empty-value",
                                                     "value-character",
                                                     "bad-fingerprint",
                                                     "first-above-last",
                                                     "exclude-outside",
                                                     "count-above-eligible",
                                                     "replacements-above-eligible"};

// Lines or list items read between two looks at a cancel.
constexpr std::uint64_t kCheckEvery = 4096;
// Bytes checked as UTF-8 between two looks at a cancel.
constexpr std::size_t kUtf8Chunk = std::size_t{1} << 20;

// Thrown from Watch::Step or after a draw that came back empty. Reader::Read does not catch it, so
// a cancel never turns into a verdict.
struct Cancelled {};

// The first problem met: ends the reading.
struct Stop {
  RecordUnreadable unreadable;
};

// Looks at a cancel every few thousand steps, reporting the floors drawn.
class Watch {
 public:
  explicit Watch(DrawProgress* progress) : progress_(progress) {}

  // Adding kCheckEvery or more in one call forces a look at once. Without a progress object the
  // steps are counted but nothing is ever thrown.
  void Step(std::uint64_t steps = 1) {
    since_ += steps;
    if (since_ < kCheckEvery) return;
    since_ = 0;
    if (progress_ && !progress_->Continue(drawn_, drawn_)) throw Cancelled{};
  }
  // Called once the draw is done, so that looks during the comparison report its floors; until
  // then they report 0.
  void Drawn(std::uint64_t drawn) { drawn_ = drawn; }

 private:
  DrawProgress* progress_;
  std::uint64_t since_ = 0;
  std::uint64_t drawn_ = 0;
};

// The lines of a text from `at` on, numbered, with a look at a cancel each.
class Lines {
 public:
  // `before` is the number of lines ahead of `at`, so the first line given is numbered before + 1.
  Lines(std::string_view text, std::size_t at, std::uint64_t before, Watch& watch)
      : lines_(text, at), number_(before), watch_(watch) {}

  bool Next(std::string_view& line) {
    if (!lines_.Next(line)) return false;
    ++number_;
    watch_.Step();
    return true;
  }
  // The line Next gave last.
  std::uint64_t Number() const { return number_; }
  // Just past that line's end.
  std::size_t End() const { return lines_.End(); }

 private:
  LineSplitter lines_;
  std::uint64_t number_;
  Watch& watch_;
};

bool IsHex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Goes through ExclusionText so that a run in a problem is spelled as in the canonical form: "5"
// for 5 to 5, "5..7" for 5 to 7.
std::string RunText(const FloorRun& run) {
  return ExclusionText(std::span(&run, 1));
}

// Good for one Read, since Compare moves the fields out. It holds views into the record and a
// reference to the limits, and both must outlive it.
class Reader {
 public:
  Reader(std::string_view record, Sha256Function sha256, const StorageLimits& limits,
         DrawProgress* progress, std::uint64_t maxBytes)
      : record_(record),
        text_(record.data()),
        sha256_(sha256),
        limits_(limits),
        progress_(progress),
        watch_(progress),
        maxBytes_(maxBytes) {}

  // Only Stop is caught here; a cancel or a failed allocation goes on to VerifyRecord.
  RecordOutcome Read() {
    try {
      Bytes();
      const std::size_t fields = Header();
      Fields(fields);
      const std::uint64_t eligible = SenseChecks();
      return Compare(eligible);
    } catch (const Stop& stop) {
      return {RecordVerdict::Unreadable, stop.unreadable, {}};
    }
  }

 private:
  [[noreturn]] static void Fail(RecordUnreadable unreadable) { throw Stop{std::move(unreadable)}; }

  // Measured from text_, not record_, which has moved on if there was a byte order mark. `at` must
  // point into the text given.
  std::size_t Offset(const char* at) const { return static_cast<std::size_t>(at - text_); }

  // Takes the line number from lines_, so it may be used for a key only after Fields has stored
  // that key's line.
  [[noreturn]] void FailAt(RecordProblem problem, RecordKey key, std::string_view item = {}) const {
    Fail({.problem = problem,
          .line = lines_[static_cast<std::size_t>(key)],
          .key = key,
          .item = ShownItem(item)});
  }

  // Step 1: the size, UTF-8, a byte order mark.
  void Bytes() {
    // Tested before anything is scanned, so a text that is too large costs no reading.
    if (record_.size() > maxBytes_) Fail({.problem = RecordProblem::TooLarge});
    for (std::size_t at = 0; at < record_.size();) {
      // A UTF-8 character has at most three continuation bytes, so moving the end by up to three
      // completes a cut one. A longer stray row of them is left to start the next chunk, which
      // then fails as UTF-8.
      std::size_t end = std::min(record_.size(), at + kUtf8Chunk);
      // A character cut by the chunk's end goes with it.
      for (int i = 0; i < 3 && end < record_.size() && (record_[end] & 0xC0) == 0x80; ++i) ++end;
      if (!IsUtf8(record_.substr(at, end - at))) Fail({.problem = RecordProblem::NotUtf8});
      // Counts a whole chunk as a full round of steps, so there is a look at a cancel after each
      // one.
      watch_.Step(kCheckEvery);
      at = end;
    }
    // U+FEFF is not a blank to IsBlank, so left in place it would keep a header on the first line
    // from matching.
    if (record_.starts_with("\xEF\xBB\xBF")) record_.remove_prefix(3);
  }

  // Steps 2 and 3: the one header line in the whole text. Returns where the
  // lines after it start.
  std::size_t Header() {
    // Goes on to the end of the text after finding the header, because a second header anywhere is
    // refused before any field is looked at.
    Lines lines(record_, 0, 0, watch_);
    std::optional<std::size_t> after;
    for (std::string_view line; lines.Next(line);) {
      if (TrimBlanks(line) != kRecordHeader) continue;
      if (after) Fail({.problem = RecordProblem::TwoHeaders, .line = lines.Number()});
      after = lines.End();
      // Points at the header's first character, past any blanks that indent it.
      begin_ = Offset(TrimBlanks(line).data());
      headerLine_ = lines.Number();
    }
    if (!after) Fail({.problem = RecordProblem::NoHeader});
    return *after;
  }

  // Steps 4 and 5: the nine lines in order, each value checked as it is read.
  void Fields(std::size_t at) {
    // Starts over just after the header and counts on from its number, so problems name lines of
    // the whole text.
    Lines lines(record_, at, headerLine_, watch_);
    // The values of RecordKey must run from 0 in the order of the record's lines, since k serves
    // as both the key and the index into lines_.
    for (std::size_t k = 0; k < kRecordKeys; ++k) {
      const auto key = static_cast<RecordKey>(k);
      std::string_view line;
      // Blank lines before a field are skipped but still counted. Lines after the last key are not
      // read here at all.
      do {
        if (!lines.Next(line)) Fail({.problem = RecordProblem::EndsEarly, .key = key});
        line = TrimBlanks(line);
      } while (line.empty());
      // Must come before Value, whose failures look the line number up in lines_.
      lines_[k] = lines.Number();
      // Overwritten by each field, so it is left at the end of the last key's line, trailing
      // blanks excluded.
      end_ = Offset(line.data() + line.size());
      const std::optional<std::string_view> value = KeyValue(line, key);
      if (!value) Fail({.problem = RecordProblem::ExpectedKey, .line = lines.Number(), .key = key});
      Value(key, TrimBlanks(*value));
    }
  }

  void Value(RecordKey key, std::string_view value) {
    switch (key) {
      case RecordKey::First:
        first_ = Number(key, value);
        break;
      case RecordKey::Last:
        last_ = Number(key, value);
        break;
      case RecordKey::Count:
        count_ = Number(key, value);
        // From here on the count is at least 1, which makes the later casts to unsigned types
        // sound.
        if (count_ < 1) FailAt(RecordProblem::CountBelowOne, key);
        break;
      case RecordKey::Exclude:
        Exclusions(value);
        break;
      case RecordKey::Source:
        // Normalized before its characters are checked, so a no-break or full-width space has
        // already become an ASCII space and is not refused as a character.
        source_ = Text(key, value, RecordProblem::EmptySource);
        Characters(key, FirstHiddenCharacter(source_), RecordProblem::SourceCharacter);
        break;
      case RecordKey::Value:
        value_ = Text(key, value, RecordProblem::EmptyValue);
        Characters(key, FirstNonAsciiCharacter(value_), RecordProblem::ValueCharacter);
        break;
      case RecordKey::WinnerList:
        winners_ = List(key, value);
        break;
      case RecordKey::ReplacementList:
        replacements_ = List(key, value);
        break;
      case RecordKey::Fingerprint:
        if (value.size() != 64 || !std::all_of(value.begin(), value.end(), IsHex)) {
          FailAt(RecordProblem::BadFingerprint, key);
        }
        // Kept as written, capitals included, because a difference shows the claim in the record's
        // own spelling.
        fingerprint_ = value;
        break;
    }
  }

  // A text field with its blanks normalized; `ifEmpty` when nothing is left.
  std::string Text(RecordKey key, std::string_view value, RecordProblem ifEmpty) const {
    std::string text = NormalizeBlanks(value);
    if (text.empty()) FailAt(ifEmpty, key);
    return text;
  }

  // The first character a text may not hold, named in the problem.
  void Characters(RecordKey key, std::optional<char32_t> refused, RecordProblem problem) const {
    if (refused) FailAt(problem, key, CodePointName(*refused));
  }

  std::int32_t Number(RecordKey key, std::string_view text) const {
    const std::optional<std::int32_t> number = ReadInt32(text, IntSpelling::Canonical);
    if (!number) FailAt(RecordProblem::BadNumber, key, text);
    return *number;
  }

  // Each item of a list, trimmed, to `take`; an empty value is no items.
  template <class Take>
  void Items(RecordKey key, std::string_view value, Take take) {
    if (value.empty()) return;
    for (;;) {
      const std::size_t comma = value.find(',');
      const std::string_view item = TrimBlanks(value.substr(0, comma));
      // Catches "1,,2" and also "1,": once that comma is removed an empty rest is left, which is
      // read as one more item.
      if (item.empty()) FailAt(RecordProblem::EmptyItem, key);
      take(item);
      watch_.Step();
      if (comma == std::string_view::npos) return;
      value.remove_prefix(comma + 1);
    }
  }

  // Exactly the items' room when the commas could part that many items of a
  // character each; past that, some item is empty and the list is refused.
  template <class T>
  static void Reserve(std::vector<T>& items, std::string_view value) {
    // "1,2,3" has 2 commas in 5 bytes, and 2 <= 5 / 2, so room for 3 is reserved. ",,,," has 4
    // commas in 4 bytes and reserves nothing, so a row of bare commas cannot claim memory for
    // items that do not exist.
    const auto commas = static_cast<std::size_t>(std::count(value.begin(), value.end(), ','));
    if (!value.empty() && commas <= value.size() / 2) items.reserve(commas + 1);
  }

  // Keeps the floors in the order written, repeats included, since they are compared place by
  // place with the redrawn ones.
  std::vector<std::int32_t> List(RecordKey key, std::string_view value) {
    std::vector<std::int32_t> floors;
    Reserve(floors, value);
    Items(key, value, [&](std::string_view item) { floors.push_back(Number(key, item)); });
    return floors;
  }

  void Exclusions(std::string_view value) {
    constexpr RecordKey key = RecordKey::Exclude;
    // Wrong form is only noted while the items are read, so an unreadable or empty item further on
    // is reported in its place.
    bool canonical = true;
    // Two below the least floor, so the first item passes the gap test whatever it is. 64 bits
    // keep end + 2 from overflowing at INT32_MAX.
    std::int64_t end = std::int64_t{INT32_MIN} - 2;
    Reserve(excluded_, value);
    Items(key, value, [&](std::string_view item) {
      const std::size_t dots = item.find("..");
      const std::optional<std::int32_t> low =
          ReadInt32(item.substr(0, dots), IntSpelling::Canonical);
      const std::optional<std::int32_t> high =
          dots == std::string_view::npos ? low
                                         : ReadInt32(item.substr(dots + 2), IntSpelling::Canonical);
      if (!low || !high) FailAt(RecordProblem::BadNumber, key, item);
      const bool range = dots != std::string_view::npos;
      // A range must rise, so "5..5" is not canonical, and a floor must lie free between items:
      // after "1..3" the next may start at 5 but not at 4, which would belong to the same run.
      canonical = canonical && (!range || *low < *high) && *low >= end + 2;
      end = std::max(*low, *high);
      // Ends in the wrong order are swapped, so that "9..3" still yields the canonical text "3..9"
      // for the message.
      excluded_.push_back({std::min(*low, *high), std::max(*low, *high)});
    });
    // Past this point the runs are ascending and apart, which the subtraction in SenseChecks
    // depends on.
    if (canonical) return;
    Fail({.problem = RecordProblem::ExcludeNotCanonical,
          .line = lines_[static_cast<std::size_t>(key)],
          .key = key,
          .canonical = ExclusionText(MergeRuns(std::move(excluded_)))});
  }

  // Step 6. Returns the eligible floors.
  std::uint64_t SenseChecks() const {
    if (first_ > last_) FailAt(RecordProblem::FirstAboveLast, RecordKey::Last);
    // Worked out in 64 bits: all the 32-bit floors together number 2^32, one more than 32 bits
    // hold.
    std::uint64_t eligible = static_cast<std::uint64_t>(std::int64_t{last_} - first_) + 1;
    for (const FloorRun& run : excluded_) {
      if (run.low < first_ || run.high > last_) {
        FailAt(RecordProblem::ExcludeOutside, RecordKey::Exclude, RunText(run));
      }
      // Cannot go below zero, since the runs do not overlap and each was just found within the
      // floors. For floors 1 to 30 without "1, 17..19, 25" that leaves 30 - 1 - 3 - 1 = 25.
      eligible -= static_cast<std::uint64_t>(std::int64_t{run.high} - run.low) + 1;
    }
    const auto count = static_cast<std::uint64_t>(count_);
    const auto Above = [&](RecordProblem problem, RecordKey key, std::uint64_t asked) {
      Fail({.problem = problem,
            .line = lines_[static_cast<std::size_t>(key)],
            .key = key,
            .eligible = eligible,
            .asked = asked});
    };
    if (count > eligible) Above(RecordProblem::CountAboveEligible, RecordKey::Count, count);
    // Winners and replacements come out of the same eligible floors, so their sum is what must
    // fit. It uses the count stated, not the length of the winner list, which is compared later.
    if (count + replacements_.size() > eligible) {
      Above(RecordProblem::ReplacementsAboveEligible, RecordKey::ReplacementList,
            count + replacements_.size());
    }
    return eligible;
  }

  // Step 7, drawing no more floors than the record lists.
  RecordOutcome Compare(std::uint64_t eligible) {
    RecordOutcome outcome;
    // Must be read before source_ is moved into the announcement below.
    outcome.round = QuicknetRoundNamed(source_);
    outcome.begin = begin_;
    outcome.end = end_;
    Announcement announcement{first_,  last_, count_, std::move(excluded_), std::move(source_),
                              eligible};
    std::string fingerprint = Fingerprint(announcement, sha256_);
    // Only the claimed side is lowered, the recomputed one being lower case already. A mismatch is
    // recorded and the lists are still compared, so one outcome can hold several differences.
    if (!std::equal(fingerprint_.begin(), fingerprint_.end(), fingerprint.begin(),
                    fingerprint.end(), [](char a, char b) { return Lower(a) == b; })) {
      outcome.differences.push_back({.key = RecordKey::Fingerprint,
                                     .claimedText = std::string(fingerprint_),
                                     .recomputedText = std::move(fingerprint)});
    }
    const auto count = static_cast<std::size_t>(count_);
    // A list of another length than the count is wrong without a draw. Skipping it keeps a short
    // record with a huge count from causing a huge draw; the replacements are then not compared
    // either.
    if (winners_.size() != count) {
      outcome.differences.push_back(
          {.key = RecordKey::WinnerList, .claimed = std::move(winners_), .count = count_});
    } else {
      PublicPlan plan{std::move(announcement), std::move(value_),
                      static_cast<std::int32_t>(replacements_.size())};
      std::optional<Winners> drawn = RedrawPublic(plan, sha256_, limits_, progress_);
      // An empty result means the draw was cancelled, so it takes the same way out as a cancel
      // while reading.
      if (!drawn) throw Cancelled{};
      watch_.Drawn(drawn->size());
      // One sequence holds both lists: the first `count` floors are the winners and the rest the
      // replacements.
      const std::span<const std::int32_t> all(drawn->data(), drawn->size());
      Differ(outcome, RecordKey::WinnerList, winners_, all.first(count));
      Differ(outcome, RecordKey::ReplacementList, replacements_, all.subspan(count));
      // The lists may be moved out here because Differ takes a claimed list only when it differs,
      // and nothing did.
      if (outcome.differences.empty()) {
        outcome.floors = RecordFloors{first_, last_, std::move(plan.announcement.excluded),
                                      std::move(winners_), std::move(replacements_)};
      }
    }
    outcome.verdict =
        outcome.differences.empty() ? RecordVerdict::Verified : RecordVerdict::Differs;
    return outcome;
  }

  // Moves `claimed` into the outcome on a difference, so the caller's list must not be used after
  // that.
  void Differ(RecordOutcome& outcome, RecordKey key, std::vector<std::int32_t>& claimed,
              std::span<const std::int32_t> recomputed) {
    if (Same(claimed, recomputed)) return;
    outcome.differences.push_back(
        {.key = key,
         .claimed = std::move(claimed),
         .recomputed = std::vector<std::int32_t>(recomputed.begin(), recomputed.end())});
  }

  bool Same(std::span<const std::int32_t> a, std::span<const std::int32_t> b) {
    // The sizes must match before std::equal runs, as it is given no end for b and would read past
    // it.
    if (a.size() != b.size()) return false;
    for (std::size_t at = 0; at < a.size(); at += kCheckEvery) {
      // Compares in blocks so that a long list can be cancelled midway: 10000 floors go as 4096,
      // 4096 and 1808.
      const std::size_t n = std::min<std::size_t>(kCheckEvery, a.size() - at);
      if (!std::equal(a.begin() + static_cast<std::ptrdiff_t>(at),
                      a.begin() + static_cast<std::ptrdiff_t>(at + n),
                      b.begin() + static_cast<std::ptrdiff_t>(at))) {
        return false;
      }
      watch_.Step(n);
    }
    return true;
  }

  std::string_view record_;
  const char* text_;  // where the text given starts, before a byte order mark
  Sha256Function sha256_;
  const StorageLimits& limits_;
  DrawProgress* progress_;
  Watch watch_;
  std::uint64_t maxBytes_;
  std::uint64_t headerLine_ = 0;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  // Line numbers by key, counted from 1; 0 until Fields reaches that key.
  std::array<std::uint64_t, kRecordKeys> lines_{};
  std::int32_t first_ = 0;
  std::int32_t last_ = 0;
  std::int32_t count_ = 0;
  std::vector<FloorRun> excluded_;
  std::string source_;
  std::string value_;
  std::vector<std::int32_t> winners_;
  std::vector<std::int32_t> replacements_;
  // A view into the record, copied into a string only when it has to be reported.
  std::string_view fingerprint_;
};

}  // namespace

std::string_view ProblemCode(RecordProblem problem) {
  return kCodes[static_cast<std::size_t>(problem)];
}

// Turns what Reader lets through into the caller's terms: a cancel becomes an empty result, and a
// failed allocation at any step becomes EOutOfMemory. Problems in the record itself come back as
// an outcome, not as an exception.
std::optional<RecordOutcome> VerifyRecord(std::string_view record, Sha256Function sha256,
                                          const StorageLimits& limits, DrawProgress* progress,
                                          std::uint64_t maxBytes) {
  try {
    return Reader(record, sha256, limits, progress, maxBytes).Read();
  } catch (const Cancelled&) {
    return std::nullopt;
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory();
  }
}

}  // namespace floordraw
