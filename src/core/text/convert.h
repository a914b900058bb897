// Text to integer: the one reader of whole numbers, spelled as each field
// allows.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace floordraw {

// How a whole number of 32 bits may be spelled.
enum class IntSpelling {
  Plain,      // ASCII digits, leading zeros too, a leading minus: an option on the command line
  Canonical,  // as a record holds it: -?(0|[1-9][0-9]*), not -0
  Typed,      // Plain, or with full-width digits and minus: a public draw window's field
  // The main window's fields: leading U+0020 spaces, one optional sign, then
  // decimal digits or a hexadecimal number after "$", "x", "X", "0x" or "0X".
  // Decimal values fit the signed range; hexadecimal ones fit 32 bits and are
  // read as signed, a "-" negating with wrap-around.
  Field,
};

// All of `text` as a number spelled so; none when it is anything else or does
// not fit. On UTF-8 text full-width forms are never digits or a minus.
std::optional<std::int32_t> ReadInt32(std::u16string_view text, IntSpelling spelling);
std::optional<std::int32_t> ReadInt32(std::string_view text, IntSpelling spelling);

// A decimal digit's value, or -1; full-width ones too when `wide`.
int DigitValue(char32_t c, bool wide);
// "-", or full-width "－" too when `wide`.
bool IsMinus(char32_t c, bool wide);

// A whole field text as IntSpelling::Field reads it; anything else throws
// EConvertError naming the whole text.
std::int32_t StrToInt(std::u16string_view text);

}  // namespace floordraw
