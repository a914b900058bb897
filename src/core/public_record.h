// A public draw's record checked by recomputing it from its own parameters.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "draw.h"
#include "plan.h"
#include "public_draw.h"
#include "public_input.h"

namespace floordraw {

// One line of the record that does not hold what recomputing gives.
struct RecordDifference {
  // The line's key ("first" ... "fingerprint"); "version" for the first line.
  std::string key;
  // The record's value, trimmed; none when the line is missing.
  std::optional<std::string> claimed;
  // What it should be; none when the line cannot be read, so nothing could be
  // recomputed from it.
  std::optional<std::string> recomputed;

  friend bool operator==(const RecordDifference&, const RecordDifference&) = default;
};

struct RecordCheck {
  // The record's parameters refused, as the draw would have refused them.
  std::optional<Refusal> refusal;
  std::vector<RecordDifference> differences;

  bool Verified() const { return !refusal && differences.empty(); }
};

// Reads the record as a forum may pass it on: a leading UTF-8 byte order
// mark, "\r\n" line ends, blanks at either end of a line and blank lines are
// ignored, and the lines may come in any order. A parameter written in other
// than canonical form ("first: 007") is a difference of its own, since the
// fingerprint is taken over the canonical text. Winners and replacements are
// compared as lists of floors; as many replacements are recomputed as the
// record lists. Throws EOutOfMemory as DrawPublic does; empty when cancelled.
std::optional<RecordCheck> VerifyRecord(std::string_view record, Sha256Function sha256,
                                        const StorageLimits& limits = {},
                                        DrawProgress* progress = nullptr);

}  // namespace floordraw
