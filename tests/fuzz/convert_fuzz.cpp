#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "core/text/convert.h"
#include "core/text/errors.h"
#include "reference_convert.h"

// A first byte of 0xFF marks the rest as UTF-16LE code units (an odd last byte
// dropped); any other input is taken one byte per code unit, so plain ASCII
// seeds and dictionary words reach the parser without padding bytes.
static std::u16string Decode(const std::uint8_t* data, std::size_t size) {
  std::u16string text;
  if (size > 0 && data[0] == 0xFF) {
    for (std::size_t i = 1; i + 1 < size; i += 2)
      text += static_cast<char16_t>(data[i] | data[i + 1] << 8);
  } else {
    text.assign(data, data + size);
  }
  return text;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::u16string text = Decode(data, size);
  const std::optional<std::int32_t> expected = floordraw::testing::ReferenceStrToInt(text);
  try {
    if (floordraw::StrToInt(text) != expected) __builtin_trap();
  } catch (const floordraw::EConvertError& e) {
    if (expected || e.Message() != u"''" + text + u"'' is not a valid integer value")
      __builtin_trap();
  }
  return 0;
}
