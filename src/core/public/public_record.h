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
#include "core/public/floor_lookup.h"
#include "core/public/public_draw.h"
#include "core/public/record_keys.h"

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
  // For a record that was read: the bytes from its header line's start to
  // its fingerprint line's end, line end left out, in the text given (a byte
  // order mark counted), so it can be carried alone.
  std::size_t begin = 0;
  std::size_t end = 0;
  // For Verified: its lists, moved out of the reading, for the audience to
  // look a floor up in.
  std::optional<RecordFloors> floors{};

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

}  // namespace floordraw
