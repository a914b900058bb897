// The one JSON string writer: the command line's json format and the
// differential oracle's answers must escape alike.
#pragma once

#include <string>
#include <string_view>

namespace floordraw {

// A JSON string literal of UTF-8 text: quotes, backslashes and control bytes
// escaped, everything else as it is.
std::string JsonString(std::string_view text);

}  // namespace floordraw
