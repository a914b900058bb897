// A record's header line and its keys: the one table its writer, its reader
// and the session go by.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace floordraw {

// A record's first line, and the name of the derivation it follows.
inline constexpr std::string_view kRecordHeader = "floordraw-draw-v1";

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
inline constexpr std::size_t kRecordKeys = 9;

// "first", ..., "fingerprint".
std::string_view KeyName(RecordKey key);

// "key: value\n", or "key:\n" when there is no value.
void AppendKeyLine(std::string& out, RecordKey key, std::string_view value);
// Its start, "key: ", or "key:" when no value follows: for a value too large
// to build apart first.
void AppendKey(std::string& out, RecordKey key, bool valueFollows);

// What follows "key:" on a line trimmed of blanks, as it stands; none when
// the line is not that key's.
std::optional<std::string_view> KeyValue(std::string_view line, RecordKey key);

}  // namespace floordraw
