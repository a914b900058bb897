// Line ends as Windows' text boxes, clipboard and files have them.
#pragma once

#include <string>
#include <string_view>

namespace floordraw {

// Each LF as CR LF; an LF that already has its CR keeps the one.
std::string WithCrLf(std::string_view text);
std::u16string WithCrLf(std::u16string_view text);

}  // namespace floordraw
