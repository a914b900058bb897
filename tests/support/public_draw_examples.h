// Known answers for SHA-256 and the public draw, shared by the tests of every
// system: the FIPS 180-4 examples, and records the draw must give.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/public/public_draw.h"

namespace floordraw::testing {

struct HashExample {
  std::string message;
  std::string_view digest;
};

inline const HashExample kSha256Examples[] = {
    {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
    {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
    {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
     "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
    {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
};

inline std::string HexOf(Sha256Function sha256, std::string_view message) {
  return HexDigest(sha256({reinterpret_cast<const std::uint8_t*>(message.data()), message.size()}));
}

// 1..30 with exclusions and two replacements.
inline constexpr std::string_view kExclusionsRecord =
    "floordraw-draw-v1\n"
    "first: 1\n"
    "last: 30\n"
    "count: 3\n"
    "exclude: 1, 17..19, 25\n"
    "source: 比特币区块 900000 的哈希\n"
    "value: 00000000000000000001a2b3c4d5e6f\n"
    "winners: 4, 10, 13\n"
    "replacements: 26, 28\n"
    "fingerprint: 25a98cb62fbf8aa7aac4542af602fb6e92596422dedc040b454cceb288edad24\n";

// Every 32-bit floor eligible.
inline constexpr std::string_view kFullRangeRecord =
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

}  // namespace floordraw::testing
