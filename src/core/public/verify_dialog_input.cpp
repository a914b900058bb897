/*
 * Keeps the record to verify apart from what the box shows. Open and Paste hand their bytes to
 * Hold, which sets record, preview and status together; otherwise the typed text is the record,
 * turned into UTF-8 when Record is called.
 */
#include "core/public/verify_dialog_input.h"

#include <utility>

#include "core/public/public_session.h"
#include "core/text/texts.h"
#include "core/text/utf.h"

namespace floordraw {

bool RecordInput::TakesAsData(std::u16string_view paste) {
  // Tested first, so a huge paste is not scanned.
  if (paste.size() > kLargestTypedPaste) return true;
  std::size_t line = 0;
  for (const char16_t c : paste) {
    // Typed Enter gives the same U+2029: the box could not tell them apart.
    if (c == u'\r' || c == u'\u2029' || c == u'\uFDD0' || c == u'\uFDD1') return true;
    // Counts UTF-16 units since the last "\n"; a line of exactly kPreviewLineChars still passes as
    // typed.
    line = c == u'\n' ? 0 : line + 1;
    if (line > kPreviewLineChars) return true;
  }
  return false;
}

void RecordInput::SetTyped(std::u16string text) {
  if (!holdsData_) typed_ = std::move(text);
}

bool RecordInput::Open(std::string bytes, std::u16string name) {
  if (!IsUtf8(bytes)) return false;
  std::u16string status = texts::VerifyingFileText(name, bytes.size());
  Hold(std::move(bytes), std::move(status));
  return true;
}

bool RecordInput::Paste(std::u16string_view text) {
  if (!TakesAsData(text)) {
    if (holdsData_) Clear();
    return false;
  }
  std::string bytes = ToUtf8(text);
  std::u16string status = texts::VerifyingPasteText(bytes.size());
  Hold(std::move(bytes), std::move(status));
  return true;
}

void RecordInput::Clear() {
  *this = RecordInput();
}

std::string RecordInput::Record() const {
  return holdsData_ ? data_ : ToUtf8(typed_);
}

void RecordInput::Hold(std::string bytes, std::u16string status) {
  // Must come before bytes is moved from.
  preview_ = PreviewText(bytes);
  data_ = std::move(bytes);
  status_ = std::move(status);
  typed_.clear();
  holdsData_ = true;
}

}  // namespace floordraw
