/*
 * Checks the rules for the application's texts, file locations and window placement, mostly as
 * tables of input and expected result. The functions under test get what they need from the
 * platform as arguments: the lower-casing function, the install layout, the file test and the work
 * area. No real window or disk is therefore involved, and Unix and Windows cases run side by side.
 * The failure texts rest on the same full stop rule that is tested by itself before them.
 */
#include "core/session/app_rules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/text/errors.h"
#include "core/text/utf.h"

namespace floordraw {
namespace {

// The platform's mapping is what lower-cases; here a marker shows what it was given.
std::u16string Marked(std::u16string_view text) {
  // The angle brackets show exactly which part was handed over, even an empty one: "X.exe" gives
  // "X<>".
  return u"<" + std::u16string(text) + u">";
}

// "C:\Tools\MyDraw.Setup.EXE" loses its folder, then everything from the first dot, leaving
// "MyDraw"; "M" is kept and "yDraw" goes to the mapping. Slash and backslash both end a folder,
// and dots in folder names do not count. A name that starts with a dot leaves nothing, so the
// title is empty and the mapping leaves no brackets.
TEST(ApplicationTitle, FileNameCutAtFirstDotAndAllButTheFirstCharacterLowerCased) {
  const struct {
    std::u16string_view path, title;
  } cases[] = {
      {u"C:\\Tools\\MyDraw.Setup.EXE", u"M<yDraw>"},
      {u"D:\\Tools.old\\Tool.exe", u"T<ool>"},
      {u"DRAW", u"D<RAW>"},
      {u"/usr/bin/floordraw", u"f<loordraw>"},
      {u"/opt/My.Apps/FloorDraw", u"F<loorDraw>"},
      {u"C:/mixed\\Sep/ÉCOLE.exe", u"É<COLE>"},
      {u"C:\\抽奖ABC.exe", u"抽<奖ABC>"},
      // A character beyond the first plane is one character, not two.
      {u"C:\\\U0001D400BC.exe", u"\U0001D400<BC>"},
      {u"X.exe", u"X<>"},
      {u"C:\\dir\\.hidden", u""},
      {u"", u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.path));
    EXPECT_EQ(ApplicationTitle(c.path, Marked), c.title);
  }
}

// The last code unit is compared by value with the full stop, U+002E. Letters, digits and "?"
// (U+003F) lie above it and get one appended, as do the Chinese full stop and exclamation mark.
// "!", ")", a space and a line feed lie below it and get none. An empty message stays empty.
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

// Stores the exception under its static type E, so pass the concrete type; through a base type the
// derived part would be lost.
template <class E>
std::exception_ptr Thrown(E e) {
  return std::make_exception_ptr(std::move(e));
}

// What the error box and the start-up failure box say of each kind of failure.
TEST(FailureTexts, KindAndMessageOfEachFailure) {
  const struct {
    const char* name;
    std::exception_ptr failure;
    // The box text is the message alone. The start-up text also names the exception's class and
    // the module, and has the same message after a line feed. A thrown value that is no exception
    // object, such as 42, is called "Exception" and has an empty message, which gets no full stop.
    std::u16string_view box, startup;
  } cases[] = {
      {"ours", Thrown(EConvertError(u"''x'' is not a valid integer value")),
       u"''x'' is not a valid integer value.",
       u"Exception EConvertError in module Draw.exe.\n''x'' is not a valid integer value."},
      {"no memory from the allocator", Thrown(std::bad_alloc()), u"Out of memory.",
       u"Exception EOutOfMemory in module Draw.exe.\nOut of memory."},
      {"the library's, its UTF-8 message decoded", Thrown(std::runtime_error("über")), u"über.",
       u"Exception std::runtime_error in module Draw.exe.\nüber."},
      {"anything else", std::make_exception_ptr(42), u"",
       u"Exception Exception in module Draw.exe.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ErrorBoxText(c.failure), c.box);
    // The module is the last part of the path with its extension kept, so the dot in "Tools.old"
    // plays no part.
    EXPECT_EQ(StartupFailureText(c.failure, u"C:\\Tools.old\\Draw.exe"), c.startup);
  }
}

TEST(Utf8, DecodesWellFormedTextAndReplacesTheRest) {
  // Malformed input yields one U+FFFD for each offending byte, not one for each sequence: the
  // three bytes of an encoded surrogate give three. The literal with \xFF is split before "b"
  // because a hex escape would otherwise take that letter as another digit.
  const struct {
    std::string_view utf8;
    std::u16string_view text;
  } cases[] = {
      {"plain", u"plain"},
      {"\xE5\xB9\xB8\xE8\xBF\x90", u"幸运"},
      {"\xF0\x9D\x90\x80", u"\U0001D400"},
      {"a\xFF"
       "b",
       u"a\uFFFDb"},                                      // no sequence starts so
      {"\xC0\xAF", u"\uFFFD\uFFFD"},                      // overlong
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},            // a surrogate
      {"\xE5\xB9", u"\uFFFD\uFFFD"},                      // cut short
      {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // past U+10FFFF
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(FromUtf8(c.utf8), c.text);
    // U+FFFD in the expected text doubles as the mark of a malformed row. A row with a properly
    // encoded U+FFFD would break this, as such input is valid UTF-8.
    EXPECT_EQ(IsUtf8(c.utf8), c.text.find(u'\uFFFD') == std::u16string_view::npos);
    if (c.text.find(u'\uFFFD') == std::u16string_view::npos) {
      // Going back is checked for well-formed rows only, because replaced bytes cannot be
      // recovered.
      EXPECT_EQ(ToUtf8(c.text), c.utf8);
    }
  }
}

// On Unix, trailing slashes are dropped and the last folder is exchanged for share/floordraw, so
// "/opt/fd/bin//" leads to "/opt/fd/share/floordraw". The root has no folder to exchange and gives
// one candidate. Windows gives only the page beside the program, joined with a backslash even
// after a path written with slashes.
TEST(VerifyPageCandidates, BesideTheProgramFirstThenTheUnixDataFolder) {
  using L = InstallLayout;
  const struct {
    std::u16string_view folder;
    L layout;
    std::vector<std::u16string> candidates;
  } cases[] = {
      {u"/usr/bin",
       L::Unix,
       {u"/usr/bin/floordraw-verify.html", u"/usr/share/floordraw/floordraw-verify.html"}},
      {u"/opt/fd/bin//",
       L::Unix,
       {u"/opt/fd/bin/floordraw-verify.html", u"/opt/fd/share/floordraw/floordraw-verify.html"}},
      {u"/home/a b/build/src/linux",
       L::Unix,
       {u"/home/a b/build/src/linux/floordraw-verify.html",
        u"/home/a b/build/src/share/floordraw/floordraw-verify.html"}},
      {u"/bin",
       L::Unix,
       {u"/bin/floordraw-verify.html", u"/share/floordraw/floordraw-verify.html"}},
      {u"/", L::Unix, {u"/floordraw-verify.html"}},
      // A backslash is part of a Unix name.
      {u"/x\\y",
       L::Unix,
       {u"/x\\y/floordraw-verify.html", u"/share/floordraw/floordraw-verify.html"}},
      {u"C:\\Program Files\\抽奖", L::Windows, {u"C:\\Program Files\\抽奖\\floordraw-verify.html"}},
      {u"C:\\", L::Windows, {u"C:\\floordraw-verify.html"}},
      {u"Z:/tmp/fd/", L::Windows, {u"Z:/tmp/fd\\floordraw-verify.html"}},
      {u"\\\\server\\share\\bin", L::Windows, {u"\\\\server\\share\\bin\\floordraw-verify.html"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.folder));
    EXPECT_EQ(VerifyPageCandidates(c.folder, c.layout), c.candidates);
  }
}

TEST(FindVerifyPage, TheFirstCandidateThatIsAFileElseABoxNamingEach) {
  const std::u16string beside = u"/usr/bin/floordraw-verify.html";
  const std::u16string data = u"/usr/share/floordraw/floordraw-verify.html";
  const struct {
    std::vector<std::u16string> files;
    std::optional<std::u16string> page;
  } cases[] = {
      {{beside, data}, beside},
      {{data}, data},
      {{}, std::nullopt},
  };
  for (const auto& c : cases) {
    // Records each path put to the file test, so that both the order and the stopping point can be
    // checked.
    std::vector<std::u16string> asked;
    const VerifyPageLookup found =
        FindVerifyPage(u"/usr/bin", InstallLayout::Unix, [&](const std::u16string& path) {
          asked.push_back(path);
          return std::find(c.files.begin(), c.files.end(), path) != c.files.end();
        });
    EXPECT_EQ(found.page, c.page);
    // Looked for in order, and no further once found.
    EXPECT_EQ(asked.back(), c.page.value_or(data));
    if (c.page) continue;
    EXPECT_EQ(asked, (std::vector<std::u16string>{beside, data}));
    // Only the beginning is fixed: the heading, then each path tried on a line of its own. Text
    // may follow it.
    EXPECT_TRUE(found.missingText.starts_with(
        u"找不到核对网页 floordraw-verify.html：这些地方都没有\n" + beside + u"\n" + data + u"\n"))
        << ToUtf8(found.missingText);
    EXPECT_EQ(found.MissingBox().caption, u"错误");
    EXPECT_EQ(found.MissingBox().kind, MessageKind::Error);
  }
}

// 1366×768 less a 40-pixel taskbar, and a second monitor to its left.
TEST(PlaceInWorkArea, CutToTheWorkAreaAndCentredOnIt) {
  const ScreenRect laptop{0, 0, 1366, 728};
  // The origin is negative here, so the offset has to be added to the work area's own corner and
  // not counted from zero.
  const ScreenRect left{-1920, 200, 1920, 1040};
  const struct {
    ScreenRect workArea;
    int width, height;
    ScreenRect placed;
  } cases[] = {
      {laptop, 800, 600, {283, 64, 800, 600}},  {laptop, 1366, 728, {0, 0, 1366, 728}},
      {laptop, 900, 869, {233, 0, 900, 728}},    // too high: cut, caption on screen
      {laptop, 2000, 900, {0, 0, 1366, 728}},    // too large both ways
      {left, 801, 601, {-1361, 419, 801, 601}},  // odd sizes round towards the top left
  };
  // The size is first limited to the work area, then half of what is left over is added to the
  // corner. For 800 by 600 on the laptop that is (1366-800)/2 = 283 and (728-600)/2 = 64. On the
  // left monitor, 801 leaves 1119, whose half is cut to 559, and -1920+559 = -1361.
  for (const auto& c : cases) {
    EXPECT_EQ(PlaceInWorkArea(c.workArea, c.width, c.height), c.placed)
        << c.width << "x" << c.height;
  }
}

}  // namespace
}  // namespace floordraw
