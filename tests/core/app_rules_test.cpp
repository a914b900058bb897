/*
 * Pins three text rules on UTF-16: the title made from a program's path, the lower-casing of
 * single units, and the full stop added to an error message. Each test walks a table of literal
 * cases, and the trace names the entry that failed.
 */
#include "core/app_rules.h"

#include <gtest/gtest.h>

#include "core/utf.h"

namespace floordraw {
namespace {

// Both slashes end the directory part. "MyDraw.Setup.EXE" is cut to "MyDraw", then lowered after
// its first letter, which is kept as it is and not capitalised.
TEST(ApplicationTitle, FileNameCutAtFirstDotAndLowerCasedAfterFirst) {
  const struct {
    std::u16string_view path, title;
  } cases[] = {
      {u"C:\\Tools\\MyDraw.Setup.EXE", u"Mydraw"},
      {u"D:\\Tools.old\\Tool.exe", u"Tool"},
      {u"DRAW", u"Draw"},
      {u"/usr/bin/floordraw", u"floordraw"},
      {u"/opt/My.Apps/FloorDraw", u"Floordraw"},
      {u"C:/mixed\\Sep/ÉCOLE.exe", u"École"},
      {u"C:\\ПРОГРАММА.exe", u"Программа"},
      {u"C:\\抽奖ABC.exe", u"抽奖abc"},
      {u"C:\\dir\\.hidden", u""},
      {u"", u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.path));
    EXPECT_EQ(ApplicationTitle(c.path), c.title);
  }
}

// × lies among the Latin capitals but is no letter, so a fixed offset for the whole range would be
// wrong. Ÿ maps down to ÿ, outside its own block.
TEST(ApplicationTitle, LowerCasesLettersOfCommonScriptsOnly) {
  const struct {
    char16_t upper, lower;
  } cases[] = {
      {u'A', u'a'}, {u'Z', u'z'}, {u'À', u'à'},   {u'Þ', u'þ'},   {u'×', u'×'}, {u'ß', u'ß'},
      {u'Ā', u'ā'}, {u'Ł', u'ł'}, {u'Ž', u'ž'},   {u'Ÿ', u'ÿ'},   {u'Ω', u'ω'}, {u'Ά', u'ά'},
      {u'Ё', u'ё'}, {u'Ж', u'ж'}, {u'Ａ', u'ａ'}, {u'中', u'中'}, {u'1', u'1'}, {u'a', u'a'},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.upper));
    EXPECT_EQ(ToLower(c.upper), c.lower);
  }
}

// The rule compares code units with U+002E. "!" (U+0021), ")" and the space lie below it and add
// nothing; "?" (U+003F) and "。" lie above, hence "?." and "。.".
TEST(ErrorBoxText, FullStopAppendedWhenLastUnitIsAboveFullStop) {
  const struct {
    std::u16string_view message, text;
  } cases[] = {
      {u"Out of memory", u"Out of memory."},
      {u"Range check error", u"Range check error."},
      {u"''x'' is not a valid integer value", u"''x'' is not a valid integer value."},
      {u"Done.", u"Done."},
      {u"Stop!", u"Stop!"},
      {u"(see above)", u"(see above)"},
      {u"trailing ", u"trailing "},
      {u"line\n", u"line\n"},
      {u"Why?", u"Why?."},
      {u"完成。", u"完成。."},
      {u"错误！", u"错误！."},
      {u"7", u"7."},
      {u"", u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.message));
    EXPECT_EQ(ErrorBoxText(c.message), c.text);
  }
}

}  // namespace
}  // namespace floordraw
