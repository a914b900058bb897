// Text files and the clipboard: what the windows save, open and copy, each
// done one way for every window.
#pragma once

#include <windows.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "system_calls.h"

namespace floordraw::windows_app {

// Writes through a temporary file in the same folder that then replaces the
// file, so a failure leaves the old file or none, never half of one. The
// system's reason on failure.
std::optional<std::u16string> WriteFileAtomically(const std::wstring& path, std::string_view bytes);

// Asks where to save, offering `fileName`, and writes `bytes` there; a
// failure ends in an error box owned by `owner`. True once written.
bool SaveTextFile(const SystemCalls& calls, HWND owner, std::u16string_view fileName,
                  std::string_view bytes);

// The whole file, or the system's reason it could not be read.
std::variant<std::string, std::u16string> ReadWholeFile(const std::wstring& path);

// Puts `units` UTF-16 units of text, written by `fill` straight into the
// clipboard's block, on the clipboard; throws when it cannot.
void CopyToClipboard(HWND owner, std::size_t units, const std::function<void(wchar_t*)>& fill);
void CopyToClipboard(HWND owner, std::u16string_view text);

// Hands the clipboard's text to `use` where it lies, the clipboard held open
// meanwhile, so megabytes are not copied first. False, and `use` is not
// called, when the clipboard holds no text or cannot be opened.
bool ReadClipboardText(HWND owner, const std::function<void(std::u16string_view)>& use);

}  // namespace floordraw::windows_app
