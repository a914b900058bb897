/*
 * Builds the messages that carry values, by setting numbers, names and sizes between the fixed
 * parts declared in the header. Nearly all are a single Joined call, whose argument order is the
 * word order of the sentence. Strings go in exactly as passed and numbers in decimal. Sizes are
 * turned into text by SizeText first, and the list of paths is built in a loop because its length
 * varies.
 */
#include "core/text/texts.h"

#include <iterator>

#include "core/text/digits.h"

namespace floordraw::texts {

std::u16string ProgressText(std::uint64_t drawn, std::uint64_t wanted) {
  return Joined(kProgressOpen, drawn, kProgressMiddle, wanted, kProgressClose);
}

std::u16string SaveFailedText(std::u16string_view file, std::u16string_view reason) {
  return Joined(kSaveFailedOpen, file, kFileFailedMiddle, reason);
}

std::u16string OpenFailedText(std::u16string_view file, std::u16string_view reason) {
  return Joined(kOpenFailedOpen, file, kFileFailedMiddle, reason);
}

// Works in whole tenths of a unit, without floating point: 1536 bytes give 1 * 10 + (512 * 10 +
// 512) / 1024 = 15, shown as "1.5 KB".
std::u16string SizeText(std::uint64_t bytes) {
  std::u16string text;
  if (bytes < 1024) {
    AppendInt(text, bytes);
    text += kBytesUnit;
    return text;
  }
  std::uint64_t unit = 1024;
  std::size_t which = 0;
  // Whole units and remainder are scaled apart, because bytes * 10 could overflow for a very large
  // size. Adding half a unit rounds to the nearest tenth. The lambda reads unit by reference, so
  // it follows each change the loop makes.
  auto tenths = [&] { return bytes / unit * 10 + (bytes % unit * 10 + unit / 2) / unit; };
  // 1023.96 KB rounds to 1024.0 KB, which is 1.0 MB.
  while (which + 1 < std::size(kSizeUnits) && tenths() >= 10240) {
    // The loop stops at the last unit, so larger sizes stay in GB: 5 * 2^40 bytes read "5120.0
    // GB".
    unit *= 1024;
    ++which;
  }
  const std::uint64_t shown = tenths();
  AppendInt(text, shown / 10);
  text += u'.';
  AppendInt(text, shown % 10);
  text += kSizeUnits[which];
  return text;
}

// The string from SizeText is a temporary; it lives until Joined has returned its own copy.
std::u16string VerifyingFileText(std::u16string_view name, std::uint64_t bytes) {
  return Joined(kVerifyingFileOpen, name, kVerifyingFileMiddle, SizeText(bytes), kVerifyingClose);
}

std::u16string VerifyingPasteText(std::uint64_t bytes) {
  return Joined(kVerifyingPasteOpen, SizeText(bytes), kVerifyingClose);
}

std::u16string EligibleCountRefusal(std::uint64_t eligible) {
  return Joined(kEligibleCountOpen, eligible, kEligibleClose);
}

// Shares its closing part with EligibleCountRefusal, so a change to that part alters both
// refusals.
std::u16string EligibleReplacementsRefusal(std::uint64_t eligible) {
  return Joined(kEligibleReplacementsOpen, eligible, kEligibleClose);
}

std::u16string SourceCharacterRefusal(std::u16string_view character) {
  return Joined(kSourceCharacterOpen, character, kSourceCharacterClose);
}

std::u16string ValueCharacterRefusal(std::u16string_view character) {
  return Joined(kValueCharacterOpen, character, kValueCharacterClose);
}

std::u16string RoundRandomnessRefusal(std::uint64_t round) {
  return Joined(kRoundRandomnessOpen, round, kRoundRandomnessClose);
}

std::u16string ListLengthText(std::uint64_t floors) {
  return Joined(kListLengthOpen, floors, kListLengthClose);
}

std::u16string NotDrawnText(std::uint64_t listed, std::uint64_t count) {
  return Joined(kNotDrawnOpen, listed, kNotDrawnMiddle, count, kNotDrawnClose);
}

std::u16string ReportRoundText(std::uint64_t round, std::u16string_view beijingTime,
                               std::u16string_view utcTime) {
  return Joined(kReportRoundOpen, round, kReportRoundBeijing, beijingTime, kReportRoundUtc, utcTime,
                kReportRoundClose);
}

// The middle part ends in a line break and so does each path, so the web address starts its own
// line even when lookedIn is empty.
std::u16string VerifyPageMissingText(const std::vector<std::u16string>& lookedIn) {
  std::u16string text(kVerifyPageMissingOpen);
  text += kVerifyPageFile;
  text += kVerifyPageMissingMiddle;
  for (const std::u16string& path : lookedIn) text += path + u'\n';
  text += kVerifyPageOnWeb;
  return text;
}

std::u16string LineText(std::uint64_t line) {
  return Joined(kLineOpen, line, kLineClose);
}

std::u16string FloorOutsideText(std::u16string_view floor, std::u16string_view first,
                                std::u16string_view last) {
  return Joined(floor, kFloorOutsideOpen, first, kFloorOutsideDash, last, kFloorOutsideClose);
}

std::u16string FloorWinnerText(std::u16string_view floor, std::uint64_t position) {
  return Joined(floor, kFloorPositionOpen, position, kFloorWinnerClose);
}

std::u16string FloorReplacementText(std::u16string_view floor, std::uint64_t position) {
  return Joined(floor, kFloorPositionOpen, position, kFloorReplacementClose);
}

}  // namespace floordraw::texts
