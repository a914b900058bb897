/*
 * Runs Button1Click against a RequestOps table of callbacks and checks which operations it
 * performs and in what order. The first two tests take the table from a Request, whose callbacks
 * answer from a field map and log their calls, so whole sequences can be compared. The last test
 * binds the callbacks to a FakeWindow, StrToInt and DrawFloors with scripted random numbers, and
 * compares the list and boxes left at the end. Failures leave Button1Click as an Exception, which
 * the tests turn into a message or a flag.
 */
#include "core/request.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/convert.h"
#include "core/errors.h"
#include "core/texts.h"
#include "core/utf.h"
#include "fake_window.h"
#include "scripted_random.h"

namespace floordraw {
namespace {

// A request against fields and a log of every operation, in order.
struct Request {
  std::map<Field, std::u16string> fields;
  std::vector<std::string> log;

  // The callbacks capture this, so the Request has to outlive the table it hands out and must not
  // be moved while the table is in use.
  RequestOps Ops() {
    // Looked up with at(), so a Field without an entry here throws instead of logging a blank
    // name.
    static const std::map<Field, std::string> names = {
        {Field::StartFloor, "Edit1"}, {Field::EndFloor, "Edit2"}, {Field::DrawCount, "Edit3"}};
    return RequestOps{
        .readField =
            [this](Field f) {
              log.push_back("read " + names.at(f));
              // Indexing yields an empty string for a field that was never set, so a Request left
              // unfilled behaves like a window with empty boxes.
              return fields[f];
            },
        .clearResults = [this] { log.push_back("clear"); },
        .convert =
            [this](std::u16string_view text) {
              // Logged before the conversion runs, so text that fails to convert still appears, as
              // the last entry: "3a" ends the log with "convert 3a".
              log.push_back("convert " + ToUtf8(text));
              return StrToInt(text);
            },
        .showMessage = [this](const Message& m) { log.push_back("box " + ToUtf8(m.caption)); },
        .drawFloors =
            [this](std::int32_t start, std::int32_t end, std::int32_t count) {
              log.push_back("draw " + std::to_string(start) + " " + std::to_string(end) + " " +
                            std::to_string(count));
            },
    };
  }

  // An empty result means no failure. Only Exception is caught; another type would escape and fail
  // the test.
  std::string Click() {
    try {
      Button1Click(Ops());
      return "";
    } catch (const Exception& e) {
      return ToUtf8(e.Message());
    }
  }
};

TEST(Button1Click, ChecksReadsAndConvertsInOrder) {
  using Log = std::vector<std::string>;
  const Log missing1 = {"read Edit1", "box 提示"};
  const Log missing2 = {"read Edit1", "read Edit2", "box 提示"};
  const Log missing3 = {"read Edit1", "read Edit2", "read Edit3", "box 提示"};
  // The count is read twice, once for the emptiness check and once more after the clearing, when
  // its conversion begins. That second read is in this shared prefix because it happens even when
  // the count then fails to convert.
  const Log checked = {"read Edit1", "read Edit2", "read Edit3", "clear", "read Edit3"};
  struct Case {
    std::u16string start, end, count;
    Log tail;  // after the checked prefix, when the checks pass
    // When this is not empty it is the full expected log; when empty, the expectation is the
    // checked prefix followed by the tail.
    Log whole;
    std::string error;
  } cases[] = {
      {u"", u"", u"", {}, missing1, ""},
      {u"", u"100", u"3", {}, missing1, ""},
      {u"1", u"", u"3", {}, missing2, ""},
      {u"1", u"100", u"", {}, missing3, ""},
      {u"1",
       u"100",
       u"3",
       {"convert 3", "read Edit2", "convert 100", "read Edit1", "convert 1", "draw 1 100 3"},
       {},
       ""},
      // Values are passed on untested, for the draw to judge.
      {u"-5",
       u"-9",
       u"0",
       {"convert 0", "read Edit2", "convert -9", "read Edit1", "convert -5", "draw -5 -9 0"},
       {},
       ""},
      // Spaces count as text; the conversion then names them.
      {u"1", u"100", u"   ", {"convert    "}, {}, "''   '' is not a valid integer value"},
      // The count is converted first, so it is the one named.
      {u"x", u"100", u"3a", {"convert 3a"}, {}, "''3a'' is not a valid integer value"},
      {u"1",
       u"1e3",
       u"3",
       {"convert 3", "read Edit2", "convert 1e3"},
       {},
       "''1e3'' is not a valid integer value"},
      {u"2147483648",
       u"100",
       u"3",
       {"convert 3", "read Edit2", "convert 100", "read Edit1", "convert 2147483648"},
       {},
       "''2147483648'' is not a valid integer value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.start + u"|" + c.end + u"|" + c.count));
    Request request;
    request.fields = {
        {Field::StartFloor, c.start}, {Field::EndFloor, c.end}, {Field::DrawCount, c.count}};
    EXPECT_EQ(request.Click(), c.error);
    Log expected = c.whole;
    if (expected.empty()) {
      expected = checked;
      expected.insert(expected.end(), c.tail.begin(), c.tail.end());
    }
    EXPECT_EQ(request.log, expected);
  }
}

TEST(Button1Click, NoticeIsTheInformationBox) {
  Request request;
  Message shown{};
  RequestOps ops = request.Ops();
  // Only this callback is replaced; reading the fields still goes to the request, whose unset
  // first field is what brings up the notice.
  ops.showMessage = [&](const Message& m) { shown = m; };
  Button1Click(ops);
  EXPECT_EQ(shown,
            (Message{texts::kMissingInput, texts::kMissingInputCaption, MessageKind::Information}));
  // The literal pins the wording itself, since the comparison above would follow a change to the
  // constant.
  EXPECT_EQ(shown.text, u"必须要输入全部内容才能抽奖！");
}

// The whole request against a result list that already shows an earlier draw.
TEST(Button1Click, ResultListAfterEachOutcome) {
  // These lines survive only when a field is empty. The list is cleared after the emptiness checks
  // but before conversion, so a failed conversion or a refusal leaves it empty.
  const std::vector<std::u16string> earlier = {u"幸运楼层：9", u"幸运楼层：4"};
  struct Case {
    const char* name;
    std::u16string start, end, count;
    std::vector<std::u16string> lines;
    std::vector<std::u16string_view> boxes;
    // True when the request ends in an Exception. A count of 10 for floors 1 to 10 is refused with
    // a box, while a count of -1 throws and shows none.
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
    testing::FakeWindow window;
    window.lines = earlier;
    // Each number is an offset from the start floor: with start 1, 3 gives floor 4 and 7 gives
    // floor 8.
    testing::ScriptedRandom random({3, 7});
    DrawContext context{random, window};
    const std::map<Field, std::u16string> fields = {
        {Field::StartFloor, c.start}, {Field::EndFloor, c.end}, {Field::DrawCount, c.count}};
    const RequestOps ops{
        .readField = [&](Field f) { return fields.at(f); },
        .clearResults = [&] { window.lines.clear(); },
        .convert = StrToInt,
        .showMessage = [&](const Message& m) { window.ShowMessage(m); },
        .drawFloors = [&](std::int32_t s, std::int32_t e,
                          std::int32_t n) { DrawFloors(s, e, n, context); },
    };
    bool failed = false;
    try {
      Button1Click(ops);
    } catch (const Exception&) {
      failed = true;
    }
    EXPECT_EQ(failed, c.fails);
    EXPECT_EQ(window.lines, c.lines);
    std::vector<std::u16string_view> boxes;
    for (const Message& m : window.messages) boxes.push_back(m.text);
    EXPECT_EQ(boxes, c.boxes);
  }
}

}  // namespace
}  // namespace floordraw
