// A public draw's record read by the grammar in docs/public-draw.md, step by
// step in its order, and checked by recomputing it: every verifier stops at
// the same problem of a record, or finds the same fields differing.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/draw/draw.h"
#include "core/draw/plan.h"
#include "core/public/public_draw.h"

namespace floordraw {

// The exit codes of `floordraw verify`.
enum class RecordVerdict { Verified = 0, Differs = 1, Unreadable = 2 };

// Why a record cannot be read, in the order the grammar meets them.
enum class RecordProblem {
  TooLarge,
  NotUtf8,
  NoHeader,
  TwoHeaders,
  EndsEarly,
  ExpectedKey,
  BadNumber,
  EmptyItem,
  CountBelowOne,
  ExcludeNotCanonical,
  EmptySource,
  SourceCharacter,
  EmptyValue,
  ValueCharacter,
  BadFingerprint,
  FirstAboveLast,
  ExcludeOutside,
  CountAboveEligible,
  ReplacementsAboveEligible,
};
// The grammar's code: "too-large", "bad-number", ...
std::string_view ProblemCode(RecordProblem problem);

// The nine keys, in the order a record has them.
enum class RecordKey {
  First,
  Last,
  Count,
  Exclude,
  Source,
  Value,
  WinnerList,
  ReplacementList,
  Fingerprint
};
// "first", ..., "fingerprint".
std::string_view KeyName(RecordKey key);

// Larger records are refused unread: 256 MiB.
inline constexpr std::uint64_t kMaxRecordBytes = std::uint64_t{256} << 20;

struct RecordUnreadable {
  RecordProblem problem = RecordProblem::NoHeader;
  // 1-based; none for too-large, not-utf8, no-header and ends-early.
  std::optional<std::uint64_t> line{};
  // The key of the line at fault, or the key expected (expected-key,
  // ends-early).
  RecordKey key = RecordKey::First;
  // bad-number, exclude-outside: the item as written, cut for showing;
  // source- and value-character: the character, "U+200B".
  std::string item{};
  // exclude-not-canonical: the exclusions as the announcement writes them.
  std::string canonical{};
  // count- and replacements-above-eligible: the eligible floors, and the
  // count or the count and the replacements listed.
  std::uint64_t eligible = 0;
  std::uint64_t asked = 0;

  friend bool operator==(const RecordUnreadable&, const RecordUnreadable&) = default;
};

// A field whose claim is not what recomputing gives.
struct RecordDifference {
  RecordKey key = RecordKey::Fingerprint;  // Fingerprint, WinnerList or ReplacementList
  // Fingerprint: as written, trimmed; and recomputed, lower case.
  std::string claimedText{};
  std::string recomputedText{};
  // WinnerList, ReplacementList: the record's list and the recomputed one; none
  // for winners not drawn, since the record lists other than `count`.
  std::vector<std::int32_t> claimed{};
  std::optional<std::vector<std::int32_t>> recomputed{};
  std::int32_t count = 0;  // winners not drawn: the record's count

  friend bool operator==(const RecordDifference&, const RecordDifference&) = default;
};

struct RecordOutcome {
  RecordVerdict verdict = RecordVerdict::Verified;
  std::optional<RecordUnreadable> unreadable{};  // for Unreadable
  // For Differs, in the order fingerprint, winners, replacements.
  std::vector<RecordDifference> differences{};
  // The drand quicknet round the source names, for a record that was read
  // (Verified or Differs): verifiers say when it came, so the audience can
  // hold it against the thread's closing time.
  std::optional<std::uint64_t> round{};

  bool Verified() const { return verdict == RecordVerdict::Verified; }
};

// Reads the record and recomputes what it claims, drawing no more floors
// than it lists; memory in proportion to its size and its exclusion runs.
// `limits`: what the machine can give the draw (EOutOfMemory beyond it).
// Looks at a cancel every few thousand lines or items while reading and
// comparing, and as the draw does while drawing; empty when cancelled.
std::optional<RecordOutcome> VerifyRecord(std::string_view record, Sha256Function sha256,
                                          const StorageLimits& limits = {},
                                          DrawProgress* progress = nullptr,
                                          std::uint64_t maxBytes = kMaxRecordBytes);

// Lists longer than this are shown shortened around their first difference.
inline constexpr std::size_t kShownListItems = 20;

// Where two lists first differ: the shorter one's length when it begins
// the longer.
std::size_t FirstDifference(std::span<const std::int32_t> a, std::span<const std::int32_t> b);
// Where a list difference is shown from: its first difference, or the start
// for winners not drawn.
std::size_t FirstDifference(const RecordDifference& difference);

// A list as a verifier shows it: "a, b, c" in full up to kShownListItems
// items; longer, the ten from item max(0, d - 3), with "…, " before and
// ", …" after when items are left out there. The caller adds "(none)" for an
// empty list and the count of a shortened one.
std::string ShownList(std::span<const std::int32_t> floors, std::size_t firstDifference);

// The two sides of a difference as `floordraw verify` prints them: a
// fingerprint as it is; a list as ShownList gives it, "(none)" when empty,
// " (N floors)" after when shortened; winners not drawn as "(not drawn: the
// record lists W winners, count is K)", the claim then shown from its start.
std::string PrintedClaim(const RecordDifference& difference);
std::string PrintedRecomputation(const RecordDifference& difference);

// A record's text cut for a message: at most about forty characters, whole
// UTF-8 characters, "…" where it was cut.
std::string ShownItem(std::string_view text);

}  // namespace floordraw
