#pragma once

#include <cstdint>
#include <string_view>

namespace floordraw {

// Converts a whole field text to a 32-bit integer: leading U+0020 spaces, one
// optional sign, then decimal digits or a hexadecimal number after "$", "x",
// "X", "0x" or "0X", running to the end of the text. Decimal values must fit
// the signed range; hexadecimal ones fit 32 bits and are read as signed, a "-"
// negating with wrap-around. Anything else throws EConvertError naming the
// whole text.
std::int32_t StrToInt(std::u16string_view text);

}  // namespace floordraw
