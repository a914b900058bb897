#include "core/text/texts.h"

#include <iterator>

#include "core/text/digits.h"

namespace floordraw::texts {

std::u16string ProgressText(std::uint64_t drawn, std::uint64_t wanted) {
  std::u16string text = u"已抽出 ";
  AppendInt(text, drawn);
  text += u" / ";
  AppendInt(text, wanted);
  text += u" 个幸运楼层";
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
  std::u16string text = u"抽奖数量多于可抽的楼层数（";
  AppendInt(text, eligible);
  text += u" 个），不能抽奖！";
  return text;
}

std::u16string EligibleReplacementsRefusal(std::uint64_t eligible) {
  std::u16string text = u"抽奖数量与候补数量之和多于可抽的楼层数（";
  AppendInt(text, eligible);
  text += u" 个），不能抽奖！";
  return text;
}

std::u16string ListLengthText(std::uint64_t floors) {
  std::u16string text = u"（共 ";
  AppendInt(text, floors);
  text += u" 个楼层）";
  return text;
}

std::u16string NotDrawnText(std::uint64_t listed, std::uint64_t count) {
  std::u16string text = u"（未抽：记录列出 ";
  AppendInt(text, listed);
  text += u" 个中奖楼层，抽奖数量是 ";
  AppendInt(text, count);
  text += u"）";
  return text;
}

std::u16string VerifyPageMissingText(const std::vector<std::u16string>& lookedIn) {
  std::u16string text = u"找不到核对网页 ";
  text += kVerifyPageFile;
  text += u"：这些地方都没有\n";
  for (const std::u16string& path : lookedIn) text += path + u'\n';
  text += u"也可以在浏览器中打开 " FLOORDRAW_VERIFY_ADDRESS u" 核对记录。";
  return text;
}

std::u16string LineText(std::uint64_t line) {
  std::u16string text = u"第 ";
  AppendInt(text, line);
  text += u" 行：";
  return text;
}

}  // namespace floordraw::texts
