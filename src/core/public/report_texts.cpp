/*
 * Puts a verification's outcome into words, as a report for the window and as plain strings for
 * the command line. VerificationReport either gives the Reason a record cannot be read, or appends
 * one block for each difference and then the drand round. Both forms take their lists from
 * ShownList, started from one FirstDifference, so the claimed and the recomputed side of a long
 * list are cut at the same place and can be compared by eye.
 */
#include "core/public/report_texts.h"

#include <algorithm>
#include <utility>

#include "core/public/drand_round.h"
#include "core/text/texts.h"
#include "core/text/utf.h"

namespace floordraw {

namespace {

// Characters of a record's text shown in a message.
constexpr std::size_t kShownChars = 40;

std::string Printed(std::span<const std::int32_t> floors, std::size_t firstDifference) {
  if (floors.empty()) return "(none)";
  std::string shown = ShownList(floors, firstDifference);
  if (floors.size() > kShownListItems) {
    shown += " (" + std::to_string(floors.size()) + " floors)";
  }
  return shown;
}

// The record's keys as the audience reads them.
std::u16string_view FieldName(RecordKey key) {
  // The key's numeric value is the index, so the names must stand in the order of RecordKey; a key
  // added there needs its name here at the same position.
  static constexpr std::u16string_view kNames[] = {
      texts::kPublicFirstName,   texts::kPublicLastName,         texts::kPublicCountName,
      texts::kRecordExcludeName, texts::kRecordSourceName,       texts::kRecordValueName,
      texts::kRecordWinnersName, texts::kRecordReplacementsName, texts::kRecordFingerprintName,
  };
  return kNames[static_cast<std::size_t>(key)];
}

std::u16string Shown(std::span<const std::int32_t> floors, std::size_t firstDifference) {
  if (floors.empty()) return std::u16string(texts::kNoFloors);
  std::u16string shown = FromUtf8(ShownList(floors, firstDifference));
  // The length is told only when the list was cut, since a list shown in full can be counted.
  if (floors.size() > kShownListItems) shown += texts::ListLengthText(floors.size());
  return shown;
}

void AppendDifference(std::u16string& report, const RecordDifference& d) {
  report += u"\n";
  report += FieldName(d.key);
  report += texts::kFieldDiffers;
  report += u"\n";
  report += texts::kClaimed;
  // A fingerprint is text, not floors, so both sides are given whole and the list handling below
  // is skipped.
  if (d.key == RecordKey::Fingerprint) {
    report += FromUtf8(d.claimedText);
    report += u"\n";
    report += texts::kRecomputed;
    report += FromUtf8(d.recomputedText);
    return;
  }
  // One index serves both sides, so the two excerpts begin at the same item even when the lists
  // differ in length.
  const std::size_t first = FirstDifference(d);
  report += Shown(d.claimed, first);
  report += u"\n";
  report += texts::kRecomputed;
  if (d.recomputed) {
    report += Shown(*d.recomputed, first);
  } else {
    // Without a recomputed list there is nothing to set beside the claim, so the two numbers that
    // disagree are told instead: the winners listed and the count.
    report += texts::NotDrawnText(d.claimed.size(), static_cast<std::uint64_t>(d.count));
  }
}

std::u16string Reason(const RecordUnreadable& u) {
  const std::u16string name(FieldName(u.key));
  // Names the line both as it is written in the record and as the audience reads it, for the
  // messages about a line that is absent or out of place.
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
      // For the three list keys the item is one entry of the list, so the message opens
      // differently than for a single number. Exclude also closes with its own words; the other
      // two lists close as a number does.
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
      // The canonical list can be as long as the exclusions make it, so it is cut. ShownItem cuts
      // between characters, so FromUtf8 still gets whole ones.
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
  // Each case returns, so this is reached only by a value the switch does not name, which gives an
  // empty reason. Without a default, a compiler that checks enum switches can point out a problem
  // left unhandled.
  return {};
}

}  // namespace

// The three-iterator std::mismatch trusts b to be as long as the range of a, hence the cut to n.
// {3, 8, 20} and {3, 7, 20} give 1.
std::size_t FirstDifference(std::span<const std::int32_t> a, std::span<const std::int32_t> b) {
  const std::size_t n = std::min(a.size(), b.size());
  return static_cast<std::size_t>(
      std::mismatch(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(n), b.begin()).first -
      a.begin());
}

std::string ShownList(std::span<const std::int32_t> floors, std::size_t firstDifference) {
  if (floors.size() <= kShownListItems) return FloorListText(floors);
  constexpr std::size_t kItems = 10;
  // A difference at 2 starts the excerpt at 0 with no leading mark. In a list of 25 that differs
  // at 24, from is 21, so n falls to 4 and no trailing mark follows.
  const std::size_t from = std::min(floors.size(), firstDifference > 3 ? firstDifference - 3 : 0);
  const std::size_t n = std::min(kItems, floors.size() - from);
  std::string shown = from > 0 ? "…, " : "";
  shown += FloorListText(floors.subspan(from, n));
  if (from + n < floors.size()) shown += ", …";
  return shown;
}

std::size_t FirstDifference(const RecordDifference& d) {
  // The optional must be tested before it is read; winners not drawn have no second list, so their
  // claim is shown from its start.
  return d.recomputed ? FirstDifference(d.claimed, *d.recomputed) : 0;
}

std::string PrintedClaim(const RecordDifference& d) {
  if (d.key == RecordKey::Fingerprint) return d.claimedText;
  return Printed(d.claimed, FirstDifference(d));
}

std::string PrintedRecomputation(const RecordDifference& d) {
  if (d.key == RecordKey::Fingerprint) return d.recomputedText;
  if (!d.recomputed) {
    return "(not drawn: the record lists " + std::to_string(d.claimed.size()) +
           " winners, count is " + std::to_string(d.count) + ")";
  }
  return Printed(*d.recomputed, FirstDifference(d));
}

std::string ShownItem(std::string_view text) {
  std::size_t chars = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A character starts at each byte that does not continue one.
    if ((text[i] & 0xC0) != 0x80 && chars++ == kShownChars) {
      // Bytes of the form 10xxxxxx are skipped in the count, so i stands on the first byte of the
      // character that no longer fits, and the text before it is complete.
      return std::string(text.substr(0, i)) + "…";
    }
  }
  return std::string(text);
}

std::u16string VerificationReport(const RecordOutcome& outcome) {
  if (outcome.unreadable) {
    std::u16string report(texts::kRecordUnreadable);
    // Not each problem belongs to one line; without a line number the reason follows the heading
    // directly.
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
  // Added whether or not the record verified, but not to an unreadable one, which has returned
  // above. Both clock texts come from the one computed time, so they name the same moment.
  if (outcome.round) {
    const std::int64_t time = QuicknetRoundTime(*outcome.round);
    report += u"\n";
    report += texts::ReportRoundText(*outcome.round, BeijingTimeText(time), UtcTimeText(time));
  }
  return report;
}

}  // namespace floordraw
