// UTF-16 between the core (char16_t) and Win32 (wchar_t, 16 bits on Windows).
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "core/text/line_ends.h"

namespace floordraw::windows_app {

static_assert(sizeof(wchar_t) == sizeof(char16_t));

// The system only reads the code units, so a core string is handed over in
// place instead of copied; a result list can run to hundreds of megabytes.
inline const wchar_t* Wide(const std::u16string& text) {
  return reinterpret_cast<const wchar_t*>(text.c_str());
}

std::wstring ToWide(std::u16string_view text);
std::u16string ToU16(std::wstring_view text);
std::u16string FromUtf8(std::string_view text);

// The text as an EDIT control shows a line break: CR LF.
using floordraw::WithCrLf;

// The whole text of a window, however long.
std::u16string WindowText(HWND window);

}  // namespace floordraw::windows_app
