/*
 * Sets an announcement with its fingerprint, unchanged, between a fixed head and tail, and
 * supplies the wording of the question asked before an unsaved record is lost.
 */
#include "core/public/post_texts.h"

#include "core/text/texts.h"

namespace floordraw {

std::string AnnouncementPost(const Announcement& announcement, Sha256Function sha256) {
  return AnnouncementPost(FingerprintedAnnouncement(announcement, sha256));
}

std::string AnnouncementPost(std::string_view fingerprinted) {
  std::string post(texts::kPostHead);
  post += fingerprinted;
  post += texts::kPostTail;
  return post;
}

Question UnsavedCloseQuestion() {
  return {texts::kUnsavedClose, texts::kQuestionCaption};
}

}  // namespace floordraw
