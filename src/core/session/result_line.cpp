#include "core/session/result_line.h"

#include <charconv>

#include "core/text/texts.h"
#include "core/text/utf.h"

namespace floordraw {

namespace {

void AppendFloor(std::u16string& out, std::int32_t floor) {
  auto magnitude = static_cast<std::uint32_t>(floor);
  if (floor < 0) {
    out += u'-';
    magnitude = 0u - magnitude;
  }
  texts::AppendDecimal(out, magnitude);
}

}  // namespace

void AppendResultLine(std::u16string& out, std::int32_t floor) {
  out += texts::kResultLinePrefix;
  AppendFloor(out, floor);
}

std::u16string FormatReplacementLine(std::int32_t floor) {
  std::u16string line(texts::kReplacementLinePrefix);
  AppendFloor(line, floor);
  return line;
}

std::string ResultLinesText(std::span<const std::int32_t> floors, std::string_view lineEnd) {
  const std::string prefix = ToUtf8(texts::kResultLinePrefix);
  std::string text;
  text.reserve(floors.size() * (prefix.size() + 11 + lineEnd.size()));
  char digits[12];
  for (const std::int32_t floor : floors) {
    text += prefix;
    text.append(digits, std::to_chars(digits, digits + sizeof digits, floor).ptr);
    text += lineEnd;
  }
  return text;
}

std::u16string FormatResultLine(std::int32_t floor) {
  std::u16string line;
  AppendResultLine(line, floor);
  return line;
}

}  // namespace floordraw
