#pragma once

#include <string_view>

namespace floordraw {

enum class MessageKind { Information, Warning, Error };

// A modal box with one OK button, owned by whichever window shows it.
struct Message {
  std::u16string_view text;
  std::u16string_view caption;
  MessageKind kind;

  friend bool operator==(const Message&, const Message&) = default;
};

}  // namespace floordraw
