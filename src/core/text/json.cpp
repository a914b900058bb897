/*
 * Quotes text as a JSON string, copying bytes from 0x20 up unchanged except quotes and
 * backslashes.
 */
#include "core/text/json.h"

#include <cstdint>

#include "core/text/digits.h"

namespace floordraw {

std::string JsonString(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      out += "\\u00";
      AppendHex(out, static_cast<std::uint8_t>(c));
    } else {
      out += c;
    }
  }
  return out + '"';
}

}  // namespace floordraw
