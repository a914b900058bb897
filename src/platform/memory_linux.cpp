#include <sys/resource.h>

#include <unistd.h>
#include <algorithm>
#include <fstream>
#include <limits>
#include <string>

#include "memory.h"

namespace floordraw::platform {

namespace {

constexpr std::uint64_t kUnknown = std::numeric_limits<std::uint64_t>::max();

std::uint64_t MeminfoAvailable() {
  std::ifstream in("/proc/meminfo");
  std::string key;
  std::uint64_t kib = 0;
  std::string unit;
  while (in >> key >> kib) {
    std::getline(in, unit);
    if (key == "MemAvailable:") return kib * 1024;
  }
  return kUnknown;
}

std::uint64_t ReadNumber(const std::string& path) {
  std::ifstream in(path);
  std::uint64_t value = 0;
  if (in >> value) return value;
  return kUnknown;  // missing, or "max"
}

// The room left under the cgroup v2 limit of this process, if any.
std::uint64_t CgroupAvailable() {
  std::ifstream in("/proc/self/cgroup");
  std::string line;
  std::string group;
  while (std::getline(in, line)) {
    if (line.rfind("0::", 0) == 0) group = line.substr(3);
  }
  std::uint64_t room = kUnknown;
  for (const std::string& dir : {"/sys/fs/cgroup" + group, std::string("/sys/fs/cgroup")}) {
    const std::uint64_t max = ReadNumber(dir + "/memory.max");
    const std::uint64_t current = ReadNumber(dir + "/memory.current");
    if (max != kUnknown && current != kUnknown)
      room = std::min(room, max > current ? max - current : 0);
  }
  return room;
}

std::uint64_t AddressSpaceAvailable() {
  rlimit limit{};
  if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return kUnknown;
  std::ifstream in("/proc/self/statm");
  std::uint64_t pages = 0;
  in >> pages;
  const std::uint64_t used = pages * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
  return limit.rlim_cur > used ? limit.rlim_cur - used : 0;
}

}  // namespace

std::uint64_t AvailableMemoryBytes() {
  const std::uint64_t room =
      std::min({MeminfoAvailable(), CgroupAvailable(), AddressSpaceAvailable()});
  return room == kUnknown ? room : room / 4 * 3;
}

}  // namespace floordraw::platform
