// The drand quicknet round a host names as a public draw's source: the
// first round after the thread closes, and its time. Quicknet has a round
// every 3 seconds from its genesis, so no network is asked.
#pragma once

#include <cstdint>
#include <string>

namespace floordraw {

inline constexpr std::int64_t kQuicknetGenesis = 1692803367;  // Unix seconds of round 1
inline constexpr std::int64_t kQuicknetPeriod = 3;

// The first round whose time is after `unixSeconds`: round 1 before genesis.
std::uint64_t QuicknetRoundAfter(std::int64_t unixSeconds);
// Unix seconds; for rounds up to 2^62.
std::int64_t QuicknetRoundTime(std::uint64_t round);
// "drand quicknet 第 N 轮的 randomness", which the verification page reads
// back as round N.
std::u16string QuicknetSource(std::uint64_t round);
// "2026-12-20 20:00:03" in Beijing time (UTC+8, no daylight saving).
std::u16string BeijingTimeText(std::int64_t unixSeconds);
// What the round picker shows for a closing time: the round and when it
// comes, in Beijing time.
std::u16string QuicknetRoundLine(std::int64_t closingUnixSeconds);

}  // namespace floordraw
