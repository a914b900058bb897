#include "platform/sha256.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "public_draw_examples.h"

namespace floordraw::platform {
namespace {

std::string Hex(std::string_view message) {
  return testing::HexOf(Sha256, message);
}

// FIPS 180-4's examples.
TEST(Sha256, StandardVectors) {
  for (const auto& c : testing::kSha256Examples) {
    SCOPED_TRACE(c.message.substr(0, 64));
    // Twice: a reused context must start afresh.
    EXPECT_EQ(Hex(c.message), c.digest);
    EXPECT_EQ(Hex(c.message), c.digest);
  }
}

TEST(Sha256, ThreadsHashApart) {
  // Interleaved calls on two threads: a context shared between them would mix
  // their messages.
  const auto run = [](std::string message, std::string expected, bool& ok) {
    ok = true;
    for (int i = 0; i < 20000 && ok; ++i) ok = Hex(message) == expected;
  };
  bool abcOk = false, emptyOk = false;
  const auto& empty = testing::kSha256Examples[0];
  const auto& abc = testing::kSha256Examples[1];
  std::thread a(run, abc.message, std::string(abc.digest), std::ref(abcOk));
  std::thread b(run, empty.message, std::string(empty.digest), std::ref(emptyOk));
  a.join();
  b.join();
  EXPECT_TRUE(abcOk);
  EXPECT_TRUE(emptyOk);
}

}  // namespace
}  // namespace floordraw::platform
