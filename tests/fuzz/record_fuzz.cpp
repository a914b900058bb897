#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/public/public_record.h"
#include "core/text/errors.h"
#include "fuzz_services.h"

namespace {

// Small enough that the size limit itself is reached by the fuzzer.
constexpr std::uint64_t kLargestRecord = 3000;

bool Verified(std::string_view record) {
  try {
    const auto check =
        floordraw::VerifyRecord(record, &floordraw::fuzzing::FakeSha256,
                                floordraw::fuzzing::kSmallLimits, nullptr, kLargestRecord);
    return check && check->Verified();
  } catch (const floordraw::EOutOfMemory&) {
    return false;
  } catch (const floordraw::ERangeError&) {
    // DrawPublic's refusal of more floors than the platform can address.
    return false;
  }
}

}  // namespace

// Run with -max_len=4096. Anything else thrown ends the run as a crash.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view record(reinterpret_cast<const char*>(data), size);
  if (!Verified(record)) return 0;
  // A verified record still verifies once passed on with "\r\n" line ends.
  std::string crlf;
  for (const char c : record)
    crlf += c == '\n' ? std::string_view("\r\n") : std::string_view(&c, 1);
  if (crlf.size() <= kLargestRecord && !Verified(crlf)) __builtin_trap();
  return 0;
}
