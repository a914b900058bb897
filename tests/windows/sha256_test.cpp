// SHA-256 from CNG, and a public draw recomputed with it: the same record
// must verify on Windows as on Linux.
#include "platform/sha256.h"

#include <string>
#include <string_view>
#include <thread>

#include "core/public_record.h"
#include "harness.h"

namespace floordraw::windows_tests {
namespace {

std::string Hex(std::string_view message) {
  const auto digest =
      platform::Sha256({reinterpret_cast<const std::uint8_t*>(message.data()), message.size()});
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (const std::uint8_t byte : digest) {
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 15];
  }
  return hex;
}

WINDOW_TEST("SHA-256 gives the FIPS 180-4 digests, on any thread and call after call") {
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
    EXPECT(Hex(c.message) == c.digest);
    EXPECT(Hex(c.message) == c.digest);
  }
  std::string other;
  std::thread([&] { other = Hex("abc"); }).join();
  EXPECT(other == cases[1].digest);
}

WINDOW_TEST("a public draw's record verifies") {
  constexpr std::string_view kRecord =
      "floordraw-draw-v1\n"
      "first: -2147483648\n"
      "last: 2147483647\n"
      "count: 5\n"
      "exclude:\n"
      "source: NIST Randomness Beacon 脉冲 1234567\n"
      "value: ABCDEF0123\n"
      "winners: -713051182, -770279982, 424150561, 490246484, 176934830\n"
      "replacements: 851721759\n"
      "fingerprint: 3037db50febffde282eb85853a94b0c656673502d3928291972edb122dbfdaec\n";
  const auto check = VerifyRecord(kRecord, &platform::Sha256);
  EXPECT(check && check->Verified());
}

}  // namespace
}  // namespace floordraw::windows_tests
