/*
 * Checks how the record to verify is chosen between text typed in a box and data held apart from
 * it. Opened files and pastes the box would handle badly are held as data: Record returns their
 * full bytes, while BoxText gives only a preview and Status says what is being verified. A small
 * paste is not stored by Paste, which returns false and leaves the box to take the text and report
 * it through SetTyped. The last test covers the sizes that appear in the status.
 */
#include "core/public/verify_dialog_input.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/public/public_session.h"
#include "core/text/texts.h"
#include "core/text/utf.h"
#include "public_draw_examples.h"

namespace floordraw {
namespace {

std::u16string Repeated(std::u16string_view part, std::size_t times) {
  std::u16string text;
  for (std::size_t i = 0; i < times; ++i) text += part;
  return text;
}

// Paste must give the same answer as TakesAsData. After a false answer Record is still empty,
// since nothing has come through SetTyped yet; after a true one it is the paste in UTF-8, with CR
// LF and other marks unchanged.
TEST(RecordInput, PastesTheBoxWouldLayOutSlowlyOrChangeAreTakenAsData) {
  // The repeated text "1, 2, 3\n" is 8 characters, so kMost / 8 copies reach the limit exactly
  // only while it is a multiple of 8. With another limit, the "one more" case could fall short of
  // it.
  const std::size_t kMost = RecordInput::kLargestTypedPaste;
  const struct {
    const char* name;
    std::u16string paste;
    bool asData;
  } cases[] = {
      {"a record", FromUtf8(testing::kExclusionsRecord), false},
      {"empty", u"", false},
      // The box's raw text keeps these as they are.
      {"no-break space, line separator", u"source: a\u00A0b\u2028c\n", false},
      // The box would make each a line break of its own, as typed Enter is.
      {"paragraph separator", u"a\u2029b", true},
      {"CR LF", u"a\r\nb\r\n", true},
      {"lone CR", u"a\rb", true},
      {"frame mark", u"a\uFDD1b", true},
      {"a line as long as a preview shows", Repeated(u"7", kPreviewLineChars) + u"\n", false},
      {"a line longer", u"a\n" + Repeated(u"7", kPreviewLineChars + 1), true},
      {"as many characters as typed", Repeated(u"1, 2, 3\n", kMost / 8), false},
      {"one more", Repeated(u"1, 2, 3\n", kMost / 8) + u"4", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RecordInput::TakesAsData(c.paste), c.asData) << c.name;
    // A fresh input for each case, so data held from one paste cannot show up in the next.
    RecordInput input;
    EXPECT_EQ(input.Paste(c.paste), c.asData) << c.name;
    EXPECT_EQ(input.HoldsData(), c.asData) << c.name;
    EXPECT_EQ(input.Record(), c.asData ? ToUtf8(c.paste) : "") << c.name;
  }
}

TEST(RecordInput, DataStaysWhatIsVerifiedUntilClearedOrPastedOver) {
  // 1 260 009 bytes on one line: 1.2 MB, shown cut short.
  std::string file = "winners: ";
  for (int i = 0; i < 140'000; ++i) file += "1234567, ";
  const std::u16string filePreview = PreviewText(file);
  // Makes sure the preview really is cut short; otherwise the cases below could not tell the
  // preview from the file.
  ASSERT_LT(filePreview.size(), kPreviewLineChars + 100);
  // 90,000 characters on one line, which the status shows as 87.9 KB (90,000 / 1024).
  const std::u16string largePaste = Repeated(u"7654321, ", 10'000);
  const std::u16string fileStatus = u"正在验证文件“记录.txt”（1.2 MB）";
  using Step = std::function<void(RecordInput&)>;
  // The no-break space has to reach the record as its two UTF-8 bytes, C2 A0, and not as a plain
  // space.
  const Step type = [](RecordInput& in) { in.SetTyped(u"fi\u00A0rst: 1\nlast: 2"); };
  const Step open = [&](RecordInput& in) { EXPECT_TRUE(in.Open(file, u"记录.txt")); };
  // The expected values describe the input after the last step. A file that is not UTF-8 is
  // refused and leaves the typed text alone; its first byte, B1, cannot begin a UTF-8 character.
  // In the last record the literal is split before "b", because b is a hex digit and would be read
  // as part of the \xA9 escape.
  const struct {
    const char* name;
    std::vector<Step> steps;
    std::string record;
    bool held;
    std::u16string box;
    std::u16string status;
  } cases[] = {
      {"typed", {type}, "fi\xC2\xA0rst: 1\nlast: 2", false, u"fi\u00A0rst: 1\nlast: 2", u""},
      {"opened", {type, open}, file, true, filePreview, fileStatus},
      // The box shows the preview, read-only: whatever it reports is no record.
      {"typed over the preview",
       {open, [](RecordInput& in) { in.SetTyped(u"x"); },
        [](RecordInput& in) { in.SetTyped(u""); }},
       file,
       true,
       filePreview,
       fileStatus},
      {"not text",
       {type, [](RecordInput& in) { EXPECT_FALSE(in.Open("\xB1\xC8\xCC\xD8", u"gbk.txt")); }},
       "fi\xC2\xA0rst: 1\nlast: 2",
       false,
       u"fi\u00A0rst: 1\nlast: 2",
       u""},
      {"opened, then cleared", {open, [](RecordInput& in) { in.Clear(); }}, "", false, u"", u""},
      // The box takes a small paste as typed, into the emptied box.
      {"opened, then a small paste",
       {open, [](RecordInput& in) { EXPECT_FALSE(in.Paste(u"first: 1\n")); }},
       "",
       false,
       u"",
       u""},
      {"opened, then a small paste typed in",
       {open, [](RecordInput& in) { in.Paste(u"first: 1\n"); },
        [](RecordInput& in) { in.SetTyped(u"first: 1\n"); }},
       "first: 1\n",
       false,
       u"first: 1\n",
       u""},
      {"typed, then a large paste",
       {type, [&](RecordInput& in) { EXPECT_TRUE(in.Paste(largePaste)); }},
       ToUtf8(largePaste),
       true,
       PreviewText(ToUtf8(largePaste)),
       u"正在验证粘贴的记录（87.9 KB）"},
      {"opened, then a paste the box would change",
       {open, [](RecordInput& in) { EXPECT_TRUE(in.Paste(u"a\u2029b")); }},
       "a\xE2\x80\xA9"
       "b",
       true,
       u"a\u2029b",
       u"正在验证粘贴的记录（5 字节）"},
  };
  for (const auto& c : cases) {
    RecordInput input;
    for (const Step& step : c.steps) step(input);
    EXPECT_EQ(input.Record(), c.record) << c.name;
    EXPECT_EQ(input.HoldsData(), c.held) << c.name;
    EXPECT_EQ(input.BoxText(), c.box) << c.name;
    EXPECT_EQ(input.Status(), c.status) << c.name;
  }
}

// The unit is settled after rounding: 1048575 bytes would round to 1024.0 KB and so is shown as
// 1.0 MB. Plain bytes have no decimal, and GB is the largest unit, however big the number gets.
TEST(RecordInput, SizesAreShownToATenthOfTheLargestUnitReached) {
  // 5 << 30 does not fit a 32-bit int, so it is shifted as a 64-bit value; 20 << 20 fits as it is.
  const struct {
    std::uint64_t bytes;
    std::u16string_view shown;
  } cases[] = {
      {0, u"0 字节"},
      {1023, u"1023 字节"},
      {1024, u"1.0 KB"},
      {1536, u"1.5 KB"},
      {1048575, u"1.0 MB"},  // 1023.999 KB
      {1258291, u"1.2 MB"},
      {20 << 20, u"20.0 MB"},
      {std::uint64_t{5} << 30, u"5.0 GB"},
      {UINT64_MAX, u"17179869184.0 GB"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(texts::SizeText(c.bytes), c.shown) << c.bytes;
  }
}

}  // namespace
}  // namespace floordraw
