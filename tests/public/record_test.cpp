/*
 * Holds the record verifier to what it must accept, name or refuse. The tests start from one good
 * record, alter its text with Replaced or EachLine, and pass it through Check, whose result holds
 * either a refusal or a list of differences. The last two tests read record files from the data
 * directory instead, which ties these cases to the shared vectors.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/public_record.h"
#include "core/utf.h"
#include "public_draw_examples.h"
#include "public_support.h"

namespace floordraw {
namespace {

using testing::kSha256;

constexpr std::string_view kRecord = testing::kExclusionsRecord;
// Has to match the fingerprint line of kRecord to the letter, since several cases find that line
// by this text.
constexpr std::string_view kFingerprint =
    "25a98cb62fbf8aa7aac4542af602fb6e92596422dedc040b454cceb288edad24";

// Changes the first occurrence alone. A text that is not found fails the test, as the case would
// otherwise run on an unaltered record.
std::string Replaced(std::string_view text, std::string_view from, std::string_view to) {
  std::string out(text);
  const std::size_t at = out.find(from);
  if (at == std::string::npos) {
    ADD_FAILURE() << "no " << from;
    return out;
  }
  return out.replace(at, from.size(), to);
}

// getline drops the newline, so after has to bring the line ending itself; "\n\n" puts an empty
// line after each line.
std::string EachLine(std::string_view text, std::string_view before, std::string_view after) {
  std::string out;
  std::istringstream lines{std::string(text)};
  for (std::string line; std::getline(lines, line);)
    out += std::string(before) + line + std::string(after);
  return out;
}

// No result means the verification was cancelled. The empty check returned then has no refusal and
// no differences, so the failure added here is what keeps it from passing for a good record.
RecordCheck Check(std::string_view record) {
  const std::optional<RecordCheck> check = VerifyRecord(record, kSha256);
  if (!check) {
    ADD_FAILURE() << "cancelled";
    return {};
  }
  return *check;
}

// Text for failure messages, keeping a line absent from the record apart from a value that could
// not be recomputed.
std::string Describe(const RecordCheck& check) {
  std::ostringstream out;
  if (check.refusal) out << "refused: " << ToUtf8(check.refusal->message) << "\n";
  for (const RecordDifference& d : check.differences) {
    out << d.key << ": claimed " << d.claimed.value_or("(missing)") << ", recomputed "
        << d.recomputed.value_or("(none)") << "\n";
  }
  return out.str();
}

TEST(PublicRecordVerify, ForumMangledCopiesStillVerify) {
  // Tolerated are CRLF endings, blanks around a line (the no-break and ideographic spaces too), a
  // byte order mark, empty lines, uneven blanks in a list, and an uppercase fingerprint. "4,10 ,
  // 13" still reads as 4, 10, 13.
  const std::string cases[] = {
      std::string(kRecord),
      EachLine(kRecord, "", "\r\n"),
      EachLine(kRecord, "", " \t\u00A0\n"),
      EachLine(kRecord, "\u3000 ", "\n"),
      "\xEF\xBB\xBF" + std::string(kRecord),
      "\n\r\n  \n" + std::string(kRecord) + "\n\n \n",
      EachLine(kRecord, "", "\n\n"),
      "\xEF\xBB\xBF\r\n" + EachLine(kRecord, " ", "  \r\n") + "\r\n",
      Replaced(kRecord, "winners: 4, 10, 13", "winners: 4,10 ,  13"),
      Replaced(kRecord, kFingerprint,
               "25A98CB62FBF8AA7AAC4542AF602FB6E92596422DEDC040B454CCEB288EDAD24"),
  };
  for (const std::string& record : cases) {
    SCOPED_TRACE(record);
    const RecordCheck check = Check(record);
    EXPECT_TRUE(check.Verified()) << Describe(check);
  }
}

TEST(PublicRecordVerify, TamperedFieldsAreNamedWithBothValues) {
  using D = RecordDifference;
  // Differences are expected in a fixed order: fingerprint, winners, replacements. The lists are
  // recomputed to different lengths: winners to the count, so dropping one still gives three, but
  // replacements to as many as the record claims, so adding 5 to "26, 28" brings out a third, 2. A
  // parameter in other than canonical form is named alone, because it still reads as the same
  // draw; one that cannot be read leaves nothing to recompute.
  const struct {
    const char* what;
    std::string record;
    std::vector<RecordDifference> differences;
  } cases[] = {
      {"a winner changed",
       Replaced(kRecord, "winners: 4, 10, 13", "winners: 4, 11, 13"),
       {D{"winners", "4, 11, 13", "4, 10, 13"}}},
      {"two winners swapped",
       Replaced(kRecord, "winners: 4, 10, 13", "winners: 10, 4, 13"),
       {D{"winners", "10, 4, 13", "4, 10, 13"}}},
      {"a winner dropped",
       Replaced(kRecord, "winners: 4, 10, 13", "winners: 4, 10"),
       {D{"winners", "4, 10", "4, 10, 13"}}},
      {"a replacement added",
       Replaced(kRecord, "replacements: 26, 28", "replacements: 26, 28, 5"),
       {D{"replacements", "26, 28, 5", "26, 28, 2"}}},
      {"the last floor changed",
       Replaced(kRecord, "last: 30", "last: 31"),
       {D{"fingerprint", std::string(kFingerprint),
          "35ff5517ee7156a8eda8c36c59bf771d6e12b88cbc05bdb916ecdaeb8037ad47"},
        D{"winners", "4, 10, 13", "10, 21, 2"}, D{"replacements", "26, 28", "4, 15"}}},
      {"the value changed",
       Replaced(kRecord, "e6f\n", "e6e\n"),
       {D{"winners", "4, 10, 13", "7, 29, 26"}, D{"replacements", "26, 28", "5, 12"}}},
      {"the fingerprint changed",
       Replaced(kRecord, "fingerprint: 25a9", "fingerprint: 25a8"),
       {D{"fingerprint", "25a8" + std::string(kFingerprint.substr(4)), std::string(kFingerprint)}}},
      {"the fingerprint missing",
       Replaced(kRecord, "fingerprint: " + std::string(kFingerprint) + "\n", ""),
       {D{"fingerprint", std::nullopt, std::string(kFingerprint)}}},
      {"a count in other than canonical form",
       Replaced(kRecord, "count: 3", "count: 03"),
       {D{"count", "03", "3"}}},
      {"exclusions in other than canonical form",
       Replaced(kRecord, "exclude: 1, 17..19, 25", "exclude: 25, 1, 17~19"),
       {D{"exclude", "25, 1, 17~19", "1, 17..19, 25"}}},
      {"a count that cannot be read",
       Replaced(kRecord, "count: 3", "count: three"),
       {D{"count", "three", std::nullopt}}},
      {"a parameter missing",
       Replaced(kRecord, "first: 1\n", ""),
       {D{"first", std::nullopt, std::nullopt}}},
      {"a line added",
       std::string(kRecord) + "note: checked\n",
       {D{"note", "checked", std::nullopt}}},
      {"another version",
       Replaced(kRecord, "floordraw-draw-v1", "floordraw-draw-v2"),
       {D{"version", "floordraw-draw-v2", "floordraw-draw-v1"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const RecordCheck check = Check(c.record);
    // Even an unreadable or missing parameter counts as a difference, not as a refusal.
    EXPECT_FALSE(check.refusal);
    EXPECT_EQ(check.differences, c.differences) << Describe(check);
  }
}

// These parameters can be read but not drawn with: 31 lies above the last floor, 30, "25x" is no
// floor, and "value:" is an empty value, not a missing line. The refusal names the field at fault.
TEST(PublicRecordVerify, RefusedParametersReportTheRefusal) {
  const struct {
    std::string record;
    std::string message;
    PublicField field;
  } cases[] = {
      {Replaced(kRecord, "first: 1\n", "first: 31\n"), "起始楼层不能大于终止楼层！",
       PublicField::First},
      {Replaced(kRecord, "exclude: 1, 17..19, 25", "exclude: 1, 17..19, 25x"),
       "排除楼层中的“25x”无法识别！", PublicField::Exclude},
      {Replaced(kRecord, "value: 00000000000000000001a2b3c4d5e6f", "value:"),
       "必须输入公开随机值！", PublicField::Value},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    const RecordCheck check = Check(c.record);
    // The refusal is dereferenced below, so the test cannot go on without one.
    ASSERT_TRUE(check.refusal) << Describe(check);
    EXPECT_EQ(ToUtf8(check.refusal->message), c.message);
    EXPECT_EQ(check.refusal->field, c.field);
  }
}

// The committed test vectors and what any verifier must make of them
// (cases.tsv): the verified ones verify, and the tampered ones name exactly
// the fields the table names. The unreadable ones are the command line's
// matter, checked by the same table through it.
TEST(PublicRecordVerify, TestVectorsAsTheTableSays) {
  const std::filesystem::path data(FLOORDRAW_PUBLIC_DRAW_DATA);
  std::ifstream table(data / "cases.tsv");
  std::string row;
  int checked = 0;
  while (std::getline(table, row)) {
    if (row.empty() || row.starts_with('#')) continue;
    std::istringstream fields(row);
    // A row is a file name, the expected status and the differing keys, separated by tabs.
    std::string name, status, keys;
    std::getline(fields, name, '\t');
    std::getline(fields, status, '\t');
    std::getline(fields, keys, '\t');
    // Status 2 matches the exit code the command line gives for a record it cannot read.
    if (status == "2") continue;
    SCOPED_TRACE(name);
    // Binary, so that line endings reach the verifier just as they are stored.
    std::ifstream in(data / name, std::ios::binary);
    // The extra parentheses keep this from being parsed as the declaration of a function.
    const std::string record((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
    const RecordCheck check = Check(record);
    EXPECT_FALSE(check.refusal) << Describe(check);
    // Sets, so the table may list the keys in any order.
    std::set<std::string> differing;
    for (const RecordDifference& d : check.differences) differing.insert(d.key);
    std::set<std::string> expected;
    // "-" stands for no differences and leaves the set empty; "winners,replacements" gives two
    // keys.
    std::istringstream listed(keys == "-" ? "" : keys);
    for (std::string key; std::getline(listed, key, ',');) expected.insert(key);
    EXPECT_EQ(differing, expected) << Describe(check);
    ++checked;
  }
  // Without this, a table that could not be opened would pass, as the loop would not run at all.
  EXPECT_GT(checked, 0);
}

// The record the windows' tests draw through their widgets is one of the
// vectors, so the window, the command line and the Python verifier are held
// to the same bytes.
TEST(PublicRecordVerify, TheWindowsExampleIsAVector) {
  std::ifstream in(std::filesystem::path(FLOORDRAW_PUBLIC_DRAW_DATA) / "window_example.txt",
                   std::ios::binary);
  const std::string record((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Compares bytes: a changed line ending in the file is enough to fail.
  EXPECT_EQ(record, testing::kExclusionsRecord);
}

}  // namespace
}  // namespace floordraw
