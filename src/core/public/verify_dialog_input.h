// What the verification dialog's record box stands for: the text typed into
// it, or a record taken as data (a file opened, or a paste too large to lay
// out or holding what a text box would change), which the box shows as a
// read-only preview. What is verified is the record, never its preview.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace floordraw {

class RecordInput {
 public:
  // A paste of more UTF-16 code units than this is taken as data.
  static constexpr std::size_t kLargestTypedPaste = 64 * 1024;

  // Whether a paste is taken as data: above kLargestTypedPaste, a line longer
  // than a preview shows whole, or a character a text box turns into a line
  // break of its own (CR, U+2029, and Qt's frame marks U+FDD0 and U+FDD1).
  static bool TakesAsData(std::u16string_view paste);

  // The box's text as typed, lines ending in "\n"; ignored while data is
  // held, as the box shows its preview then.
  void SetTyped(std::u16string text);
  // A file's bytes and its name, in place of anything held; false, and
  // nothing changes, when the bytes are not UTF-8 text.
  bool Open(std::string bytes, std::u16string name);
  // A paste taken as data in place of anything held: true. Otherwise false,
  // any data held is dropped for an empty box, and the box takes the paste
  // as typed.
  bool Paste(std::u16string_view text);
  // An empty box for typing.
  void Clear();

  bool HoldsData() const { return holdsData_; }
  // What the box shows: the typed text, or the data's preview.
  const std::u16string& BoxText() const { return holdsData_ ? preview_ : typed_; }
  // Names the data verified; empty for typed text.
  const std::u16string& Status() const { return status_; }
  // The record to verify, UTF-8.
  std::string Record() const;

 private:
  void Hold(std::string bytes, std::u16string status);

  std::u16string typed_;
  std::string data_;
  std::u16string preview_;
  std::u16string status_;
  bool holdsData_ = false;
};

}  // namespace floordraw
