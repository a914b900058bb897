/*
 * Both overloads run the one template, so bytes and UTF-16 units follow the same rule.
 */
#include "core/text/line_ends.h"

namespace floordraw {

namespace {

template <class Char>
std::basic_string<Char> CrLf(std::basic_string_view<Char> text) {
  std::basic_string<Char> out;
  out.reserve(text.size() + text.size() / 16);
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A CR without an LF passes unchanged; "\n\n" becomes "\r\n\r\n".
    if (text[i] == Char('\n') && (i == 0 || text[i - 1] != Char('\r'))) out += Char('\r');
    out += text[i];
  }
  return out;
}

}  // namespace

std::string WithCrLf(std::string_view text) {
  return CrLf(text);
}

std::u16string WithCrLf(std::u16string_view text) {
  return CrLf(text);
}

}  // namespace floordraw
