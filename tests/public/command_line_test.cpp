/*
 * Runs the program's command line in process and compares exit code, standard output and standard
 * error with expected text. RunWith feeds it arguments and input as strings. The tests of records
 * share the one draw in kDraw: DrawAs asks for it in another format, and Record yields its text,
 * which is then compared, altered or piped back into verify. Success is 0, a record that differs
 * 1, and a refused request 2.
 */
#include "core/command_line.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "public_support.h"

namespace floordraw {
namespace {

struct Outcome {
  int code;
  std::string out;
  std::string err;
};

// The arguments are views, so the text behind them must outlive the call. The streams are made
// afresh, so nothing carries over from one run to the next.
Outcome RunWith(std::vector<std::string_view> args, const std::string& input = {},
                StorageLimits limits = {}) {
  std::istringstream in(input);
  std::ostringstream out, err;
  const int code =
      RunCommandLine(args, in, out, err, {.sha256 = testing::kSha256, .limits = limits});
  return {code, out.str(), err.str()};
}

// Spelled otherwise than the record prints it: the fullwidth comma and the hyphen in "0，5-6" come
// out as "0, 5..6", and the source loses its outer blanks.
const std::vector<std::string_view> kDraw = {
    "draw",   "--first",  "-3",        "--last",  "8",   "--count",        "2", "--exclude",
    "0，5-6", "--source", " 第 1 轮 ", "--value", "abc", "--replacements", "1"};

// Extends a copy, so kDraw stays as it is for the other tests. The result still points at the
// caller's format text.
std::vector<std::string_view> DrawAs(std::string_view format) {
  auto args = kDraw;
  args.insert(args.end(), {"--format", format});
  return args;
}

// The record of kDraw, as the program's own draw gives it.
std::string Record() {
  return RunWith(kDraw).out;
}

// The options here are spelled differently from those in kDraw ("--first=-3", a fullwidth 6, a
// tilde range in another order), yet both commands must print one and the same announcement.
TEST(CommandLine, AnnounceAndDrawPrintTheCanonicalTexts) {
  const Outcome announced = RunWith({"announce", "--first=-3", "--last", "8", "--count", "2",
                                     "--exclude", "６, 5~6, 0", "--source", "第 1 轮"});
  EXPECT_EQ(announced.code, 0);
  EXPECT_EQ(announced.err, "");
  const std::string announcement =
      "floordraw-draw-v1\nfirst: -3\nlast: 8\ncount: 2\nexclude: 0, 5..6\nsource: 第 1 轮\n";
  // Must stop the test on failure: the substr below throws if the output is shorter than the
  // announcement.
  ASSERT_TRUE(announced.out.starts_with(announcement + "fingerprint: "));

  const Outcome drawn = RunWith(kDraw);
  EXPECT_EQ(drawn.code, 0);
  // The same announcement and fingerprint, then the value and the floors.
  const std::string fingerprintLine = announced.out.substr(announcement.size());
  EXPECT_TRUE(drawn.out.starts_with(announcement + "value: abc\nwinners: "));
  EXPECT_TRUE(drawn.out.ends_with(fingerprintLine));
}

// Every format carries the same floors, the record's winners and replacements.
TEST(CommandLine, FormatsAgreeWithTheRecord) {
  const std::string record = Record();
  // Gives what follows "key: " up to the line's end. In "winners: 4, 10" the value starts at 7 + 2
  // = 9 and, with the newline at 14, is 14 - 7 - 2 = 5 characters long.
  const auto line = [&](std::string_view key) {
    const auto at = record.find(std::string(key) + ": ");
    return record.substr(at + key.size() + 2, record.find('\n', at) - at - key.size() - 2);
  };
  const std::string winners = line("winners");
  const std::string replacement = line("replacements");
  // Splitting at the first comma fits a count of 2; with more winners, second would hold the whole
  // rest of the list.
  const std::string first = winners.substr(0, winners.find(','));
  const std::string second = winners.substr(winners.find(", ") + 2);

  EXPECT_EQ(RunWith(DrawAs("lines")).out, first + "\n" + second + "\n");
  EXPECT_EQ(RunWith(DrawAs("csv")).out, "role,position,floor\nwinner,1," + first + "\nwinner,2," +
                                            second + "\nreplacement,1," + replacement + "\n");
  const std::string json = RunWith(DrawAs("json")).out;
  // Fragments are looked for instead of the whole text, so the order of the members is left open.
  // Floors are bare numbers, exclusions a string.
  for (const std::string& piece : std::vector<std::string>{
           "\"winners\": [" + winners + "]", "\"replacements\": [" + replacement + "]",
           "\"exclude\": \"0, 5..6\"", "\"source\": \"第 1 轮\"", "\"value\": \"abc\"",
           "\"fingerprint\": \"" + line("fingerprint") + "\"", "\"first\": -3"}) {
    EXPECT_NE(json.find(piece), std::string::npos) << piece << " in " << json;
  }
  EXPECT_EQ(RunWith(DrawAs("record")).out, record);
}

TEST(CommandLine, VerifyReadsStandardInputAndNamesWhatDiffers) {
  const std::string record = Record();
  // A byte order mark before the record is accepted, and both no file name and "-" mean standard
  // input.
  const Outcome verified = RunWith({"verify"}, "\xEF\xBB\xBF" + record);
  EXPECT_EQ(verified.code, 0);
  EXPECT_EQ(verified.out, "verified\n");
  EXPECT_EQ(RunWith({"verify", "-"}, record).code, 0);

  std::string tampered = record;
  // Another value moves the winners but not the fingerprint, which announce prints without knowing
  // any value. So the winners are the first difference reported, on standard output.
  tampered.replace(tampered.find("value: abc"), 10, "value: abd");
  const Outcome differs = RunWith({"verify"}, tampered);
  EXPECT_EQ(differs.code, 1);
  EXPECT_TRUE(differs.out.starts_with("different winners\n  claimed:    ")) << differs.out;
  EXPECT_EQ(differs.err, "");
}

TEST(CommandLine, BadUsageAndUnreadableInputEndWithTwo) {
  // Only the start of standard error is compared. The repeated --first comes without --last,
  // --count or --source, so the repetition must be reported ahead of the missing options.
  const struct {
    const char* name;
    std::vector<std::string_view> args;
    std::string input;
    std::string_view err;  // how standard error starts
  } cases[] = {
      {"no command", {}, "", "floordraw: a command is needed\nTry 'floordraw --help'."},
      {"unknown command", {"shuffle"}, "", "floordraw: unknown command: shuffle"},
      {"unknown option",
       {"announce", "--colour", "red"},
       "",
       "floordraw: unknown option: --colour"},
      {"missing option",
       {"announce", "--first", "1", "--last", "9", "--count", "2"},
       "",
       "floordraw: --source is required"},
      {"option twice",
       {"announce", "--first", "1", "--first", "2"},
       "",
       "floordraw: --first given twice"},
      {"option without value", {"announce", "--first"}, "", "floordraw: --first needs a value"},
      {"not a number",
       {"announce", "--first", "0x10", "--last", "9", "--count", "2", "--source", "s"},
       "",
       "floordraw: --first takes a whole number"},
      {"refused parameters",
       {"announce", "--first", "9", "--last", "1", "--count", "2", "--source", "s"},
       "",
       "floordraw: 起始楼层不能大于终止楼层！\n"},
      {"unknown format", DrawAs("xml"), "", "floordraw: --format is record, lines, csv or json"},
      {"no such file", {"verify", "/nonexistent/record.txt"}, "", "floordraw: cannot open"},
      {"not UTF-8",
       {"verify"},
       "floordraw-draw-v1\n\xB5\xDA\n",
       "floordraw: the record is not UTF-8"},
      {"not a record", {"verify"}, "hello\n", "floordraw: cannot read the record"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome run = RunWith(c.args, c.input);
    EXPECT_EQ(run.code, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(run.err.starts_with(c.err)) << run.err;
  }
}

TEST(CommandLine, HelpVersionAndStorage) {
  const Outcome help = RunWith({"--help"});
  EXPECT_EQ(help.code, 0);
  EXPECT_NE(help.out.find("floordraw verify [FILE|-]"), std::string::npos);
  EXPECT_NE(help.out.find("floordraw public "), std::string::npos);
  EXPECT_EQ(RunWith({"--version"}).out, "floordraw 1.0.0.11\n");
  // A draw the machine cannot hold is refused before it starts.
  const Outcome tooMany = RunWith({"draw", "--first", "-2147483648", "--last", "2147483647",
                                   "--count", "2000000000", "--source", "s", "--value", "v"},
                                  "", {.availableBytes = 1 << 20});
  // Two billion winners cannot fit the 1,048,576 bytes given as available, so the refusal comes
  // from the limit passed in and not from the memory of the machine running the test.
  EXPECT_EQ(tooMany.code, 2);
  EXPECT_EQ(tooMany.err, "floordraw: Out of memory.\n");
}

}  // namespace
}  // namespace floordraw
