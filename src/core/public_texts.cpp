/*
 * Builds the texts around a public draw: the announcement with its fingerprint, the post that
 * wraps it, and the report on a checked record. The post and the fingerprinted text share one
 * path, so what is posted is the same text between a fixed head and tail.
 */
#include "public_texts.h"

#include <utility>

#include "texts.h"
#include "utf.h"

namespace floordraw {

namespace {

// The record's keys as the audience reads them.
std::u16string_view FieldName(std::string_view key) {
  static constexpr std::pair<std::string_view, std::u16string_view> kNames[] = {
      {"version", u"格式版本"},     {"first", u"起始楼层"},   {"last", u"终止楼层"},
      {"count", u"抽奖数量"},       {"exclude", u"排除楼层"}, {"source", u"公开随机值的来源"},
      {"value", u"公开随机值"},     {"winners", u"中奖楼层"}, {"replacements", u"候补楼层"},
      {"fingerprint", u"公告指纹"},
  };
  for (const auto& [name, shown] : kNames) {
    if (name == key) return shown;
  }
  // The verifier reports a line it does not know under that line's own text, which matches no name
  // here.
  return texts::kUnknownLine;
}

std::u16string Shown(const std::optional<std::string>& text, std::u16string_view none) {
  if (!text) return std::u16string(none);
  // A line that is absent and a line with nothing in it are told apart: the first takes the
  // caller's words, the second reads as no floors.
  return text->empty() ? std::u16string(texts::kNoFloors) : FromUtf8(*text);
}

}  // namespace

std::string FingerprintedAnnouncement(const Announcement& announcement, Sha256Function sha256) {
  // The fingerprint line follows the text and ends in a newline, so the post's tail starts on a
  // line of its own.
  return AnnouncementText(announcement) + "fingerprint: " + Fingerprint(announcement, sha256) +
         "\n";
}

std::string AnnouncementPost(const Announcement& announcement, Sha256Function sha256) {
  return AnnouncementPost(FingerprintedAnnouncement(announcement, sha256));
}

std::string AnnouncementPost(std::string_view fingerprinted) {
  std::string post(texts::kPostHead);
  post += fingerprinted;
  post += texts::kPostTail;
  return post;
}

std::u16string VerificationReport(const RecordCheck& check) {
  // A refusal is reported alone, even when differences were also found.
  if (check.refusal) return std::u16string(texts::kRecordRefused) + check.refusal->message;
  if (check.differences.empty()) return std::u16string(texts::kRecordVerified);
  std::u16string report(texts::kRecordNotVerified);
  for (const RecordDifference& d : check.differences) {
    report += u"\n";
    report += FieldName(d.key);
    report += texts::kFieldDiffers;
    report += u"\n";
    report += texts::kClaimed;
    report += Shown(d.claimed, texts::kLineMissing);
    report += u"\n";
    report += texts::kRecomputed;
    report += Shown(d.recomputed, texts::kNotRecomputed);
  }
  return report;
}

}  // namespace floordraw
