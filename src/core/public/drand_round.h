// The drand quicknet round a host names as a public draw's source: the
// first round after the thread closes, and its time. Quicknet has a round
// every 3 seconds from its genesis, so no network is asked.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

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
// The round a normalized source (UTF-8) names by the guide's one strict rule:
// "drand quicknet" and exactly one mention, "第 N 轮" or "round N", whose N
// is 1 to 10 ASCII digits with no leading zero and no digit-group separator.
// Anything that could be read two ways names none: a host must not be able
// to write a round the audience reads one way and a verifier another.
std::optional<std::uint64_t> QuicknetRoundNamed(std::string_view source);
// Whether a normalized source speaks of drand at all (ASCII case folded).
bool MentionsDrand(std::string_view source);
// Whether a normalized value holds a word written as drand writes a
// randomness: 64 lower-case hex digits.
bool HoldsQuicknetRandomness(std::string_view value);

// "2026-12-20 20:00:03" in Beijing time (UTC+8, no daylight saving).
std::u16string BeijingTimeText(std::int64_t unixSeconds);
// The same in UTC: "2026-12-20 12:00:03".
std::u16string UtcTimeText(std::int64_t unixSeconds);
// What the round picker shows for a closing time: the round and when it
// comes, in Beijing time.
std::u16string QuicknetRoundLine(std::int64_t closingUnixSeconds);

}  // namespace floordraw
