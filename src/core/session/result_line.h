#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace floordraw {

// "幸运楼层：%d".
std::u16string FormatResultLine(std::int32_t floor);
void AppendResultLine(std::u16string& out, std::int32_t floor);
// "候补楼层：%d": a public draw's replacement winner.
std::u16string FormatReplacementLine(std::int32_t floor);

// The lines as a file holds them: UTF-8, `lineEnd` after each.
std::string ResultLinesText(std::span<const std::int32_t> floors, std::string_view lineEnd);

}  // namespace floordraw
