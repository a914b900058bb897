// The public draw: a host announces the draw before the thread closes,
// naming a public random value that is known only later; the winners then
// follow from that value by a fixed procedure anyone can recompute.
//
// seed     = SHA-256(announcement ‖ "value: V\n")
// block i  = SHA-256(seed ‖ i as 8 bytes big-endian), i = 0, 1, 2, ...
// words    = each block's four 64-bit big-endian words, in order
// n        = the floors of [first, last] not excluded
// candidate: a word w ≥ 2^64 − (2^64 mod n) is skipped; otherwise the
//            eligible floor of index w mod n, counted upwards from first
// The first `count` new candidates are the winners, the next ones the
// replacements, in draw order.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/draw/draw.h"
#include "core/draw/plan.h"
#include "core/public/public_input.h"

namespace floordraw {

using Sha256Digest = std::array<std::uint8_t, 32>;
// The platform's SHA-256. A plain function: a large draw calls it once for
// every four candidates, so it is kept as cheap to call as a function can be.
using Sha256Function = Sha256Digest (*)(std::span<const std::uint8_t> bytes);

// The parameters as a host types them; `exclude` and `source` as typed.
struct AnnouncementInput {
  std::int32_t first = 0;
  std::int32_t last = 0;
  std::int32_t count = 0;
  std::u16string_view exclude;
  std::u16string_view source;
};

// Parameters that passed every test, in canonical form.
struct Announcement {
  std::int32_t first = 0;
  std::int32_t last = 0;
  std::int32_t count = 0;
  std::vector<FloorRun> excluded;  // maximal runs, ascending
  std::string source;              // UTF-8, one line, blanks normalized, not empty
  std::uint64_t eligible = 0;      // floors left to draw from: count to 2^32
};

// Refuses, in this order: first above last; a count below 1; an exclusion it
// cannot read or outside the range; an empty source, one of several lines or
// one holding a character the audience cannot see or reads another way; a
// count above the eligible floors.
std::variant<Refusal, Announcement> Announce(const AnnouncementInput& input);

// The source speaks of drand but names no one quicknet round: the
// announcement stands, but the verification page will check no round, and
// the host is told so.
bool NamesNoDrandRound(const Announcement& announcement);

// The six lines, UTF-8, each ending in "\n".
std::string AnnouncementText(const Announcement& announcement);

// A digest as lower-case hex.
std::string HexDigest(const Sha256Digest& digest);

// Lower-case hex SHA-256 of the announcement's text.
std::string Fingerprint(const Announcement& announcement, Sha256Function sha256);
// The announcement as published: its text and its fingerprint line, which
// also ends a record. UTF-8.
std::string FingerprintedAnnouncement(const Announcement& announcement, Sha256Function sha256);

struct PublicPlan {
  Announcement announcement;
  std::string value;  // UTF-8, one line, blanks normalized, not empty
  std::int32_t replacements = 0;
};

// Refuses an empty value or one of several lines, one holding a character
// outside printable ASCII, one without the randomness of the drand round the
// source names (as drand writes it, alone or as a word), a negative number
// of replacements, and more winners and replacements than eligible floors.
std::variant<Refusal, PublicPlan> PlanPublicDraw(Announcement announcement,
                                                 std::u16string_view value,
                                                 std::int32_t replacements);

// Bytes the draw and its record need at their peak: the most
// CheckPublicStorage lets pass. Only the tests ask, to find that edge.
std::uint64_t PublicDrawBytes(const PublicPlan& plan);

// As CheckStorage does for the ordinary draw, the record's text counted in:
// EOutOfMemory when the machine cannot give what the draw needs.
void CheckPublicStorage(const PublicPlan& plan, const StorageLimits& limits);

// The winners then the replacements, in draw order. Checks the storage first;
// reports to `progress` every few thousand candidates. Empty when cancelled.
std::optional<Winners> DrawPublic(const PublicPlan& plan, Sha256Function sha256,
                                  const StorageLimits& limits, DrawProgress* progress = nullptr);
// The same floors for a verifier, which writes no record: only the draw's
// own storage is checked.
std::optional<Winners> RedrawPublic(const PublicPlan& plan, Sha256Function sha256,
                                    const StorageLimits& limits, DrawProgress* progress = nullptr);

// "w1, w2, ...", the way a record lists floors.
std::string FloorListText(std::span<const std::int32_t> floors);

// The announcement, then "value", "winners", "replacements" and
// "fingerprint", each line ending in "\n". `drawn` is DrawPublic's outcome.
std::string RecordText(const PublicPlan& plan, std::span<const std::int32_t> drawn,
                       Sha256Function sha256);

}  // namespace floordraw
