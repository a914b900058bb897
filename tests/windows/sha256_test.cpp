// SHA-256 from CNG, and a public draw recomputed with it: the same record
// must verify on Windows as on Linux.
#include "platform/sha256.h"

#include <string>
#include <string_view>
#include <thread>

#include "core/public/public_record.h"
#include "harness.h"
#include "public_draw_examples.h"

namespace floordraw::windows_tests {
namespace {

WINDOW_TEST("SHA-256 gives the FIPS 180-4 digests, on any thread and call after call") {
  const auto hex = [](std::string_view message) {
    return testing::HexOf(&platform::Sha256, message);
  };
  for (const auto& c : testing::kSha256Examples) {
    EXPECT(hex(c.message) == c.digest);
    EXPECT(hex(c.message) == c.digest);
  }
  std::string other;
  std::thread([&] { other = hex("abc"); }).join();
  EXPECT(other == testing::kSha256Examples[1].digest);
}

WINDOW_TEST("a public draw's record verifies") {
  const auto check = VerifyRecord(testing::kFullRangeRecord, &platform::Sha256);
  EXPECT(check && check->Verified());
}

}  // namespace
}  // namespace floordraw::windows_tests
