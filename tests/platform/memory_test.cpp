/*
 * Checks how much memory a draw is told it may use on Linux, and whether large blocks are marked
 * for huge pages. The readers of meminfo and of the cgroup limits run against small text files in
 * a temporary folder, so the expected bytes follow from the text alone. The probe that the program
 * calls then runs on the real machine, and again in a forked child under an address-space limit,
 * which sends its answer back through a pipe. The last test looks its own blocks up in
 * /proc/self/smaps, which needs UseLargePages() to have run before they are allocated.
 */
#include "platform/memory.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "core/draw/draw.h"
#include "core/draw/membership.h"
#include "platform/memory_linux.h"

namespace floordraw::platform {
namespace {

namespace fs = std::filesystem;
using detail::kNoLimit;

constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;

// Gives each test an empty folder of its own and removes it with all its contents afterwards.
class FakeTree : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "floordraw-memory-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's, so the path is taken from `pattern` only after
    // the call.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
  }
  void TearDown() override { fs::remove_all(root_); }

  // Replaces a file that is already there. The temporary stream closes at the end of its
  // statement, so the text is on disk before a reader opens it.
  void Write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text;
  }

  fs::path root_;
};

using Meminfo = FakeTree;

TEST_F(Meminfo, ReadsMemAvailableInBytes) {
  struct Case {
    const char* name;
    const char* text;
    std::uint64_t bytes;
  };
  // The kernel's "kB" is 1024 bytes, so 8000000 becomes 8192000000. Without MemAvailable the
  // answer is no limit, not the MemFree figure.
  const Case cases[] = {
      {"free and available differ",
       "MemTotal:       16000000 kB\nMemFree:         2000000 kB\n"
       "MemAvailable:    8000000 kB\nBuffers:          100000 kB\n",
       std::uint64_t{8000000} * 1024},
      {"kernel without MemAvailable", "MemTotal: 16000000 kB\nMemFree: 2000000 kB\n", kNoLimit},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = root_ / "meminfo";
    Write(file, c.text);
    EXPECT_EQ(detail::MeminfoAvailable(file), c.bytes);
  }
}

using CgroupWalk = FakeTree;

// The room at a level is memory.max less memory.current, and the smallest from the leaf up to the
// mount root counts. In "parent tighter than the leaf", c leaves 9900, b has no limit and a leaves
// 200, so the answer is 200.
TEST_F(CgroupWalk, TakesTheTightestRoomFromLeafToMountRoot) {
  // A null text leaves that file out.
  struct Level {
    const char* dir;  // below the case folder; the mount root is "cg"
    const char* max;
    const char* current;
  };
  struct Case {
    const char* name;
    // Passed to CgroupRoom() as text, not written to a file.
    const char* proc_self_cgroup;
    std::vector<Level> levels;
    std::uint64_t room;
  };
  // The folders "decoy", "x" and "sibling" leave 1 byte of room, so following a wrong path would
  // show at once. A use above the limit gives 0 and must not wrap round. The limits past 2^32 are
  // multiples of it: cut to 32 bits both would be 0, not 12884901888 apart.
  const Case cases[] = {
      {"no limits anywhere",
       "0::/user.slice/app.scope\n",
       {{"cg/user.slice", "max\n", "500\n"}, {"cg/user.slice/app.scope", "max\n", "100\n"}},
       kNoLimit},
      {"limit only at the leaf, v1 lines beside the v2 one",
       "4:memory:/decoy\n0::/user.slice/app.scope\n1:cpu:/\n",
       {{"cg/decoy", "1\n", "0\n"},
        {"cg/user.slice", "max\n", "500\n"},
        {"cg/user.slice/app.scope", "1000\n", "400\n"}},
       600},
      {"parent tighter than the leaf",
       "0::/a/b/c\n",
       {{"cg/a", "500\n", "300\n"}, {"cg/a/b", "max\n", "300\n"}, {"cg/a/b/c", "10000\n", "100\n"}},
       200},
      {"leaf tighter than a parent",
       "0::/a/b\n",
       {{"cg/a", "5000\n", "300\n"}, {"cg/a/b", "1000\n", "100\n"}},
       900},
      {"max at the leaf under a limited grandparent",
       "0::/a/b/c\n",
       {{"cg/a", "2000\n", "1500\n"}, {"cg/a/b", "max\n", "1500\n"}, {"cg/a/b/c", "max\n", "10\n"}},
       500},
      {"current above max",
       "0::/a/b\n",
       {{"cg/a", "100000\n", "2000\n"}, {"cg/a/b", "1000\n", "1500\n"}},
       0},
      {"memory.max missing at some levels",
       "0::/a/b/c\n",
       {{"cg/a/x", nullptr, nullptr}, {"cg/a/b", "800\n", "100\n"}, {"cg/a/b/c", nullptr, "50\n"}},
       700},
      {"cgroup path not mounted here, as in a container sharing the host's view",
       "0::/docker/abc\n",
       {{"cg", "2000\n", "500\n"}},
       1500},
      {"process in the root cgroup",
       "0::/\n",
       {{"cg", "900\n", "100\n"}, {"cg/x", "1\n", "0\n"}},
       800},
      {"no cgroup v2 line", "4:memory:/\n1:cpu:/\n", {{"cg", "900\n", "100\n"}}, kNoLimit},
      {"trailing slash and a dot in the path",
       "0::/a/./b/\n",
       {{"cg/a", "3000\n", "1000\n"}, {"cg/a/b", "5000\n", "4000\n"}},
       1000},
      {"limits in bytes past 2^32",
       "0::/a\n",
       {{"cg", "max\n", "9000000000\n"}, {"cg/a", "17179869184\n", "4294967296\n"}},
       12884901888},
      {"path leaving the namespace",
       "0::/../sibling\n",
       {{"cg", "900\n", "100\n"}, {"sibling", "1\n", "0\n"}},
       800},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A numbered folder for each case, so that files from one cannot limit the next.
    const fs::path folder = root_ / std::to_string(index++);
    fs::create_directories(folder / "cg");
    for (const Level& level : c.levels) {
      fs::create_directories(folder / level.dir);
      if (level.max != nullptr) Write(folder / level.dir / "memory.max", level.max);
      if (level.current != nullptr) Write(folder / level.dir / "memory.current", level.current);
    }
    EXPECT_EQ(detail::CgroupRoom(c.proc_self_cgroup, folder / "cg"), c.room);
  }
}

// The machine's own size, from /proc/meminfo; 0 when it does not say.
std::uint64_t MemTotal() {
  std::ifstream in("/proc/meminfo");
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string key;
    std::uint64_t kib = 0;
    // The key is read up to the blank, so it still holds its colon.
    if (fields >> key >> kib && key == "MemTotal:") return kib * 1024;
  }
  return 0;
}

// The readers are held to the fake trees above; here the probe as the
// program meets it: a quarter of the machine always stays with the desktop.
TEST(AvailableMemory, LeavesAQuarterOfTheMachine) {
  rlimit limit{};
  ASSERT_EQ(getrlimit(RLIMIT_AS, &limit), 0);
  if (limit.rlim_cur != RLIM_INFINITY) GTEST_SKIP() << "an address-space limit is set";
  const std::uint64_t total = MemTotal();
  ASSERT_GT(total, 0u) << "this machine reports no MemTotal";
  const std::uint64_t available = AvailableMemoryBytes();
  EXPECT_GT(available, 0u);
  // With 16 GiB in the machine at most 12 GiB may be offered. The total is a multiple of 1024, so
  // dividing first loses nothing.
  EXPECT_LE(available, total / 4 * 3);
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define FLOORDRAW_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
// Nested, as a preprocessor without __has_feature could not parse the call even behind a defined()
// on the same line.
#define FLOORDRAW_SANITIZED 1
#endif
#endif

#ifndef FLOORDRAW_SANITIZED
// The probe in a child whose address space limit is set from what it already
// uses, so the limit does not outlive the test; none on failure.
std::optional<std::uint64_t> ProbeUnderLimit(std::uint64_t (*limit_for)(std::uint64_t used)) {
  // Carries the answer from the child: an exit status has room for only 8 bits.
  int channel[2];
  if (pipe(channel) != 0) return std::nullopt;
  const pid_t child = fork();
  if (child == 0) {
    close(channel[0]);
    // The first field of statm is the whole address space in pages, the quantity RLIMIT_AS limits.
    std::uint64_t pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    const std::uint64_t cap = limit_for(pages * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE)));
    const rlimit limit{cap, cap};
    // _exit leaves out the exit handlers and buffered output that fork copied from the test
    // program. The codes 2 and 3 tell a refused limit from a failed write.
    if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(2);
    const std::uint64_t available = AvailableMemoryBytes();
    _exit(write(channel[1], &available, sizeof available) == sizeof available ? 0 : 3);
  }
  // Closed before reading: while the parent held a write end, a child that died without writing
  // would leave the read below waiting for ever.
  close(channel[1]);
  std::uint64_t available = 0;
  const bool read_whole = child != -1 && read(channel[0], &available, sizeof available) ==
                                             static_cast<ssize_t>(sizeof available);
  close(channel[0]);
  int status = 0;
  // Also collects the child, so none is left as a zombie. An answer counts only if it came whole
  // and the child left with 0.
  if (child == -1 || waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0 || !read_whole)
    return std::nullopt;
  return available;
}
#endif

TEST(AvailableMemory, IsThreeQuartersOfTheAddressSpaceLeft) {
#ifdef FLOORDRAW_SANITIZED
  GTEST_SKIP() << "a sanitizer reserves more address space than any limit allows";
#else
  // Rooms far below what this machine has free, so the limit is what binds.
  const struct {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture anything.
    std::uint64_t (*limit)(std::uint64_t used);
    std::uint64_t available;
  } cases[] = {
      {"already past the limit", [](std::uint64_t used) { return used / 2; }, 0},
      {"32 MiB left", [](std::uint64_t used) { return used + 32 * kMiB; }, 24 * kMiB},
      {"256 MiB left", [](std::uint64_t used) { return used + 256 * kMiB; }, 192 * kMiB},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<std::uint64_t> available = ProbeUnderLimit(c.limit);
    ASSERT_TRUE(available.has_value());
    // The child's own reads take a few pages of the room before the probe looks.
    EXPECT_LE(*available, c.available);
    // For "32 MiB left" this accepts 20 to 24 MiB. The min() keeps the subtraction from wrapping
    // below zero when the expected value is 0.
    EXPECT_GE(*available, c.available - std::min(c.available, 4 * kMiB));
  }
#endif
}

// Set before any test runs, as the program sets it before any draw.
const bool kLargePages = (UseLargePages(), true);

// The VmFlags of the mapping holding `address`, from /proc/self/smaps.
std::string MappingFlags(std::uintptr_t address) {
  std::ifstream smaps("/proc/self/smaps");
  std::string line;
  // Set by each header line and kept through the detail lines under it, until the next mapping
  // begins.
  bool inside = false;
  while (std::getline(smaps, line)) {
    std::uintptr_t begin = 0;
    std::uintptr_t end = 0;
    char dash = 0;
    std::istringstream range(line);
    // Only a header such as "7f00-7f80 rw-p" parses as two hexadecimal numbers joined by a dash;
    // detail lines fail here and leave `inside` as it was.
    if (range >> std::hex >> begin >> dash >> end && dash == '-') {
      inside = begin <= address && address < end;
    } else if (inside && line.rfind("VmFlags:", 0) == 0) {
      // The added blank lets a search for " hg " find the flag even when it is the last one. An
      // address in no mapping gives an empty string, which holds no flag.
      return line + " ";
    }
  }
  return "";
}

TEST(LargePages, LargeBlocksAreMarkedForHugePages) {
  // The comma expression gives true once UseLargePages() has returned.
  ASSERT_TRUE(kLargePages);
  if (!fs::exists("/sys/kernel/mm/transparent_hugepage/enabled"))
    GTEST_SKIP() << "this kernel has no transparent huge pages";
  SplitMixSource random(1);
  const auto winners = DrawWinners({1, 5'000'001, 5'000'000}, random);
  ASSERT_TRUE(winners);
  // Here the first element itself must lie in a marked mapping, with no rounding up as for the
  // array below.
  EXPECT_NE(MappingFlags(reinterpret_cast<std::uintptr_t>(winners->data())).find(" hg "),
            std::string::npos);
  // A cleared array starts where the allocator puts it: its first whole
  // large page is marked.
  const auto zeroed = floordraw::detail::MakeZeroed<std::uint8_t>(3 * kLargeBlock);
  const auto start = reinterpret_cast<std::uintptr_t>(zeroed.get());
  // Rounds up to the next page border: a start 16 bytes past a border moves to the following one,
  // while a start on a border stays.
  EXPECT_NE(MappingFlags((start + kLargePage - 1) / kLargePage * kLargePage).find(" hg "),
            std::string::npos);
}

}  // namespace
}  // namespace floordraw::platform
