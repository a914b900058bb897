#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <variant>
#include <vector>

#include "core/public/public_input.h"
#include "core/text/utf.h"

// First and last floor as two little-endian 32-bit numbers, then the text as
// UTF-8 (malformed bytes read as U+FFFD).
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace floordraw;
  if (size < 8) return -1;
  std::int32_t first = 0, last = 0;
  std::memcpy(&first, data, 4);
  std::memcpy(&last, data + 4, 4);
  const std::u16string text =
      FromUtf8(std::string_view(reinterpret_cast<const char*>(data) + 8, size - 8));

  const auto parsed = ParseExclusions(text, first, last);
  if (const auto* refusal = std::get_if<Refusal>(&parsed)) {
    if (refusal->field != PublicField::Exclude || refusal->message.empty()) __builtin_trap();
    return 0;
  }
  const auto& runs = std::get<std::vector<FloorRun>>(parsed);
  for (std::size_t i = 0; i < runs.size(); ++i) {
    if (runs[i].low > runs[i].high || runs[i].low < first || runs[i].high > last) __builtin_trap();
    // Ascending and maximal: a gap of at least one floor before each run.
    if (i > 0 && std::int64_t{runs[i - 1].high} + 1 >= runs[i].low) __builtin_trap();
  }
  const auto again = ParseExclusions(FromUtf8(ExclusionText(runs)), first, last);
  const auto* same = std::get_if<std::vector<FloorRun>>(&again);
  if (!same || *same != runs) __builtin_trap();
  return 0;
}
