/*
 * Writes and recognises "key: value" lines from a single table indexed by the enum value, so its
 * entries must stay in RecordKey's order.
 */
#include "core/public/record_keys.h"

#include <array>

namespace floordraw {

namespace {

constexpr std::array<std::string_view, kRecordKeys> kKeyNames = {
    "first", "last",    "count",        "exclude",    "source",
    "value", "winners", "replacements", "fingerprint"};

}  // namespace

std::string_view KeyName(RecordKey key) {
  return kKeyNames[static_cast<std::size_t>(key)];
}

void AppendKey(std::string& out, RecordKey key, bool valueFollows) {
  out += KeyName(key);
  out += valueFollows ? ": " : ":";
}

void AppendKeyLine(std::string& out, RecordKey key, std::string_view value) {
  AppendKey(out, key, !value.empty());
  out += value;
  out += '\n';
}

std::optional<std::string_view> KeyValue(std::string_view line, RecordKey key) {
  const std::string_view name = KeyName(key);
  // The size is tested before the character after the name is read. Requiring the colon there
  // keeps "counter: 3" from passing for `count`.
  if (!line.starts_with(name) || line.size() == name.size() || line[name.size()] != ':') {
    return std::nullopt;
  }
  // The blank after the colon stays: "count: 3" gives " 3".
  return line.substr(name.size() + 1);
}

}  // namespace floordraw
