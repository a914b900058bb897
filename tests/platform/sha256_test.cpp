#include "platform/sha256.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace floordraw::platform {
namespace {

std::string Hex(std::string_view message) {
  const auto digest =
      Sha256({reinterpret_cast<const std::uint8_t*>(message.data()), message.size()});
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (const std::uint8_t byte : digest) {
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 15];
  }
  return hex;
}

// FIPS 180-4's examples.
TEST(Sha256, StandardVectors) {
  const struct {
    std::string message;
    const char* digest;
  } cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const auto& c : cases) {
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
  std::thread a(run, "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad",
                std::ref(abcOk));
  std::thread b(run, "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855",
                std::ref(emptyOk));
  a.join();
  b.join();
  EXPECT_TRUE(abcOk);
  EXPECT_TRUE(emptyOk);
}

}  // namespace
}  // namespace floordraw::platform
