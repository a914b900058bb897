// What only the 32-bit program meets: a block of winners it cannot express,
// and a 2 GiB address space that runs out long before the machine does. The
// 64-bit twin has room for all of these, so they run in the 32-bit build.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "core/draw/draw.h"
#include "core/draw/plan.h"
#include "harness.h"
#include "platform/memory.h"
#include "windows/result_list.h"

namespace floordraw::windows_tests {
namespace {

constexpr bool kThirtyTwoBit = sizeof(void*) == 4;

// The whole range: 2^32 floors, so the count alone decides.
constexpr const wchar_t* kLowest = L"-2147483648";
constexpr const wchar_t* kHighest = L"2147483647";

std::uint64_t Unlimited() {
  return UINT64_MAX;
}

WINDOW_TEST_IF("counts past a 32-bit block or address space", kThirtyTwoBit) {
  const struct {
    const wchar_t* count;
    std::uint64_t (*availableMemory)();
    const wchar_t* text;
  } cases[] = {
      // 2^29 winners take 2^31 bytes, one more than a block can have: refused
      // before memory is even asked about.
      {L"536870912", Unlimited, L"Range check error."},
      {L"2147483646", Unlimited, L"Range check error."},
      // The largest block there is, which the address space cannot hold.
      {L"536870911", platform::AvailableMemoryBytes, L"Out of memory."},
      // Far below the block limit, and more than 2 GiB of storage.
      {L"120000000", platform::AvailableMemoryBytes, L"Out of memory."},
  };
  for (const auto& c : cases) {
    const int failuresBefore = FailureCount();
    // As many lines as asked for, so the list is not what refuses.
    Shown shown({.maxLines = UINT64_MAX}, c.availableMemory);
    TForm1& f = *shown.form;
    Fill(f, kLowest, kHighest, c.count);
    Click(f);
    EXPECT(shown.recorder.boxes.size() == 1);
    if (!shown.recorder.boxes.empty()) {
      EXPECT_TEXT(shown.recorder.boxes[0].text, c.text);
      EXPECT_TEXT(shown.recorder.boxes[0].caption, L"Floordraw");
    }
    EXPECT(LineCount(f.Memo1) == 0);
    // The refusal took nothing for good.
    Fill(f, kLowest, kHighest, L"3");
    Click(f);
    EXPECT(ResultFloors(f.Memo1).size() == 3);
    EXPECT(shown.recorder.boxes.size() == 1);
    if (FailureCount() != failuresBefore)
      std::printf("    in the case \"%s\"\n", Narrow(c.count).c_str());
  }
}

// The largest count whose draw fits in `bytes`, over the whole range.
std::int32_t LargestCountWithin(std::uint64_t bytes) {
  std::int32_t low = 0;
  std::int32_t high = INT32_MAX / 4;
  while (low < high) {
    const std::int32_t mid = low + (high - low + 1) / 2;
    const DrawPlan plan{INT32_MIN, std::uint64_t{1} << 32, mid};
    if (BytesNeeded(plan, windows_app::ResultList::kBytesPerLine) <= bytes)
      low = mid;
    else
      high = mid - 1;
  }
  return low;
}

WINDOW_TEST_IF("draw near the end of the address space", kThirtyTwoBit) {
  // What the check lets through must be there to take: a draw just inside
  // the figure the platform gives, with its real list.
  const std::uint64_t available = platform::AvailableMemoryBytes();
  const std::int32_t count = LargestCountWithin(available - available / 16);
  std::printf("    %lld MiB said free, %ld winners\n", static_cast<long long>(available >> 20),
              static_cast<long>(count));
  Shown shown({}, platform::AvailableMemoryBytes);
  TForm1& f = *shown.form;
  Fill(f, kLowest, kHighest, std::to_wstring(count).c_str());
  Click(f);
  EXPECT(shown.recorder.boxes.empty());
  EXPECT(LineCount(f.Memo1) == count);
  EXPECT(Line(f.Memo1, 0).starts_with(L"幸运楼层："));
  EXPECT(Line(f.Memo1, count - 1).starts_with(L"幸运楼层："));

  // A draw is let through again once the last one's winners are gone.
  Fill(f, kLowest, kHighest, std::to_wstring(count).c_str());
  Click(f);
  EXPECT(shown.recorder.boxes.empty());
  EXPECT(LineCount(f.Memo1) == count);
}

}  // namespace
}  // namespace floordraw::windows_tests
