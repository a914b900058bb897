/*
 * Checks the Chinese texts made for people: the post that announces a draw and the report on a
 * checked record. The post is built from a real announcement, while the report is given hand-made
 * check results, so no record is read or drawn here.
 */
#include "core/public_texts.h"

#include <gtest/gtest.h>

#include <string>

#include "core/utf.h"
#include "public_support.h"

namespace floordraw {
namespace {

using testing::kSha256;

TEST(PublicTexts, PostCarriesTheAnnouncementAndItsFingerprintAsTheyStand) {
  const Announcement announcement = testing::MustAnnounce(
      {.first = 1, .last = 500, .count = 3, .exclude = u"1，17~19、25", .source = u"第 1 轮"});
  const std::string post = AnnouncementPost(announcement, kSha256);
  // The block ends in its own newline, so the search below also demands a blank line on either
  // side of it.
  const std::string block =
      AnnouncementText(announcement) + "fingerprint: " + Fingerprint(announcement, kSha256) + "\n";
  // Pasted as it stands, the block is what a verifier rebuilds.
  EXPECT_NE(post.find("\n\n" + block + "\n"), std::string::npos) << post;
  EXPECT_TRUE(post.starts_with("【公开抽奖公告】\n"));
  EXPECT_NE(post.find("floordraw verify"), std::string::npos);
  EXPECT_NE(post.find("verify_draw.py"), std::string::npos);
}

// An empty claimed list, an absent line and a value that could not be recomputed each have their
// own wording, and a key without a Chinese name is reported as an unknown line.
TEST(PublicTexts, ReportNamesEachFieldWithBothValues) {
  const struct {
    const char* name;
    RecordCheck check;
    std::u16string_view report;
  } cases[] = {
      {"verified", {}, u"记录已通过验证：中奖楼层、候补楼层和公告指纹都与复算结果一致。"},
      {"refused",
       {.refusal = Refusal{u"起始楼层不能大于终止楼层！", PublicField::First}, .differences = {}},
       u"这份记录的参数无法抽奖：起始楼层不能大于终止楼层！"},
      {"two fields differ",
       {.refusal = std::nullopt,
        .differences = {{"winners", "3, 1", "1, 3"}, {"replacements", "", "7"}}},
       u"记录未通过验证：\n中奖楼层不一致\n  记录中：3, 1\n  复算为：1, 3\n"
       u"候补楼层不一致\n  记录中：（无）\n  复算为：7"},
      {"a line missing, one unreadable",
       {.refusal = std::nullopt,
        .differences = {{"fingerprint", std::nullopt, "ab12"}, {"colour", "red", std::nullopt}}},
       u"记录未通过验证：\n公告指纹不一致\n  记录中：（缺少这一行）\n  复算为：ab12\n"
       u"未知的行不一致\n  记录中：red\n  复算为：（无法复算）"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(VerificationReport(c.check), c.report) << ToUtf8(VerificationReport(c.check));
  }
}

}  // namespace
}  // namespace floordraw
