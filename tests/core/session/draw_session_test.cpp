/*
 * Drives whole draw requests through a DrawSession, with a FakeWindow for the fields, list and
 * boxes and a ScriptedRandom for the numbers. The Requesting fixture joins the three, and its
 * Click() turns an Exception into text. By default the services run the work inline, so a draw is
 * over when Request() returns and its log can be compared at once. Further tests make a request
 * arrive during a draw, let the thread start fail and lower the storage limits.
 */
#include "core/session/draw_session.h"

#include <gtest/gtest.h>

#include <string>
#include <system_error>
#include <vector>

#include "core/session/result_line.h"
#include "core/text/errors.h"
#include "core/text/texts.h"
#include "core/text/utf.h"
#include "fake_window.h"
#include "scripted_random.h"

namespace floordraw {
namespace {

using testing::FakeWindow;
using testing::ScriptedRandom;
using Log = std::vector<std::string>;

// The session is given the window and the address of the random source, so both are declared
// before it: members are built in this order and destroyed in reverse.
struct Requesting {
  FakeWindow window;
  ScriptedRandom random;
  DrawSession session;

  explicit Requesting(std::vector<std::uint32_t> script = {},
                      DrawServices services = testing::InlineServices())
      : random(std::move(script)), session(window, std::move(services), &random) {}

  void Fill(std::u16string start, std::u16string end, std::u16string count) {
    window.fields = {{Field::StartFloor, start}, {Field::EndFloor, end}, {Field::DrawCount, count}};
  }

  // The failure's message, or "" when the request ended without one.
  std::string Click() {
    // Only Exception becomes text. A std::system_error passes through, so a test that expects one
    // calls the session directly.
    try {
      session.Request();
      return "";
    } catch (const Exception& e) {
      return ToUtf8(e.Message());
    }
  }
};

TEST(Request, ChecksReadsAndConvertsInOrder) {
  const Log missing1 = {"read Edit1", "box 提示"};
  const Log missing2 = {"read Edit1", "read Edit2", "box 提示"};
  const Log missing3 = {"read Edit1", "read Edit2", "read Edit3", "box 提示"};
  const Log checked = {"read Edit1", "read Edit2", "read Edit3", "clear"};
  // The fields are read again for conversion, count first and start last. A failed conversion ends
  // the reading, so the rows with an error list their own reads in the tail.
  const Log converted = {"read Edit3", "read Edit2", "read Edit1"};
  struct Case {
    std::u16string start, end, count;
    Log tail;  // after the checked prefix, when the checks pass
    Log whole;
    std::string error;
    // Each floor is drawn with the size of the range as bound: 1 to 100 and -100 to -1 both give
    // 100. The bound does not shrink from one draw to the next. Requests that fail or are refused
    // ask for no number.
    std::vector<std::uint64_t> bounds;  // what the draw asked the source for
  } cases[] = {
      {u"", u"", u"", {}, missing1, "", {}},
      {u"", u"100", u"3", {}, missing1, "", {}},
      {u"1", u"", u"3", {}, missing2, "", {}},
      {u"1", u"100", u"", {}, missing3, "", {}},
      {u"1", u"100", u"3", {"job 3", "lines 3"}, {}, "", {100, 100, 100}},
      {u"-100", u"-1", u"3", {"job 3", "lines 3"}, {}, "", {100, 100, 100}},
      // Values are passed on untested, for the draw to judge.
      {u"-5", u"-9", u"0", {"box 错误"}, {}, "", {}},
      // Spaces count as text; the conversion then names them.
      {u"1", u"100", u"   ", {"read Edit3"}, {}, "''   '' is not a valid integer value", {}},
      // The count is converted first, so it is the one named.
      {u"x", u"100", u"3a", {"read Edit3"}, {}, "''3a'' is not a valid integer value", {}},
      {u"1",
       u"1e3",
       u"3",
       {"read Edit3", "read Edit2"},
       {},
       "''1e3'' is not a valid integer value",
       {}},
      {u"2147483648",
       u"100",
       u"3",
       converted,
       {},
       "''2147483648'' is not a valid integer value",
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.start + u"|" + c.end + u"|" + c.count));
    // The three scripted values differ, and the three recorded bounds show that a draw of three
    // floors took just three numbers.
    Requesting request({0, 1, 2});
    request.Fill(c.start, c.end, c.count);
    EXPECT_EQ(request.Click(), c.error);
    Log expected = c.whole;
    if (expected.empty()) {
      expected = checked;
      // A row without an error must have read all three fields again, even when the draw itself is
      // then refused with a box, as for -5 to -9.
      if (c.error.empty()) expected.insert(expected.end(), converted.begin(), converted.end());
      expected.insert(expected.end(), c.tail.begin(), c.tail.end());
    }
    EXPECT_EQ(request.window.log, expected);
    EXPECT_EQ(request.random.bounds(), c.bounds);
  }
}

TEST(Request, NoticeIsTheInformationBox) {
  // The fields are left unfilled, so the request stops at its first check.
  Requesting request;
  request.Click();
  ASSERT_EQ(request.window.messages.size(), 1u);
  EXPECT_EQ(request.window.messages[0],
            (Message{u"必须要输入全部内容才能抽奖！", u"提示", MessageKind::Information}));
}

// The whole request against a result list that already shows an earlier draw.
TEST(Request, ResultListAfterEachOutcome) {
  const std::vector<std::u16string> earlier = {u"幸运楼层：9", u"幸运楼层：4"};
  struct Case {
    const char* name;
    std::u16string start, end, count;
    std::vector<std::u16string> lines;
    std::vector<std::u16string_view> boxes;
    // A refused range or count shows a box and ends normally; a failed conversion or a negative
    // count ends in an Exception without a box.
    bool fails;
  } cases[] = {
      {"a field empty", u"1", u"", u"2", earlier, {texts::kMissingInput}, false},
      {"conversion fails", u"1", u"10", u"two", {}, {}, true},
      {"range refused", u"10", u"1", u"2", {}, {texts::kRangeRefusal}, false},
      {"count refused", u"1", u"10", u"10", {}, {texts::kCountRefusal}, false},
      {"negative count", u"1", u"10", u"-1", {}, {}, true},
      {"drawn", u"1", u"10", u"2", {u"幸运楼层：4", u"幸运楼层：8"}, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // With start floor 1, the offsets 3 and 7 become the floors 4 and 8.
    Requesting request({3, 7});
    request.window.lines = earlier;
    request.Fill(c.start, c.end, c.count);
    EXPECT_EQ(!request.Click().empty(), c.fails);
    EXPECT_EQ(request.window.lines, c.lines);
    std::vector<std::u16string_view> boxes;
    for (const Message& m : request.window.messages) boxes.push_back(m.text);
    EXPECT_EQ(boxes, c.boxes);
  }
}

// A click that reaches the handler while a draw runs (an assistive
// technology's press, a programmatic click) starts nothing and takes nothing
// from the running draw.
TEST(Request, ArrivingDuringADrawIsIgnored) {
  Requesting request({3, 7, 5});
  request.Fill(u"1", u"10", u"2");
  bool drawingSeen = false;
  // Runs inside the first draw. The count is changed to 3 beforehand, so a second request that got
  // through would show in the log as extra reads or another job, and the unused 5 could turn up as
  // floor 6. Both ways in, Request() and Draw(), have to be ignored.
  request.window.duringJob = [&](JobControl&) {
    drawingSeen = request.session.Drawing();
    request.Fill(u"1", u"10", u"3");
    request.session.Request();
    request.session.Draw(1, 10, 3);
  };
  EXPECT_EQ(request.Click(), "");
  EXPECT_TRUE(drawingSeen);
  EXPECT_EQ(request.window.log,
            (Log{"read Edit1", "read Edit2", "read Edit3", "clear", "read Edit3", "read Edit2",
                 "read Edit1", "job 2", "lines 2"}));
  EXPECT_EQ(request.window.lines, (std::vector<std::u16string>{u"幸运楼层：4", u"幸运楼层：8"}));
  // The running state has to end with the draw, or later requests would be ignored as well.
  EXPECT_FALSE(request.session.Drawing());
}

// A worker that cannot be started fails the request, and the session is
// ready for the next one.
TEST(Request, NoWorkerThreadFailsTheRequestAndLeavesNothingBehind) {
  int starts = 0;
  DrawServices services = testing::InlineServices();
  // The first call throws before the body runs, and later calls run it on the calling thread. The
  // counter is captured by reference and has to outlive the session that uses the service.
  services.startThread = [&starts](std::function<void()> body) {
    if (starts++ == 0)
      throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    body();
  };
  Requesting request({3, 7}, services);
  request.Fill(u"1", u"10", u"2");
  EXPECT_THROW(request.session.Request(), std::system_error);
  EXPECT_FALSE(request.session.Drawing());
  EXPECT_TRUE(request.window.lines.empty());
  // The failed request took no random number, so the script still begins at 3 and the floors are 4
  // and 8.
  EXPECT_EQ(request.Click(), "");
  EXPECT_EQ(request.window.lines, (std::vector<std::u16string>{u"幸运楼层：4", u"幸运楼层：8"}));
}

// The list's largest line count and the platform's largest block reach the
// storage step.
TEST(Request, StorageLimitsComeFromTheListAndThePlatform) {
  struct Case {
    const char* name;
    std::u16string count;
    std::uint64_t maxLines;
    // At four bytes a floor, 536870912 floors need 2147483648 bytes, one more than the 0x7FFFFFFF
    // allowed here. That row sets the line limit to its maximum so that only the block size can
    // fail.
    std::uint64_t largestBlock;
    std::string error;
  } cases[] = {
      {"as many lines as the list shows", u"5", 5, PTRDIFF_MAX, ""},
      {"one more", u"6", 5, PTRDIFF_MAX, "Out of memory"},
      {"a block a 32-bit program cannot express", u"536870912", UINT64_MAX, 0x7FFFFFFF,
       "Range check error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DrawServices services = testing::InlineServices();
    services.largestBlockBytes = c.largestBlock;
    Requesting request({0, 1, 2, 3, 4}, services);
    request.session.SetResultCapacity({40, c.maxLines});
    // The range covers every 32-bit value, about 4.29 billion floors, so neither count is refused
    // for its range before storage is considered.
    request.Fill(u"-2147483648", u"2147483647", c.count);
    EXPECT_EQ(request.Click(), c.error);
    // The one row that succeeds draws five floors; after either failure the list is empty.
    EXPECT_EQ(request.window.lines.size(), c.error.empty() ? 5u : 0u);
  }
}

}  // namespace
}  // namespace floordraw
