#include "core/text/line_ends.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "core/text/utf.h"

namespace floordraw {
namespace {

// A text pasted from Windows already has CR LF: those must not gain a
// second CR, and a lone CR is not a line end to touch.
TEST(LineEnds, EachLfGainsOneCr) {
  const struct {
    std::string_view text, crlf;
  } cases[] = {
      {"", ""},
      {"a", "a"},
      {"\n", "\r\n"},
      {"a\nb\n", "a\r\nb\r\n"},
      {"\n\n", "\r\n\r\n"},
      {"a\r\nb", "a\r\nb"},
      {"\r\n\n", "\r\n\r\n"},
      {"a\rb", "a\rb"},
      {"\r", "\r"},
      {"\r\r\n", "\r\r\n"},
      {"中\n文", "中\r\n文"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WithCrLf(c.text), c.crlf) << c.text;
    EXPECT_EQ(WithCrLf(FromUtf8(c.text)), FromUtf8(c.crlf)) << c.text;
  }
}

}  // namespace
}  // namespace floordraw
