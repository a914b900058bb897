#include "core/text/texts.h"

#include <iterator>

#include "core/text/digits.h"

namespace floordraw::texts {

std::u16string ProgressText(std::uint64_t drawn, std::uint64_t wanted) {
  std::u16string text(kProgressOpen);
  AppendInt(text, drawn);
  text += kProgressMiddle;
  AppendInt(text, wanted);
  text += kProgressClose;
  return text;
}

namespace {

std::u16string FileFailure(std::u16string_view open, std::u16string_view file,
                           std::u16string_view reason) {
  std::u16string text(open);
  text += file;
  text += kFileFailedMiddle;
  text += reason;
  return text;
}

}  // namespace

std::u16string SaveFailedText(std::u16string_view file, std::u16string_view reason) {
  return FileFailure(kSaveFailedOpen, file, reason);
}

std::u16string OpenFailedText(std::u16string_view file, std::u16string_view reason) {
  return FileFailure(kOpenFailedOpen, file, reason);
}

std::u16string SizeText(std::uint64_t bytes) {
  std::u16string text;
  if (bytes < 1024) {
    AppendInt(text, bytes);
    text += kBytesUnit;
    return text;
  }
  std::uint64_t unit = 1024;
  std::size_t which = 0;
  auto tenths = [&] { return bytes / unit * 10 + (bytes % unit * 10 + unit / 2) / unit; };
  // 1023.96 KB rounds to 1024.0 KB, which is 1.0 MB.
  while (which + 1 < std::size(kSizeUnits) && tenths() >= 10240) {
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

std::u16string VerifyingFileText(std::u16string_view name, std::uint64_t bytes) {
  std::u16string text(kVerifyingFileOpen);
  text += name;
  text += kVerifyingFileMiddle;
  text += SizeText(bytes);
  text += kVerifyingClose;
  return text;
}

std::u16string VerifyingPasteText(std::uint64_t bytes) {
  std::u16string text(kVerifyingPasteOpen);
  text += SizeText(bytes);
  text += kVerifyingClose;
  return text;
}

std::u16string EligibleCountRefusal(std::uint64_t eligible) {
  std::u16string text(kEligibleCountOpen);
  AppendInt(text, eligible);
  text += kEligibleClose;
  return text;
}

std::u16string EligibleReplacementsRefusal(std::uint64_t eligible) {
  std::u16string text(kEligibleReplacementsOpen);
  AppendInt(text, eligible);
  text += kEligibleClose;
  return text;
}

std::u16string ListLengthText(std::uint64_t floors) {
  std::u16string text(kListLengthOpen);
  AppendInt(text, floors);
  text += kListLengthClose;
  return text;
}

std::u16string NotDrawnText(std::uint64_t listed, std::uint64_t count) {
  std::u16string text(kNotDrawnOpen);
  AppendInt(text, listed);
  text += kNotDrawnMiddle;
  AppendInt(text, count);
  text += kNotDrawnClose;
  return text;
}

std::u16string VerifyPageMissingText(const std::vector<std::u16string>& lookedIn) {
  std::u16string text(kVerifyPageMissingOpen);
  text += kVerifyPageFile;
  text += kVerifyPageMissingMiddle;
  for (const std::u16string& path : lookedIn) text += path + u'\n';
  text += kVerifyPageOnWeb;
  return text;
}

std::u16string LineText(std::uint64_t line) {
  std::u16string text(kLineOpen);
  AppendInt(text, line);
  text += kLineClose;
  return text;
}

}  // namespace floordraw::texts
