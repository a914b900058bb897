/*
 * Runs the command line in process, with string streams for standard input, output and error, and
 * holds the exit code and both texts to literal expectations. Most tests go through RunWith; those
 * that need a stream that never ends or takes nothing, or a digest that throws, call
 * RunCommandLine themselves. Input records come mostly from the program's own draw and are then
 * changed in one place, so a case shows what that one change does. Across the tests 0 means done,
 * 1 means a record was read but its fields differ, and 2 means the command could not do its work.
 */
#include "cli/command_line.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <new>
#include <optional>
#include <span>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/public/public_record.h"
#include "core/public/record_link.h"
#include "core/text/line_ends.h"
#include "json_reader.h"
#include "public_draw_examples.h"
#include "public_support.h"

namespace floordraw {
namespace {

// What a caller of the program can observe. RunWith fills it by position, so the order of the
// fields matters.
struct Outcome {
  int code;
  std::string out;
  std::string err;
};

// The arguments start at the command, with no program name before it. They are views, so the texts
// behind them must live until the call returns.
Outcome RunWith(std::vector<std::string_view> args, const std::string& input = {},
                StorageLimits limits = {}) {
  std::istringstream in(input);
  std::ostringstream out, err;
  const int code =
      RunCommandLine(args, in, out, err, {.sha256 = testing::kSha256, .limits = limits});
  return {code, out.str(), err.str()};
}

// `record` with the first `from` in it made `to`; a failure when it has none.
std::string Replaced(std::string record, std::string_view from, std::string_view to) {
  // Only the first match is changed, so `from` has to be long enough to hit the intended line: a
  // bare "4" could land in another field.
  const std::size_t at = record.find(from);
  if (at == std::string::npos) {
    // ADD_FAILURE records the failure without leaving the function, so the unchanged record goes
    // back and the caller's remaining cases still run.
    ADD_FAILURE() << "no " << from << " in " << record;
    return record;
  }
  return record.replace(at, from.size(), to);
}

// A record and what `floordraw verify` must answer for it.
struct VerifyCase {
  const char* name;
  std::string record;
  int code;
  std::string out, err;
};

// Compares whole texts, not beginnings, so a stray extra line on either stream fails the case.
// EXPECT rather than ASSERT lets the later cases run after a failure.
void ExpectVerifyAnswers(std::span<const VerifyCase> cases) {
  for (const VerifyCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome run = RunWith({"verify"}, c.record);
    EXPECT_EQ(run.code, c.code);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, c.err);
  }
}

// Floors -3 to 8 are 12; without 0, 5 and 6 there remain 9, enough for two winners and one
// replacement. The full-width comma, the hyphen range and the spaces around the source are
// deliberately not canonical: the record must say "0, 5..6" and "第 1 轮".
const std::vector<std::string_view> kDraw = {
    "draw",   "--first",  "-3",        "--last",  "8",   "--count",        "2", "--exclude",
    "0，5-6", "--source", " 第 1 轮 ", "--value", "abc", "--replacements", "1"};

// Works on a copy, so kDraw stays as it is for the other tests. The list keeps a view of `format`,
// whose text must outlive it.
std::vector<std::string_view> DrawAs(std::string_view format) {
  auto args = kDraw;
  args.insert(args.end(), {"--format", format});
  return args;
}

// The record of kDraw, as the program's own draw gives it.
std::string Record() {
  return RunWith(kDraw).out;
}

// The announcement spells kDraw's parameters another way: "--first=-3" in one argument, a
// full-width 6, a tilde range, the exclusions out of order. Both commands must still print the
// same canonical lines, or an announcement could not be matched with its draw.
TEST(CommandLine, AnnounceAndDrawPrintTheCanonicalTexts) {
  const Outcome announced = RunWith({"announce", "--first=-3", "--last", "8", "--count", "2",
                                     "--exclude", "６, 5~6, 0", "--source", "第 1 轮"});
  EXPECT_EQ(announced.code, 0);
  EXPECT_EQ(announced.err, "");
  const std::string announcement =
      "floordraw-draw-v1\nfirst: -3\nlast: 8\ncount: 2\nexclude: 0, 5..6\nsource: 第 1 轮\n";
  // ASSERT, because the substr below throws when the output is shorter than the announcement.
  ASSERT_TRUE(announced.out.starts_with(announcement + "fingerprint: "));

  const Outcome drawn = RunWith(kDraw);
  EXPECT_EQ(drawn.code, 0);
  // The same announcement and fingerprint, then the value and the floors.
  const std::string fingerprintLine = announced.out.substr(announcement.size());
  // The value and winners come between the announced fields and the fingerprint line, which must
  // end the record exactly as it ended the announcement: the fingerprint covers what was
  // announced, not the outcome.
  EXPECT_TRUE(drawn.out.starts_with(announcement + "value: abc\nwinners: "));
  EXPECT_TRUE(drawn.out.ends_with(fingerprintLine));
}

// Every format carries the same floors, the record's winners and replacements.
TEST(CommandLine, FormatsAgreeWithTheRecord) {
  const std::string record = Record();
  // Takes what stands between "key: " and the line's end; the 2 is the colon and the space. For
  // "winners: 4, 7" at position 0 the line ends at 13, and 13 - 0 - 7 - 2 leaves the 4 characters
  // "4, 7".
  const auto line = [&](std::string_view key) {
    const auto at = record.find(std::string(key) + ": ");
    return record.substr(at + key.size() + 2, record.find('\n', at) - at - key.size() - 2);
  };
  const std::string winners = line("winners");
  const std::string replacement = line("replacements");
  // Relies on kDraw's count of 2: what precedes the comma is one winner, and what follows ", " is
  // the other.
  const std::string first = winners.substr(0, winners.find(','));
  const std::string second = winners.substr(winners.find(", ") + 2);

  // The lines format prints the winners alone. The csv format numbers positions from 1 within each
  // role, so the replacement is at position 1 again.
  EXPECT_EQ(RunWith(DrawAs("lines")).out, first + "\n" + second + "\n");
  EXPECT_EQ(RunWith(DrawAs("csv")).out, "role,position,floor\nwinner,1," + first + "\nwinner,2," +
                                            second + "\nreplacement,1," + replacement + "\n");
  EXPECT_EQ(RunWith(DrawAs("record")).out, record);
}

// "a, b" of a JSON array of numbers, as a record lists floors.
std::string ListOf(const testing::Json& array) {
  // std::get throws when the value is no array or an item is no integer, which ends the test as a
  // failure instead of comparing a wrong list.
  std::string out;
  for (const testing::Json& item : std::get<testing::JsonArray>(array.value)) {
    if (!out.empty()) out += ", ";
    out += std::to_string(std::get<std::int64_t>(item.value));
  }
  return out;
}

// The json format read back by a strict reader gives the record's fields,
// texts that need escaping included.
TEST(CommandLine, JsonReadsBackAsTheRecord) {
  using testing::Json;
  const struct {
    const char* name;
    std::string_view source;  // as given
    std::string_view value;
    std::string read;  // the source read back
    std::string readValue;
  } cases[] = {
      {"plain", " 第 1 轮 ", "abc", "第 1 轮", "abc"},
      {"quotes and backslashes", "say \"hi\" \\ C:\\x\\", "\"\\u0041\"", "say \"hi\" \\ C:\\x\\",
       "\"\\u0041\""},
      {"every printable ASCII character, and beyond the BMP", "第 1 轮 😀 \\u0000",
       "!\"#$%&'()*+,-./09:;<=>?@AZ[\\]^_`az{|}~", "第 1 轮 😀 \\u0000",
       "!\"#$%&'()*+,-./09:;<=>?@AZ[\\]^_`az{|}~"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string_view> args = {
        "draw",   "--first",  "-3",     "--last",  "8",     "--count",        "2", "--exclude",
        "0，5-6", "--source", c.source, "--value", c.value, "--replacements", "1"};
    const Outcome record = RunWith(args);
    ASSERT_EQ(record.code, 0) << record.err;
    // The search runs from the end because the source stands earlier in the record and is free
    // text. 13 is the length of "fingerprint: ", and 64 the hex digits of a SHA-256 digest.
    const std::string fingerprint = record.out.substr(record.out.rfind("fingerprint: ") + 13, 64);
    args.insert(args.end(), {"--format", "json"});
    const Outcome json = RunWith(args);
    ASSERT_EQ(json.code, 0) << json.err;
    const std::optional<Json> read = testing::JsonReader::Read(json.out);
    // The optional is dereferenced next, so the test has to stop here when the output is not valid
    // JSON.
    ASSERT_TRUE(read) << json.out;
    // The floors follow from the texts, so they are held to the record's.
    const Json& winners = std::get<testing::JsonObject>(read->value).at(7).second;
    const Json& replacements = std::get<testing::JsonObject>(read->value).at(8).second;
    // Winners and replacements are copied from the answer itself, so this object cannot reveal
    // wrong floors; it pins the names, types and values of the other fields. Members are picked by
    // position above, 7 and 8 counted from 0, so a new field before them shifts both.
    const Json expected{testing::JsonObject{
        {"format", Json{std::string("floordraw-draw-v1")}},
        {"first", Json{std::int64_t{-3}}},
        {"last", Json{std::int64_t{8}}},
        {"count", Json{std::int64_t{2}}},
        {"exclude", Json{std::string("0, 5..6")}},
        {"source", Json{c.read}},
        {"value", Json{c.readValue}},
        {"winners", winners},
        {"replacements", replacements},
        {"fingerprint", Json{fingerprint}},
    }};
    EXPECT_EQ(*read, expected) << json.out;
    // Closes the gap left above: the floors read from JSON, written out as a record lists them,
    // must equal the record's text from its winners to its end.
    EXPECT_EQ(record.out.substr(record.out.find("winners: ")),
              "winners: " + ListOf(winners) + "\nreplacements: " + ListOf(replacements) +
                  "\nfingerprint: " + fingerprint + "\n");
  }
}

// The announcement is made either way; a source that speaks of drand but
// names no one round adds a note on standard error.
TEST(CommandLine, AnnounceNotesADrandSourceWithoutOneRound) {
  const std::string note =
      "floordraw: note: the source mentions drand but names no single quicknet round (write "
      "\"drand quicknet round N\", N without separators); the verification page will not check "
      "a round\n";
  // Separators keep "34,989,412" from counting as a round number, and "Drand" counts as a mention
  // despite its capital. A source that never mentions drand gets no note, whatever numbers it
  // holds.
  const struct {
    std::string_view source;
    std::string err;
  } cases[] = {
      {"drand quicknet round 34,989,412", note},
      {"Drand 的下一轮", note},
      {"drand quicknet round 34989412", ""},
      {"福彩3D 第 24001 期", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    const Outcome run =
        RunWith({"announce", "--first", "1", "--last", "9", "--count", "2", "--source", c.source});
    // The note is advice only: the exit code stays 0 and the announcement on standard output stays
    // complete, so a script that captures it is not disturbed.
    EXPECT_EQ(run.code, 0);
    EXPECT_TRUE(run.out.starts_with("floordraw-draw-v1\n")) << run.out;
    EXPECT_NE(run.out.find("\nfingerprint: "), std::string::npos) << run.out;
    EXPECT_EQ(run.err, c.err);
  }
}

TEST(CommandLine, VerifyReadsStandardInputAndNamesWhatDiffers) {
  const std::string record = Record();
  // A byte order mark in front, as some editors save one, must not hide the header line. Without a
  // file argument verify reads standard input, just as it does with "-".
  const Outcome verified = RunWith({"verify"}, "\xEF\xBB\xBF" + record);
  EXPECT_EQ(verified.code, 0);
  EXPECT_EQ(verified.out, "verified\n");
  EXPECT_EQ(RunWith({"verify", "-"}, record).code, 0);

  // Another value gives other winners, but the value is not part of the fingerprint. The answer
  // therefore starts with the winners, where a fingerprint difference would have come first.
  std::string tampered = record;
  tampered.replace(tampered.find("value: abc"), 10, "value: abd");
  const Outcome differs = RunWith({"verify"}, tampered);
  EXPECT_EQ(differs.code, 1);
  EXPECT_TRUE(differs.out.starts_with("different winners\n  claimed:    ")) << differs.out;
  EXPECT_EQ(differs.err, "");
}

TEST(CommandLine, BadUsageAndUnreadableInputEndWithTwo) {
  // In "a\x01 b" the space ends the hex escape; without it the b would be read as one more hex
  // digit. The value refused for the named round has the right digits in upper case, so only the
  // case of the letters is at fault.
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
      {"a source the audience cannot see",
       {"announce", "--first", "1", "--last", "9", "--count", "2", "--source",
        "\xE2\x80\x8B 第 1 轮"},
       "",
       "floordraw: --source holds U+200B, a character the audience cannot see or reads another "
       "way\n"},
      {"a source with a control character",
       {"draw", "--first", "1", "--last", "9", "--count", "2", "--source", "a\x01 b", "--value",
        "v"},
       "",
       "floordraw: --source holds U+0001, a character the audience cannot see or reads another "
       "way\n"},
      {"a value beyond ASCII",
       {"draw", "--first", "1", "--last", "9", "--count", "2", "--source", "s", "--value",
        "12 \xF0\x9F\x98\x80"},
       "",
       "floordraw: --value holds U+1F600; a value is printable ASCII words apart by single "
       "spaces\n"},
      {"a value with an escape",
       {"draw", "--first", "1", "--last", "9", "--count", "2", "--source", "s", "--value",
        "\x1b[0m"},
       "",
       "floordraw: --value holds U+001B; a value is printable ASCII words apart by single "
       "spaces\n"},
      {"a value without the named round's randomness",
       {"draw", "--first", "1", "--last", "9", "--count", "2", "--source",
        "drand quicknet round 34989412", "--value",
        "87CF0195BCEC2CB10323190DB665ABA6FC45E554250963B9D659062A77B3536E"},
       "",
       "floordraw: the source names drand quicknet round 34989412; --value must hold its "
       "randomness as drand writes it (64 lower-case hex digits)\n"},
      {"unknown format", DrawAs("xml"), "",
       "floordraw: --format is record, lines, csv, json or link"},
      {"no such file", {"verify", "/nonexistent/record.txt"}, "", "floordraw: cannot open"},
      {"a directory", {"verify", "/"}, "", "floordraw: cannot read /: it is a directory\n"},
      {"not UTF-8",
       {"verify"},
       "floordraw-draw-v1\n\xB5\xDA\n",
       "floordraw: unreadable record (not-utf8): the record is not UTF-8 text\n"},
      {"not a record",
       {"verify"},
       "hello\n",
       "floordraw: unreadable record (no-header): no floordraw-draw-v1 line\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Nothing may reach standard output when a command is refused, so a caller never takes half a
    // result for a whole one. Standard error is compared by its start, so a case may leave out
    // what follows, such as the line pointing to --help.
    const Outcome run = RunWith(c.args, c.input);
    EXPECT_EQ(run.code, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(run.err.starts_with(c.err)) << run.err;
  }
}

TEST(CommandLine, VerifyPrintsEachVerdictAsTheGuideSays) {
  const std::string record(testing::kExclusionsRecord);
  // Starts from the untouched record at each call, so a case carries its own change and none of
  // its neighbours'.
  const auto with = [&](std::string_view from, std::string_view to) {
    return Replaced(record, from, to);
  };
  // The floors 2 to 23 are 22 numbers, long enough for the answer to show the first ten and then
  // the total. Verify redraws as many replacements as the record lists, so the recomputed side has
  // 22 as well and still begins with the original 26, 28.
  std::string many = "replacements: ";
  for (int i = 2; i <= 23; ++i) many += (i > 2 ? ", " : "") + std::to_string(i);
  // Code 1 is for a record that reads well but does not hold; code 2 is for one not written as the
  // program writes it. "25, 1, 17..19" names the same floors as the original yet is unreadable,
  // not different. With count 2 and three winners listed, the fingerprint is still compared but
  // the winners are not redrawn.
  const VerifyCase cases[] = {
      {"verified", record, 0, "verified\n", ""},
      {"two lists differ", with("winners: 4, 10, 13", "winners: 4, 13, 10"), 1,
       "different winners\n  claimed:    4, 13, 10\n  recomputed: 4, 10, 13\n", ""},
      {"not drawn, beside the fingerprint", with("count: 3", "count: 2"), 1,
       "different fingerprint\n"
       "  claimed:    25a98cb62fbf8aa7aac4542af602fb6e92596422dedc040b454cceb288edad24\n"
       "  recomputed: ca3e2d8d10929306c64a48bbc44b2caed6afa193c817ae64195f0ebb33d03f22\n"
       "different winners\n"
       "  claimed:    4, 10, 13\n"
       "  recomputed: (not drawn: the record lists 3 winners, count is 2)\n",
       ""},
      {"a long list shortened", with("replacements: 26, 28", many), 1,
       "different replacements\n"
       "  claimed:    2, 3, 4, 5, 6, 7, 8, 9, 10, 11, … (22 floors)\n"
       "  recomputed: 26, 28, 2, 22, 23, 16, 8, 12, 3, 5, … (22 floors)\n",
       ""},
      {"a number as no record writes it", with("winners: 4", "winners: 0004"), 2, "",
       "floordraw: unreadable record, line 8 (bad-number): winners item \"0004\" is not a number "
       "as a record writes it\n"},
      {"exclusions out of order", with("1, 17..19, 25", "25, 1, 17..19"), 2, "",
       "floordraw: unreadable record, line 5 (exclude-not-canonical): exclude is not as an "
       "announcement writes it, \"1, 17..19, 25\"\n"},
      {"cut short", record.substr(0, record.find("fingerprint")), 2, "",
       "floordraw: unreadable record (ends-early): the record ends before its fingerprint "
       "line\n"},
      {"a character the audience cannot see in the source", with("900000 的", "900000\u200B 的"), 2,
       "",
       "floordraw: unreadable record, line 6 (source-character): source holds U+200B, a "
       "character the audience cannot see or reads another way\n"},
      {"a full-width digit in the value", with("value: 0000", "value: ０000"), 2, "",
       "floordraw: unreadable record, line 7 (value-character): value holds U+FF10; a value is "
       "printable ASCII words apart by single spaces\n"},
  };
  ExpectVerifyAnswers(cases);
}

// A source naming a drand quicknet round: one more line after the verdict,
// when the round came, for a record that was read whether it verified or not.
TEST(CommandLine, VerifyNamesTheRoundAfterTheVerdict) {
  // Drawn afresh because the source has to name a round, and draw then insists on a value holding
  // randomness as drand writes it: 64 lower-case hex digits.
  const std::string record =
      RunWith({"draw", "--first", "1", "--last", "500", "--count", "3", "--exclude", "1, 17~19, 25",
               "--source", "drand quicknet 第 34989412 轮的 randomness", "--value",
               "87cf0195bcec2cb10323190db665aba6fc45e554250963b9d659062a77b3536e", "--replacements",
               "2"})
          .out;
  const auto with = [&](std::string_view from, std::string_view to) {
    return Replaced(record, from, to);
  };
  const std::string round =
      "drand quicknet round 34989412: produced 2026-12-20 13:00:00 UTC, 2026-12-20 21:00:00 "
      "Beijing time\n";
  // The round line follows the verdict for codes 0 and 1 and is missing for code 2, where no
  // source could be read to take it from.
  const VerifyCase cases[] = {
      {"verified", record, 0, "verified\n" + round, ""},
      {"after the last difference", with("winners: 178, 288, 291", "winners: 178, 291, 288"), 1,
       "different winners\n  claimed:    178, 291, 288\n  recomputed: 178, 288, 291\n" + round, ""},
      {"only the fingerprint differs", with("fingerprint: fc4818e7", "fingerprint: fc4818e8"), 1,
       "different fingerprint\n"
       "  claimed:    fc4818e8c21607c794f51e78975237681e2e3a756589ef6f96766bd5fa7dd77a\n"
       "  recomputed: fc4818e7c21607c794f51e78975237681e2e3a756589ef6f96766bd5fa7dd77a\n" +
           round,
       ""},
      {"unreadable: no round", with("randomness\nvalue:", "randomness\u2060\nvalue:"), 2, "",
       "floordraw: unreadable record, line 6 (source-character): source holds U+2060, a "
       "character the audience cannot see or reads another way\n"},
  };
  ExpectVerifyAnswers(cases);
  // The round is the record's own claim, read from its source.
  const Outcome other = RunWith({"verify"}, with("第 34989412 轮", "第 34989413 轮"));
  // The round after is due three seconds later, 13:00:03 instead of 13:00:00. The line appears
  // although the record no longer verifies, and says nothing about whether the value belongs to
  // that round.
  EXPECT_EQ(other.code, 1);
  EXPECT_TRUE(
      other.out.ends_with("\ndrand quicknet round 34989413: produced 2026-12-20 13:00:03 "
                          "UTC, 2026-12-20 21:00:03 Beijing time\n"))
      << other.out;
  // Mentioned twice, the round is none: the fields differ, and no round line.
  const Outcome twice =
      RunWith({"verify"}, with("轮的 randomness", "轮的 randomness, round 34989413"));
  EXPECT_EQ(twice.code, 1);
  EXPECT_TRUE(twice.out.starts_with("different fingerprint\n")) << twice.out;
  EXPECT_EQ(twice.out.find("drand quicknet round"), std::string::npos) << twice.out;
}

// Bytes without end, counting how many were asked for.
class EndlessRecord final : public std::streambuf {
 public:
  // Counts whole chunks as they are handed to the stream, not the bytes the reader took out of
  // them.
  std::uint64_t given = 0;

 protected:
  // The stream calls this when its buffer is used up. It offers the same chunk again and never
  // reports an end, so a reader that waits for the end would hang. to_int_type keeps a byte from
  // being mistaken for the end marker.
  int_type underflow() override {
    given += sizeof chunk_;
    setg(chunk_, chunk_, chunk_ + sizeof chunk_);
    return traits_type::to_int_type(chunk_[0]);
  }

 private:
  // 65,536 zero bytes. The upper bound in the test below repeats this size, so the two change
  // together.
  char chunk_[1 << 16] = {};
};

TEST(CommandLine, ARecordTooLargeIsRefusedWithoutReadingItAll) {
  EndlessRecord endless;
  std::istream in(&endless);
  std::ostringstream out, err;
  const std::vector<std::string_view> args = {"verify"};
  // Zero bytes hold no header line either; the answer must still be too-large, which shows that
  // the size is settled before the text is judged.
  EXPECT_EQ(RunCommandLine(args, in, out, err, {.sha256 = testing::kSha256, .limits = {}}), 2);
  EXPECT_EQ(err.str(),
            "floordraw: unreadable record (too-large): the record is larger than 256 MiB\n");
  EXPECT_EQ(out.str(), "");
  // What was read, and a chunk of the stream's own buffering at most.
  EXPECT_GT(endless.given, kMaxRecordBytes);
  // 256 MiB is 4096 chunks. One more must be fetched to learn that the record goes on, so 4097
  // chunks, exactly this bound, are still allowed, and a reader going further fails.
  EXPECT_LE(endless.given, kMaxRecordBytes + (1 << 16));
}

// A file that tells its size is refused by it, unread.
TEST(CommandLine, AFileTooLargeIsRefusedUnread) {
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / "floordraw_too_large_record.txt";
  { std::ofstream(path) << "floordraw-draw-v1\n"; }
  // Sparse: no disk and no memory for the bytes never read.
  std::filesystem::resize_file(path, kMaxRecordBytes + 1);
  // The file is one byte over the limit. The temporary string from path.string() lives until the
  // end of this statement, so the view of it among the arguments stays valid during the run.
  const Outcome run = RunWith({"verify", path.string()});
  std::filesystem::remove(path);
  EXPECT_EQ(run.code, 2);
  EXPECT_EQ(run.err,
            "floordraw: unreadable record (too-large): the record is larger than 256 MiB\n");
}

// A stream that takes nothing: a full disk.
class FullDisk final : public std::streambuf {
 protected:
  // The buffer has no room of its own, so the first character written already arrives here.
  // Returning eof makes the stream set its error state, which is all the program can notice.
  int_type overflow(int_type) override { return traits_type::eof(); }
};

TEST(CommandLine, OutputThatCannotBeWrittenEndsWithTwo) {
  const std::string record = Record();
  const std::vector<std::vector<std::string_view>> commands = {
      kDraw,
      DrawAs("json"),
      {"announce", "--first", "1", "--last", "9", "--count", "2", "--source", "s"},
      {"verify"},
      {"link"},
      {"--help"},
      {"--version"}};
  // The record is given to each command, though only verify and link read it. For them it is a
  // good one, so the failed output is the only reason left for ending with 2.
  for (const auto& args : commands) {
    SCOPED_TRACE(args[0]);
    FullDisk full;
    std::ostream out(&full);
    std::istringstream in(record);
    std::ostringstream err;
    EXPECT_EQ(RunCommandLine(args, in, out, err, {.sha256 = testing::kSha256, .limits = {}}), 2);
    EXPECT_EQ(err.str(), "floordraw: cannot write the output\n");
  }
}

Sha256Digest NoMemory(std::span<const std::uint8_t>) {
  throw std::bad_alloc();
}

// The text has no full stop while the expected message ends with one: the command line adds it.
Sha256Digest Broken(std::span<const std::uint8_t>) {
  throw std::runtime_error("no digest today");
}

TEST(CommandLine, FailuresEndWithAMessageAndTwo) {
  // Made with the working digest, before the failing ones come in, so that verify and link have a
  // valid record and get as far as computing a digest.
  const std::string record = Record();
  const struct {
    Sha256Function sha256;
    std::string err;
  } services[] = {{NoMemory, "floordraw: Out of memory.\n"},
                  {Broken, "floordraw: no digest today.\n"}};
  for (const auto& service : services) {
    for (const auto& args : std::vector<std::vector<std::string_view>>{
             kDraw,
             {"announce", "--first", "1", "--last", "9", "--count", "2", "--source", "s"},
             {"verify"},
             {"link"}}) {
      SCOPED_TRACE(service.err + std::string(args[0]));
      std::istringstream in(record);
      std::ostringstream out, err;
      EXPECT_EQ(RunCommandLine(args, in, out, err, {.sha256 = service.sha256, .limits = {}}), 2);
      EXPECT_EQ(err.str(), service.err);
    }
  }
}

// The record as a link carries it, given whole to the command line.
std::string LinkLine(std::string_view record) {
  // Uses RecordLink itself, so the cases below check which record ends up in the link, not how the
  // link encodes it.
  const std::optional<std::string> link = RecordLink(record);
  if (!link) ADD_FAILURE() << "no link for " << record;
  return link.value_or("") + "\n";
}

// A draw whose record grows a byte with each byte of the source: every
// floor has one digit.
std::vector<std::string_view> DrawWithSource(std::string_view source) {
  // The list keeps a view of `source`; the caller has to hold the string for as long as the
  // arguments are in use.
  return {"draw", "--first",  "1",    "--last",  "9", "--count",
          "2",    "--source", source, "--value", "v"};
}

std::vector<std::string_view> AsLink(std::vector<std::string_view> args) {
  args.insert(args.end(), {"--format", "link"});
  return args;
}

constexpr std::string_view kTooLargeForLink =
    "floordraw: 记录超过 8 "
    "KiB，放不进链接：请把记录文件发给观众，让他们在核对网页中打开文件核对。\n";

// `floordraw link` and `draw --format link`: the record in a link, the same
// however a host saved it; none for a record unreadable or over 8 KiB.
TEST(CommandLine, LinkCarriesTheRecordAsTheProgramWritesIt) {
  const std::string record = Record();
  // A 1 before the first winner, 4 to 14 for instance, puts it above the last floor, 8, so this
  // draw can never have given it.
  const std::string tampered = Replaced(record, "winners: ", "winners: 1");
  // With the source "s" a record has R bytes, R - 1 of them outside the source, so a source of
  // limit + 1 - R bytes fills the limit exactly. If R were 150, that is 8192 + 1 - 150 = 8043, and
  // 149 + 8043 = 8192.
  const std::string source8KiB(kMaxLinkedRecordBytes + 1 - RunWith(DrawWithSource("s")).out.size(),
                               's');
  const std::string source8KiBAndOne = source8KiB + "s";
  const std::string at8KiB = RunWith(DrawWithSource(source8KiB)).out;
  const std::string over8KiB = RunWith(DrawWithSource(source8KiBAndOne)).out;
  // The size cases below mean something only if these two records lie exactly at the limit and one
  // byte past it, so the test stops here when the arithmetic no longer holds.
  ASSERT_EQ(at8KiB.size(), kMaxLinkedRecordBytes);
  ASSERT_EQ(over8KiB.size(), kMaxLinkedRecordBytes + 1);
  // Code 1 still delivers a link, with the note on standard error; code 2 leaves standard output
  // empty. Text around a record is ignored, as in the post, but it counts toward the size: one
  // space after a record of exactly 8 KiB is refused.
  const struct {
    const char* name;
    std::vector<std::string_view> args;
    std::string input;
    int code;
    std::string out, err;
  } cases[] = {
      {"the draw's own", AsLink(kDraw), "", 0, LinkLine(record), ""},
      {"standard input", {"link"}, record, 0, LinkLine(record), ""},
      {"-", {"link", "-"}, record, 0, LinkLine(record), ""},
      {"saved with CR LF inside a post",
       {"link"},
       "\xEF\xBB\xBF开奖了！\r\n\r\n" + WithCrLf(record) +
           "\r\n核对链接：\r\nhttps://x#record=AA\r\n",
       0,
       LinkLine(record),
       ""},
      {"fields differ: a link that shows it",
       {"link"},
       tampered,
       1,
       LinkLine(tampered),
       "floordraw: note: fields differ (winners): the page will say the record is not verified; "
       "floordraw verify shows how\n"},
      {"unreadable: no link",
       {"link"},
       Replaced(record, "count: 2", "count: 0"),
       2,
       "",
       "floordraw: unreadable record, line 4 (count-below-one): count is below 1\n"},
      {"no record",
       {"link"},
       "",
       2,
       "",
       "floordraw: unreadable record (no-header): no floordraw-draw-v1 line\n"},
      {"8 KiB", {"link"}, at8KiB, 0, LinkLine(at8KiB), ""},
      {"8 KiB drawn", AsLink(DrawWithSource(source8KiB)), "", 0, LinkLine(at8KiB), ""},
      {"a byte over 8 KiB", {"link"}, at8KiB + " ", 2, "", std::string(kTooLargeForLink)},
      {"drawn a byte over 8 KiB", AsLink(DrawWithSource(source8KiBAndOne)), "", 2, "",
       std::string(kTooLargeForLink)},
      // The file fits; the record with the line end the program writes does not.
      {"8 KiB short of its last line end",
       {"link"},
       over8KiB.substr(0, kMaxLinkedRecordBytes),
       2,
       "",
       std::string(kTooLargeForLink)},
      {"two records",
       {"link", "a", "b"},
       "",
       2,
       "",
       "floordraw: link takes one record\nTry 'floordraw --help'.\n"},
      {"a directory", {"link", "/"}, "", 2, "", "floordraw: cannot read /: it is a directory\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome run = RunWith(c.args, c.input);
    EXPECT_EQ(run.code, c.code);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, c.err);
  }
}

TEST(CommandLine, HelpVersionAndStorage) {
  const Outcome help = RunWith({"--help"});
  EXPECT_EQ(help.code, 0);
  EXPECT_NE(help.out.find("floordraw verify [FILE|-]"), std::string::npos);
  EXPECT_NE(help.out.find("floordraw link [FILE|-]"), std::string::npos);
  EXPECT_NE(help.out.find("floordraw public "), std::string::npos);
  // The version is spelled out, so this line has to change together with the program's.
  EXPECT_EQ(RunWith({"--version"}).out, "floordraw 1.0.0.11\n");
  // A draw the machine cannot hold is refused before it starts.
  const Outcome tooMany = RunWith({"draw", "--first", "-2147483648", "--last", "2147483647",
                                   "--count", "2000000000", "--source", "s", "--value", "v"},
                                  "", {.availableBytes = 1 << 20});
  // Two billion winners of four bytes each need about 8 GB, while the limit passed in is 1 MiB.
  // The message is the same one a failed allocation gives.
  EXPECT_EQ(tooMany.code, 2);
  EXPECT_EQ(tooMany.err, "floordraw: Out of memory.\n");
}

}  // namespace
}  // namespace floordraw
