#include "platform/memory.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>

namespace floordraw::platform {
namespace {

std::uint64_t MemTotal() {
  std::ifstream in("/proc/meminfo");
  std::string key;
  std::uint64_t kib = 0;
  in >> key >> kib;
  return kib * 1024;
}

TEST(AvailableMemory, LeavesRoomBelowWhatTheMachineHas) {
  const std::uint64_t available = AvailableMemoryBytes();
  EXPECT_GT(available, 0u);
  EXPECT_LT(available, MemTotal());
}

#if defined(__SANITIZE_ADDRESS__)
#define FLOORDRAW_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FLOORDRAW_ASAN 1
#endif
#endif

TEST(AvailableMemory, HonoursTheAddressSpaceLimit) {
#ifdef FLOORDRAW_ASAN
  GTEST_SKIP() << "AddressSanitizer reserves more address space than any limit allows";
#else
  // In a child, so the limit does not outlive the test.
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    std::ifstream statm("/proc/self/statm");
    std::uint64_t pages = 0;
    statm >> pages;
    const std::uint64_t used = pages * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
    const rlimit limit{used + (std::uint64_t{256} << 20), used + (std::uint64_t{256} << 20)};
    if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(2);
    const std::uint64_t available = AvailableMemoryBytes();
    _exit(available <= (std::uint64_t{192} << 20) && available > (std::uint64_t{64} << 20) ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
#endif
}

}  // namespace
}  // namespace floordraw::platform
