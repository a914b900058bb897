#include "memory_linux.h"

#include <sys/mman.h>
#include <sys/resource.h>

#include <unistd.h>
#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "core/draw/blocks.h"
#include "memory.h"

namespace floordraw::platform {

namespace detail {

namespace {

std::uint64_t ReadNumber(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::uint64_t value = 0;
  if (in >> value) return value;
  return kNoLimit;  // missing, or "max"
}

}  // namespace

std::uint64_t MeminfoAvailable(const std::filesystem::path& meminfo) {
  std::ifstream in(meminfo);
  std::string key;
  std::uint64_t kib = 0;
  std::string unit;
  while (in >> key >> kib) {
    std::getline(in, unit);
    if (key == "MemAvailable:") return kib * 1024;
  }
  return kNoLimit;
}

std::uint64_t CgroupRoom(std::string_view proc_self_cgroup,
                         const std::filesystem::path& mount_root) {
  std::istringstream lines{std::string(proc_self_cgroup)};
  std::string line;
  std::string group;
  bool found = false;
  while (std::getline(lines, line)) {
    if (line.rfind("0::", 0) == 0) {
      group = line.substr(3);
      found = true;
    }
  }
  if (!found) return kNoLimit;  // no cgroup v2 membership, so no v2 limit

  // Any level may hold the limit that binds: a parent slice's limit is
  // shared by everything below it.
  std::uint64_t room = kNoLimit;
  std::filesystem::path dir = mount_root;
  const std::filesystem::path relative = std::filesystem::path(group).relative_path();
  auto step = relative.begin();
  while (true) {
    const std::uint64_t max = ReadNumber(dir / "memory.max");
    const std::uint64_t current = ReadNumber(dir / "memory.current");
    if (max != kNoLimit && current != kNoLimit)
      room = std::min(room, max > current ? max - current : 0);
    // ".." names a cgroup outside this namespace's view, which is not
    // mounted here; stop rather than read a stranger's files.
    while (step != relative.end() && (step->empty() || *step == ".")) ++step;
    if (step == relative.end() || *step == "..") break;
    dir /= *step++;
  }
  return room;
}

}  // namespace detail

namespace {

std::uint64_t AddressSpaceAvailable() {
  rlimit limit{};
  if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return detail::kNoLimit;
  std::ifstream in("/proc/self/statm");
  std::uint64_t pages = 0;
  in >> pages;
  const std::uint64_t used = pages * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
  return limit.rlim_cur > used ? limit.rlim_cur - used : 0;
}

std::uint64_t CgroupAvailable() {
  std::ifstream in("/proc/self/cgroup");
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  return detail::CgroupRoom(text, "/sys/fs/cgroup");
}

// Transparent huge pages cover only whole large pages inside the block. On a
// virtual machine each small page's first touch can cost microseconds, so a
// large draw's winners would spend most of their time being faulted in.
void AdviseHugePages(void* block, std::size_t bytes) {
  const auto begin = reinterpret_cast<std::uintptr_t>(block);
  const std::uintptr_t first = (begin + kLargePage - 1) / kLargePage * kLargePage;
  const std::uintptr_t last = (begin + bytes) / kLargePage * kLargePage;
  // Only advice: a system without huge pages leaves the block as it was.
  if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

}  // namespace

void UseLargePages() {
  SetLargePageAdvice(AdviseHugePages);
}

std::uint64_t AvailableMemoryBytes() {
  const std::uint64_t room = std::min(
      {detail::MeminfoAvailable("/proc/meminfo"), CgroupAvailable(), AddressSpaceAvailable()});
  return room == detail::kNoLimit ? room : room / 4 * 3;
}

}  // namespace floordraw::platform
