/*
 * Puts results into words: UTF-8 for a host to post, UTF-16 for the audience to read. For a post,
 * the announcement's text gets its fingerprint line and then the words around it. A report takes
 * one of two routes: an unreadable record gets its line and a single reason, while one that was
 * read gets a verdict, a passage for each differing field and the round if there is one. Nothing
 * is kept between calls.
 */
#include "core/public/public_texts.h"

#include <span>
#include <utility>

#include "core/public/drand_round.h"
#include "core/text/texts.h"
#include "core/text/utf.h"

namespace floordraw {

namespace {

// The record's keys as the audience reads them.
std::u16string_view FieldName(RecordKey key) {
  // Indexed by the key's enum value, so the entries must stay in RecordKey's order: Fingerprint,
  // with value 8, takes the ninth.
  static constexpr std::u16string_view kNames[] = {
      texts::kPublicFirstName,   texts::kPublicLastName,         texts::kPublicCountName,
      texts::kRecordExcludeName, texts::kRecordSourceName,       texts::kRecordValueName,
      texts::kRecordWinnersName, texts::kRecordReplacementsName, texts::kRecordFingerprintName,
  };
  return kNames[static_cast<std::size_t>(key)];
}

// An empty list is put in words, so the report never shows a blank after its label. The total
// length is added only when the list exceeds kShownListItems.
std::u16string Shown(std::span<const std::int32_t> floors, std::size_t firstDifference) {
  if (floors.empty()) return std::u16string(texts::kNoFloors);
  std::u16string shown = FromUtf8(ShownList(floors, firstDifference));
  if (floors.size() > kShownListItems) shown += texts::ListLengthText(floors.size());
  return shown;
}

void AppendDifference(std::u16string& report, const RecordDifference& d) {
  report += u"\n";
  report += FieldName(d.key);
  report += texts::kFieldDiffers;
  report += u"\n";
  report += texts::kClaimed;
  // The fingerprint is compared as text, while the other differences carry lists of floors, so it
  // is finished here.
  if (d.key == RecordKey::Fingerprint) {
    report += FromUtf8(d.claimedText);
    report += u"\n";
    report += texts::kRecomputed;
    report += FromUtf8(d.recomputedText);
    return;
  }
  // Both lists are shown around the same position, so the claimed and recomputed excerpts can be
  // compared item by item.
  const std::size_t first = FirstDifference(d);
  report += Shown(d.claimed, first);
  report += u"\n";
  report += texts::kRecomputed;
  // With no recomputed list, the text gives the number of floors claimed and the count instead.
  if (d.recomputed) {
    report += Shown(*d.recomputed, first);
  } else {
    report += texts::NotDrawnText(d.claimed.size(), static_cast<std::uint64_t>(d.count));
  }
}

std::u16string Reason(const RecordUnreadable& u) {
  const std::u16string name(FieldName(u.key));
  // Joins the key as it stands in the record with the name the audience knows, for the reasons
  // that point at a line to look for.
  const std::u16string key = texts::Joined(FromUtf8(KeyName(u.key)), texts::kKeyNameMiddle, name);
  switch (u.problem) {
    case RecordProblem::TooLarge:
      return std::u16string(texts::kRecordTooLarge);
    case RecordProblem::NotUtf8:
      return std::u16string(texts::kRecordNotText);
    case RecordProblem::NoHeader:
      return std::u16string(texts::kRecordNoHeader);
    case RecordProblem::TwoHeaders:
      return std::u16string(texts::kRecordTwoHeaders);
    case RecordProblem::EndsEarly:
      return texts::Joined(texts::kEndsEarlyOpen, key, texts::kEndsEarlyClose);
    case RecordProblem::ExpectedKey:
      return texts::Joined(texts::kExpectedKeyOpen, key, texts::kExpectedKeyClose);
    case RecordProblem::BadNumber: {
      // Opening and closing are chosen separately: a bad item in the winners line gets the list
      // opening but the plain number closing, and only the exclude line has a closing of its own.
      const bool list = u.key == RecordKey::Exclude || u.key == RecordKey::WinnerList ||
                        u.key == RecordKey::ReplacementList;
      return texts::Joined(
          name, list ? texts::kListItemOpen : texts::kNumberOpen, FromUtf8(u.item),
          u.key == RecordKey::Exclude ? texts::kExcludeItemClose : texts::kNumberClose);
    }
    case RecordProblem::EmptyItem:
      return texts::Joined(name, texts::kEmptyItemClose);
    case RecordProblem::CountBelowOne:
      return std::u16string(texts::kPublicCountRefusal);
    case RecordProblem::ExcludeNotCanonical:
      return texts::Joined(texts::kExcludeNotCanonicalOpen, FromUtf8(ShownItem(u.canonical)),
                           texts::kExcludeNotCanonicalClose);
    case RecordProblem::EmptySource:
      return std::u16string(texts::kRecordSourceEmpty);
    case RecordProblem::SourceCharacter:
      return texts::Joined(texts::kSourceCharacterOpen, FromUtf8(u.item),
                           texts::kRecordSourceCharacterClose);
    case RecordProblem::EmptyValue:
      return std::u16string(texts::kRecordValueEmpty);
    case RecordProblem::ValueCharacter:
      return texts::Joined(texts::kValueCharacterOpen, FromUtf8(u.item),
                           texts::kRecordValueCharacterClose);
    case RecordProblem::BadFingerprint:
      return std::u16string(texts::kRecordBadFingerprint);
    case RecordProblem::FirstAboveLast:
      return std::u16string(texts::kPublicRangeRefusal);
    case RecordProblem::ExcludeOutside:
      return texts::Joined(texts::kExcludeItemOpen, FromUtf8(u.item), texts::kExcludeOutsideClose);
    case RecordProblem::CountAboveEligible:
      return texts::EligibleCountRefusal(u.eligible);
    case RecordProblem::ReplacementsAboveEligible:
      return texts::EligibleReplacementsRefusal(u.eligible);
  }
  // Each case above returns, so this is reached only by a problem that has no case, and the reason
  // is then empty. Leaving out a default lets compilers that check enum switches point out a
  // missing case.
  return {};
}

}  // namespace

// The label is the one KeyName gives for the fingerprint. The session compares this whole text to
// tell whether an announcement is new, so a change of wording here also changes that comparison.
std::string FingerprintedAnnouncement(const Announcement& announcement, Sha256Function sha256) {
  return AnnouncementText(announcement) + "fingerprint: " + Fingerprint(announcement, sha256) +
         "\n";
}

std::string AnnouncementPost(const Announcement& announcement, Sha256Function sha256) {
  return AnnouncementPost(FingerprintedAnnouncement(announcement, sha256));
}

// Adds no line break of its own: a fingerprinted announcement already ends in one, so the tail
// starts on a new line.
std::string AnnouncementPost(std::string_view fingerprinted) {
  std::string post(texts::kPostHead);
  post += fingerprinted;
  post += texts::kPostTail;
  return post;
}

std::u16string VerificationReport(const RecordOutcome& outcome) {
  // Returns early, so an unreadable record gets neither a verdict nor a round.
  if (outcome.unreadable) {
    std::u16string report(texts::kRecordUnreadable);
    // The line is optional, and without it the reason follows the opening words directly.
    if (outcome.unreadable->line) report += texts::LineText(*outcome.unreadable->line);
    return report + Reason(*outcome.unreadable);
  }
  std::u16string report;
  if (outcome.differences.empty()) {
    report = texts::kRecordVerified;
  } else {
    report = texts::kRecordNotVerified;
    for (const RecordDifference& d : outcome.differences) AppendDifference(report, d);
  }
  // Added whether or not the record verified. The one time computed is written out twice, in
  // Beijing time and in UTC.
  if (outcome.round) {
    const std::int64_t time = QuicknetRoundTime(*outcome.round);
    report += u"\n";
    report += texts::ReportRoundText(*outcome.round, BeijingTimeText(time), UtcTimeText(time));
  }
  return report;
}

Question UnsavedCloseQuestion() {
  return {texts::kUnsavedClose, texts::kQuestionCaption};
}

}  // namespace floordraw
