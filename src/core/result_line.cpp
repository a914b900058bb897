/*
 * Builds a result line from the fixed prefix and the floor's decimal digits.
 */
#include "result_line.h"

#include "texts.h"

namespace floordraw {

void AppendResultLine(std::u16string& out, std::int32_t floor) {
  out += texts::kResultLinePrefix;
  auto magnitude = static_cast<std::uint32_t>(floor);
  if (floor < 0) {
    out += u'-';
    // Negating unsigned cannot overflow: -2147483648 gives 2147483648.
    magnitude = 0u - magnitude;
  }
  texts::AppendDecimal(out, magnitude);
}

std::u16string FormatResultLine(std::int32_t floor) {
  std::u16string line;
  AppendResultLine(line, floor);
  return line;
}

}  // namespace floordraw
