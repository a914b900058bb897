// The record in a link: base64url as RFC 4648 writes it, one spelling for
// each record, 8 KiB at most, and the record taken out of a post to carry.
#include "core/public/record_link.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "core/public/public_record.h"
#include "public_draw_examples.h"
#include "public_support.h"

namespace floordraw {
namespace {

using namespace std::string_literals;

constexpr std::string_view kRecord = testing::kExclusionsRecord;
// Python's base64.urlsafe_b64encode of kRecord, "=" taken off: what any other
// writer of these links gives.
constexpr std::string_view kRecordBase64 =
    "Zmxvb3JkcmF3LWRyYXctdjEKZmlyc3Q6IDEKbGFzdDogMzAKY291bnQ6IDMKZXhjbHVkZTogMSwgMTcuLjE5LCAyNQpzb3"
    "VyY2U6IOavlOeJueW4geWMuuWdlyA5MDAwMDAg55qE5ZOI5biMCnZhbHVlOiAwMDAwMDAwMDAwMDAwMDAwMDAwMWEyYjNj"
    "NGQ1ZTZmCndpbm5lcnM6IDQsIDEwLCAxMwpyZXBsYWNlbWVudHM6IDI2LCAyOApmaW5nZXJwcmludDogMjVhOThjYjYyZm"
    "JmOGFhN2FhYzQ1NDJhZjYwMmZiNmU5MjU5NjQyMmRlZGMwNDBiNDU0Y2NlYjI4OGVkYWQyNAo";

// Every byte value, so each of the 64 characters is written and read.
std::string AllBytes(std::size_t n) {
  std::string bytes;
  for (std::size_t i = 0; i < n; ++i) bytes += static_cast<char>((i * 7 + 3) % 256);
  return bytes;
}

TEST(Base64Url, WritesRfc4648WithTheUrlAlphabetAndNoPadding) {
  const struct {
    std::string bytes;
    std::string_view text;
  } cases[] = {
      {"", ""},
      {"f", "Zg"},
      {"fo", "Zm8"},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg"},
      {"fooba", "Zm9vYmE"},
      {"foobar", "Zm9vYmFy"},
      // "+" and "/" of the standard alphabet are "-" and "_".
      {"\xfb\xff", "-_8"},
      {"\xff\xff\xff", "____"},
      {"\x00"s, "AA"},
      {"\x00\x00\x00\x00"s, "AAAAAA"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Base64Url(c.bytes), c.text);
    EXPECT_EQ(FromBase64Url(c.text), c.bytes) << c.text;
  }
  EXPECT_EQ(Base64Url(kRecord), kRecordBase64);
}

TEST(Base64Url, ReadsBackWhatItWritesWithEachTail) {
  // 0, 1, 2 and 3 bytes after the last whole group of three, short and long.
  for (const std::size_t n : {0u, 1u, 2u, 3u, 4u, 5u, 254u, 255u, 256u, 257u, 258u}) {
    const std::string bytes = AllBytes(n);
    const std::string text = Base64Url(bytes);
    EXPECT_EQ(text.size(), (n * 4 + 2) / 3) << n;
    EXPECT_EQ(FromBase64Url(text), bytes) << n;
  }
}

TEST(Base64Url, RefusesEveryOtherSpelling) {
  const std::string_view refused[] = {
      "Zh",               // the unused low bits of the last character set
      "Zm9vYh",           // the same after a whole group
      "Zm9vYmG",          // two unused bits set
      "Zg==",             // padding
      "Zm8=",             //
      "Zm9vY",            // one character past a group holds no byte
      "A",                //
      "Zm+v",             // the standard alphabet's own characters
      "Zm/v",             //
      "Zm9 v",            // a blank
      "Zm9v\n",           // a line end
      "Zm%39v",           // percent-encoded
      "Zm\xef\xbc\x99v",  // a full-width digit
  };
  for (const std::string_view text : refused) EXPECT_EQ(FromBase64Url(text), std::nullopt) << text;
}

TEST(RecordLink, IsTheAddressRecordAndTheBase64OfTheRecord) {
  const std::optional<std::string> link = RecordLink(kRecord);
  ASSERT_TRUE(link);
  EXPECT_EQ(*link, FLOORDRAW_VERIFY_ADDRESS "#record="s + std::string(kRecordBase64));
  EXPECT_EQ(RecordFromLink(*link), kRecord);
}

TEST(RecordLink, Carries8KiBAndNoMore) {
  const std::string most = AllBytes(kMaxLinkedRecordBytes);
  const std::optional<std::string> link = RecordLink(most);
  ASSERT_TRUE(link);
  EXPECT_EQ(link->size() - link->find('#') - 1, std::string_view("record=").size() + 10923);
  EXPECT_EQ(RecordFromLink(*link), most);

  const std::string over = AllBytes(kMaxLinkedRecordBytes + 1);
  EXPECT_EQ(RecordLink(over), std::nullopt);
  // Nor does a reader take one written by another program.
  EXPECT_EQ(FromBase64Url(Base64Url(over)), std::nullopt);
  EXPECT_EQ(RecordFromLink("#record=" + Base64Url(over)), std::nullopt);
}

TEST(RecordFromLink, TakesOnlyARecordFragment) {
  const std::string b64(kRecordBase64);
  EXPECT_EQ(RecordFromLink("https://example.org/page.html?x=1#record=" + b64), kRecord);
  EXPECT_EQ(RecordFromLink("#record=" + b64), kRecord);
  const std::string refused[] = {
      FLOORDRAW_VERIFY_ADDRESS "?record=" + b64,  // no fragment
      "#Record=" + b64,
      "#records=" + b64,
      "#x=1&record=" + b64,
      "#record=" + b64 + "#",  // what follows the first "#" is all the fragment
      "#record= " + b64,
  };
  for (const std::string& link : refused) EXPECT_EQ(RecordFromLink(link), std::nullopt) << link;
}

TEST(RecordPost, PutsTheLinkOnALineOfItsOwnAfterABlankLine) {
  EXPECT_EQ(RecordPost(kRecord),
            std::string(kRecord) + "\n核对链接：\n" + *RecordLink(kRecord) + "\n");
  // The post verifies as the record does: nothing after the fingerprint line
  // is read.
  const std::optional<RecordOutcome> outcome = VerifyRecord(RecordPost(kRecord), testing::kSha256);
  ASSERT_TRUE(outcome);
  EXPECT_TRUE(outcome->Verified());

  const std::string large = std::string(kRecord) + std::string(kMaxLinkedRecordBytes, '\n');
  EXPECT_EQ(RecordPost(large), large);
}

// The record as the window writes it, out of whatever a host saved or a
// forum made of it.
TEST(LinkedRecordText, IsTheRecordsLinesEndedByLf) {
  const std::string record(kRecord);
  auto each = [&](std::string_view lineEnd) {
    std::string text;
    for (std::size_t at = 0; at < record.size();) {
      const std::size_t lf = record.find('\n', at);
      text += record.substr(at, lf - at);
      text += lineEnd;
      at = lf + 1;
    }
    return text;
  };
  const std::string posts[] = {
      record,
      each("\r\n"),
      each("\r"),
      "\xEF\xBB\xBF" + each("\r\n"),
      "开奖了！\r\n\r\n  floordraw-draw-v1 \r\n" + each("\r\n").substr(19) + "\r\n谢谢大家\r\n",
      "楼主：\n" + record.substr(0, record.size() - 1) +
          "\u3000\n\n核对链接：\nhttps://x#record=AA\n",
      // Blanks a forum put around lines or between them.
      "\u00A0" + record.substr(0, 18) + "\n\u3000\n" + record.substr(18, 8) + "\t\n" +
          record.substr(27),
  };
  for (const std::string& post : posts) {
    const std::optional<RecordOutcome> outcome = VerifyRecord(post, testing::kSha256);
    ASSERT_TRUE(outcome && outcome->Verified()) << post;
    EXPECT_EQ(LinkedRecordText(post, outcome->begin, outcome->end), record) << post;
  }
}

}  // namespace
}  // namespace floordraw
