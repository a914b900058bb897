/*
 * Carries text between the core's UTF-16 strings, the wide strings of the Windows API, UTF-8 and
 * window captions. It relies on wchar_t having 16 bits on Windows, so units are copied one for one
 * and surrogate pairs stay whole.
 */
#include "win_text.h"

namespace floordraw::windows_app {

std::wstring ToWide(std::u16string_view text) {
  return std::wstring(text.begin(), text.end());
}

std::u16string ToU16(std::wstring_view text) {
  return std::u16string(text.begin(), text.end());
}

std::u16string FromUtf8(std::string_view text) {
  // MultiByteToWideChar treats a size of 0 as an error.
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  // This first call only counts the units needed.
  const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
  std::u16string out(static_cast<std::size_t>(length), u'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), size, reinterpret_cast<wchar_t*>(out.data()),
                      length);
  return out;
}

std::u16string WindowText(HWND window) {
  const auto length = static_cast<std::size_t>(GetWindowTextLengthW(window));
  std::u16string text(length, u'\0');
  if (length > 0) {
    // The extra unit is for the null, which lands on the string's own terminator. The length asked
    // beforehand may be too large, so the count copied decides.
    const int copied = GetWindowTextW(window, reinterpret_cast<wchar_t*>(text.data()),
                                      static_cast<int>(length + 1));
    text.resize(static_cast<std::size_t>(copied));
  }
  return text;
}

}  // namespace floordraw::windows_app
