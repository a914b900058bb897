// A verification's outcome in words: the window's report for the audience
// and the lists and sides of a difference as `floordraw verify` prints them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/public/public_record.h"

namespace floordraw {

// Verified; each field that differs with the record's value and the
// recomputed one, long lists shortened; or why the record cannot be read and
// on which line. After a record that was read, the drand quicknet round its
// source names and when that round came. Plain Chinese, a few short lines
// whatever the record.
std::u16string VerificationReport(const RecordOutcome& outcome);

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
