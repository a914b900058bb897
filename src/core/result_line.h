/*
 * Declares the result line's formatting, as a new string or appended.
 */
#pragma once

#include <cstdint>
#include <string>

namespace floordraw {

// "幸运楼层：%d".
std::u16string FormatResultLine(std::int32_t floor);
void AppendResultLine(std::u16string& out, std::int32_t floor);

}  // namespace floordraw
