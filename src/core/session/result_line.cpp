#include "core/session/result_line.h"

#include "core/text/digits.h"
#include "core/text/texts.h"
#include "core/text/utf.h"

namespace floordraw {

namespace {}  // namespace

void AppendResultLine(std::u16string& out, std::int32_t floor) {
  out += texts::kResultLinePrefix;
  AppendInt(out, floor);
}

std::u16string FormatReplacementLine(std::int32_t floor) {
  std::u16string line(texts::kReplacementLinePrefix);
  AppendInt(line, floor);
  return line;
}

std::string ResultLinesText(std::span<const std::int32_t> floors, std::string_view lineEnd) {
  const std::string prefix = ToUtf8(texts::kResultLinePrefix);
  std::string text;
  text.reserve(floors.size() * (prefix.size() + 11 + lineEnd.size()));
  for (const std::int32_t floor : floors) {
    text += prefix;
    AppendInt(text, floor);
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
