#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/text/utf.h"

namespace {

bool IsHigh(char16_t c) {
  return c >= 0xD800 && c <= 0xDBFF;
}
bool IsLow(char16_t c) {
  return c >= 0xDC00 && c <= 0xDFFF;
}

// The text with each unpaired surrogate as U+FFFD: what ToUtf8 promises to keep.
std::u16string Paired(std::u16string_view text) {
  std::u16string out(text);
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (IsHigh(out[i]) && i + 1 < out.size() && IsLow(out[i + 1])) {
      ++i;
    } else if (IsHigh(out[i]) || IsLow(out[i])) {
      out[i] = u'\uFFFD';
    }
  }
  return out;
}

}  // namespace

// The bytes are tried as UTF-8, then the same bytes as UTF-16LE code units
// (an odd last byte dropped).
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using floordraw::FromUtf8;
  using floordraw::IsUtf8;
  using floordraw::ToUtf8;

  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::u16string decoded = FromUtf8(bytes);
  if (Paired(decoded) != decoded) __builtin_trap();
  // ToUtf8 writes only well-formed UTF-8, so the bytes come back unchanged
  // exactly when they are well-formed.
  if (IsUtf8(bytes) != (ToUtf8(decoded) == bytes)) __builtin_trap();

  std::u16string units;
  for (std::size_t i = 0; i + 1 < size; i += 2)
    units += static_cast<char16_t>(data[i] | data[i + 1] << 8);
  const std::u16string text = Paired(units);
  const std::string encoded = ToUtf8(text);
  if (!IsUtf8(encoded) || FromUtf8(encoded) != text) __builtin_trap();
  if (ToUtf8(units) != encoded) __builtin_trap();
  return 0;
}
