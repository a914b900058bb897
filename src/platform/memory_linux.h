// The Linux probe's readers, open to tests that feed them a fake /proc and
// cgroup tree.
#pragma once

#include <cstdint>
#include <filesystem>
#include <limits>
#include <string_view>

namespace floordraw::platform::detail {

inline constexpr std::uint64_t kNoLimit = std::numeric_limits<std::uint64_t>::max();

// MemAvailable of a /proc/meminfo file, in bytes.
std::uint64_t MeminfoAvailable(const std::filesystem::path& meminfo);

// The tightest room under the cgroup v2 memory limits from this process's
// cgroup, named in `proc_self_cgroup` (the text of /proc/self/cgroup), up to
// the hierarchy mounted at `mount_root`.
std::uint64_t CgroupRoom(std::string_view proc_self_cgroup,
                         const std::filesystem::path& mount_root);

}  // namespace floordraw::platform::detail
