// The failures a user can cause. Each carries the exact text the error box
// shows, in UTF-16, and the kind name the start-up failure box names.
#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace floordraw {

class Exception : public std::exception {
 public:
  explicit Exception(std::u16string message);

  const std::u16string& Message() const noexcept { return message_; }
  virtual std::string_view ClassName() const noexcept = 0;
  // UTF-8, for logs and debuggers; the window shows Message().
  const char* what() const noexcept override { return utf8_.c_str(); }

 private:
  std::u16string message_;
  std::string utf8_;
};

// A field's text is not a 32-bit integer.
class EConvertError final : public Exception {
 public:
  using Exception::Exception;
  std::string_view ClassName() const noexcept override { return "EConvertError"; }
};

// A negative count, or a block of winners larger than the platform can address.
class ERangeError final : public Exception {
 public:
  ERangeError();
  std::string_view ClassName() const noexcept override { return "ERangeError"; }
};

// The winners and what the draw needs beside them cannot be had.
class EOutOfMemory final : public Exception {
 public:
  EOutOfMemory();
  std::string_view ClassName() const noexcept override { return "EOutOfMemory"; }
};

// The error box's text: a full stop is appended when the message is not empty
// and its last UTF-16 code unit lies above ".".
std::u16string ErrorBoxText(std::u16string_view message);

// A failure as the boxes name it: its kind and its message.
struct FailureDescription {
  std::u16string kind;
  std::u16string message;
};
FailureDescription DescribeFailure(std::exception_ptr failure);

// The error box's text for a failure that escaped a handler.
std::u16string ErrorBoxText(std::exception_ptr failure);

}  // namespace floordraw
