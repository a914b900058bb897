// What a public draw's window hands the host in words: the post with the
// announcement and its fingerprint, and the question before a record never
// saved is lost.
#pragma once

#include <string>
#include <string_view>

#include "core/public/public_draw.h"

namespace floordraw {

// A yes/no question, no the default.
struct Question {
  std::u16string_view text;
  std::u16string_view caption;
};

// Asked before a record never saved is lost.
Question UnsavedCloseQuestion();

// Ready to post before the thread closes: what will happen, the
// announcement and its fingerprint, and how to check the result. UTF-8.
std::string AnnouncementPost(const Announcement& announcement, Sha256Function sha256);
// The same around an announcement already fingerprinted.
std::string AnnouncementPost(std::string_view fingerprinted);

}  // namespace floordraw
