/*
 * Small text rules for messages and the title: ending a message with a full stop, and deriving a
 * title from a path, which lower-cases through ToLower.
 */
#include "app_rules.h"

namespace floordraw {

std::u16string ErrorBoxText(std::u16string_view message) {
  std::u16string text(message);
  // "Failed" gains a stop; "Failed." and "Failed!" stay, as '!' sorts below '.'.
  if (!text.empty() && text.back() > u'.') text += u'.';
  return text;
}

char16_t ToLower(char16_t c) {
  const auto in = [c](char16_t first, char16_t last) { return c >= first && c <= last; };
  // 00D7 is the multiplication sign amid the Latin capitals; shifting it would give the division
  // sign.
  if (in(u'A', u'Z') || (in(0x00C0, 0x00DE) && c != 0x00D7) || in(0x0391, 0x03AB) ||
      in(0x0410, 0x042F) || in(0xFF21, 0xFF3A)) {
    return static_cast<char16_t>(c + 0x20);
  }
  if (in(0x0400, 0x040F)) return static_cast<char16_t>(c + 0x50);
  if (c == 0x0386) return 0x03AC;
  if (in(0x0388, 0x038A)) return static_cast<char16_t>(c + 0x25);
  if (c == 0x038C) return 0x03CC;
  if (in(0x038E, 0x038F)) return static_cast<char16_t>(c + 0x3F);
  // Latin Extended-A pairs capitals on even code points, except in 0139-0148
  // and 0179-017E where they sit on odd ones.
  if (in(0x0100, 0x0137) || in(0x014A, 0x0177)) {
    return (c & 1) == 0 ? static_cast<char16_t>(c + 1) : c;
  }
  if (in(0x0139, 0x0148) || in(0x0179, 0x017E)) {
    return (c & 1) == 1 ? static_cast<char16_t>(c + 1) : c;
  }
  if (c == 0x0178) return 0x00FF;
  return c;
}

std::u16string ApplicationTitle(std::u16string_view executablePath) {
  const auto slash = executablePath.find_last_of(u"\\/");
  std::u16string_view name =
      slash == std::u16string_view::npos ? executablePath : executablePath.substr(slash + 1);
  // Without a dot, find gives npos and the whole name stays. "C:\Apps\DRAW.EXE" ends as "Draw".
  name = name.substr(0, name.find(u'.'));
  std::u16string title(name);
  for (std::size_t i = 1; i < title.size(); ++i) title[i] = ToLower(title[i]);
  return title;
}

}  // namespace floordraw
