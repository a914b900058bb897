#include "core/public/post_texts.h"

#include <gtest/gtest.h>

#include <string>

#include "public_support.h"

namespace floordraw {
namespace {

using testing::kSha256;

TEST(PostTexts, PostCarriesTheAnnouncementAndSendsTheAudienceToThePage) {
  const Announcement announcement = testing::MustAnnounce(
      {.first = 1, .last = 500, .count = 3, .exclude = u"1，17~19、25", .source = u"第 1 轮"});
  const std::string post = AnnouncementPost(announcement, kSha256);
  // Pasted as it stands, the block is what a verifier rebuilds; the page's
  // address stands alone on its line, so that a forum links it whole.
  const std::string expected =
      "【公开抽奖公告】\n"
      "本帖截止后，中奖楼层由下面公告里写明的公开随机值，按公开的算法（floordraw-draw-v1）"
      "算出。这个值在截止前谁也不知道，包括我；开奖后任何人都可以复算。\n"
      "\n"
      "floordraw-draw-v1\nfirst: 1\nlast: 500\ncount: 3\nexclude: 1, 17..19, 25\n"
      "source: 第 1 轮\nfingerprint: " +
      Fingerprint(announcement, kSha256) +
      "\n"
      "\n"
      "开奖后我会贴出完整的抽奖记录和它的核对链接。核对方法：用手机或电脑的浏览器点开核对链接，"
      "马上就能看到结果，还能查自己的楼层；或者打开\n" FLOORDRAW_VERIFY_ADDRESS
      "\n"
      "把整份记录粘贴进去，点“验证”。这个网页（floordraw-verify.html）也随 floordraw "
      "一起发布，不联网也能用。记录开头的公告必须和这里的一字不差，指纹也必须相同。\n";
  EXPECT_EQ(post, expected);
  // The audience reads it on a phone: never a command or a file to run.
  for (const char* command : {"floordraw verify", "verify_draw", "python", ".txt", "运行"}) {
    EXPECT_EQ(post.find(command), std::string::npos) << command << " in " << post;
  }
}

}  // namespace
}  // namespace floordraw
