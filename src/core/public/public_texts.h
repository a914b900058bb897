// What a public draw's window says in words: the text a host posts with the
// announcement, and a verification's outcome for the audience.
#pragma once

#include <string>
#include <string_view>

#include "core/public/public_draw.h"
#include "core/public/public_record.h"

namespace floordraw {

// A yes/no question, no the default.
struct Question {
  std::u16string_view text;
  std::u16string_view caption;
};

// Asked before a record never saved is lost.
Question UnsavedCloseQuestion();

// The announcement as published: its text and its fingerprint. UTF-8.
std::string FingerprintedAnnouncement(const Announcement& announcement, Sha256Function sha256);

// Ready to post before the thread closes: what will happen, the
// announcement and its fingerprint, and how to check the result. UTF-8.
std::string AnnouncementPost(const Announcement& announcement, Sha256Function sha256);
// The same around an announcement already fingerprinted.
std::string AnnouncementPost(std::string_view fingerprinted);

// Verified; each field that differs with the record's value and the
// recomputed one, long lists shortened; or why the record cannot be read and
// on which line. After a record that was read, the drand quicknet round its
// source names and when that round came. Plain Chinese, a few short lines
// whatever the record.
std::u16string VerificationReport(const RecordOutcome& outcome);

}  // namespace floordraw
