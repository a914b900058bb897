#include "core/text/texts.h"

#include <iterator>

namespace floordraw::texts {

void AppendDecimal(std::u16string& out, std::uint64_t value) {
  // Two digits per division: ten million result lines are formatted at a time.
  static constexpr char kPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  char16_t digits[20];
  char16_t* p = digits + 20;
  while (value >= 100) {
    const auto pair = static_cast<std::size_t>(value % 100) * 2;
    value /= 100;
    *--p = static_cast<char16_t>(kPairs[pair + 1]);
    *--p = static_cast<char16_t>(kPairs[pair]);
  }
  if (value >= 10) {
    const auto pair = static_cast<std::size_t>(value) * 2;
    *--p = static_cast<char16_t>(kPairs[pair + 1]);
    *--p = static_cast<char16_t>(kPairs[pair]);
  } else {
    *--p = static_cast<char16_t>(u'0' + value);
  }
  out.append(p, digits + 20);
}

std::u16string ProgressText(std::uint64_t drawn, std::uint64_t wanted) {
  std::u16string text(kProgressOpen);
  AppendDecimal(text, drawn);
  text += kProgressMiddle;
  AppendDecimal(text, wanted);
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
    AppendDecimal(text, bytes);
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
  AppendDecimal(text, shown / 10);
  text += u'.';
  AppendDecimal(text, shown % 10);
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
  AppendDecimal(text, eligible);
  text += kEligibleClose;
  return text;
}

std::u16string EligibleReplacementsRefusal(std::uint64_t eligible) {
  std::u16string text(kEligibleReplacementsOpen);
  AppendDecimal(text, eligible);
  text += kEligibleClose;
  return text;
}

std::u16string ListLengthText(std::uint64_t floors) {
  std::u16string text(kListLengthOpen);
  AppendDecimal(text, floors);
  text += kListLengthClose;
  return text;
}

std::u16string NotDrawnText(std::uint64_t listed, std::uint64_t count) {
  std::u16string text(kNotDrawnOpen);
  AppendDecimal(text, listed);
  text += kNotDrawnMiddle;
  AppendDecimal(text, count);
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
  AppendDecimal(text, line);
  text += kLineClose;
  return text;
}

}  // namespace floordraw::texts
