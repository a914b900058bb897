// Timings of the public draw beside the SHA-256 work it cannot avoid and
// beside the ordinary draw, and of verifying long and hostile records with
// the memory each takes.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/draw/draw.h"
#include "core/draw/random.h"
#include "core/public/floor_lookup.h"
#include "core/public/public_draw.h"
#include "core/public/public_record.h"
#include "core/text/utf.h"
#include "platform/sha256.h"

namespace {

using namespace floordraw;
using Clock = std::chrono::steady_clock;

volatile std::uint64_t g_sink = 0;
std::uint64_t g_hashes = 0;

Sha256Digest CountingSha256(std::span<const std::uint8_t> bytes) {
  ++g_hashes;
  return platform::Sha256(bytes);
}

// Best of `repeats` after a warm-up: other load only ever adds time.
template <class F>
double BestMs(F f, int repeats) {
  double best = 1e300;
  for (int i = 0; i <= repeats; ++i) {
    const auto t0 = Clock::now();
    f();
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    if (i > 0) best = std::min(best, ms);
  }
  return best;
}

PublicPlan Plan(std::int32_t count) {
  const AnnouncementInput input{0, std::numeric_limits<std::int32_t>::max(), count, u"",
                                u"benchmark source"};
  auto announced = Announce(input);
  auto planned =
      PlanPublicDraw(std::get<Announcement>(std::move(announced)), u"benchmark value", 0);
  return std::get<PublicPlan>(std::move(planned));
}

Winners DrawOrExit(const PublicPlan& plan, Sha256Function sha256) {
  auto drawn = DrawPublic(plan, sha256, {});
  if (!drawn) std::exit(2);
  return std::move(*drawn);
}

// The blocks the draw hashed, each a 40-byte message, hashed alone.
void HashBlocks(std::uint64_t blocks) {
  std::uint8_t message[40] = {};
  std::uint64_t sum = 0;
  for (std::uint64_t i = 0; i < blocks; ++i) {
    for (int b = 0; b < 8; ++b) message[32 + b] = static_cast<std::uint8_t>(i >> (56 - 8 * b));
    sum += platform::Sha256(message)[0];
  }
  g_sink = g_sink + sum;
}

const char* Met(bool met) {
  return met ? "met" : "MISSED";
}

long MaxRssKib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// In a process of its own, so the high-water mark of its resident memory is
// the verification's: reads the record, verifies it once, prints the time,
// the verdict and how far the resident memory rose above what the record
// itself took.
int VerifyOne(const char* path) {
  // Read into a string of the file's size, so reading leaves no high-water
  // mark above the record itself.
  std::string record(std::filesystem::file_size(path), '\0');
  std::ifstream(path, std::ios::binary)
      .read(record.data(), static_cast<std::streamsize>(record.size()));
  const long before = MaxRssKib();
  const auto t0 = Clock::now();
  const auto outcome = VerifyRecord(record, &platform::Sha256);
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
  std::printf("%.1f %d %ld\n", ms, outcome ? static_cast<int>(outcome->verdict) : -1,
              MaxRssKib() - before);
  return 0;
}

struct Verified {
  double ms = 0;
  int verdict = -1;
  double mib = 0;  // resident memory beyond the record's own
};

// The best time of `repeats` runs, each in a fresh process, and the memory
// of the last.
Verified VerifyInChild(const char* self, const std::string& record, int repeats) {
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / "floordraw_bench_record.txt";
  std::ofstream(path, std::ios::binary) << record;
  Verified best{1e300, -1, 0};
  for (int i = 0; i < repeats; ++i) {
    const std::string command = std::string(self) + " --verify-one " + path.string();
    FILE* child = popen(command.c_str(), "r");
    double ms = 0;
    int verdict = -1;
    long kib = 0;
    if (!child || std::fscanf(child, "%lf %d %ld", &ms, &verdict, &kib) != 3) std::exit(2);
    pclose(child);
    best = {std::min(best.ms, ms), verdict, static_cast<double>(kib) / 1024};
  }
  std::filesystem::remove(path);
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string_view(argv[1]) == "--verify-one") return VerifyOne(argv[2]);
  const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  std::printf("public_draw_bench: best of %d after a warm-up, times in ms\n\n", repeats);

  // 10^6 winners from 2^31 floors, beside the hashing of as many blocks.
  const PublicPlan million = Plan(1'000'000);
  g_hashes = 0;
  g_sink = g_sink + static_cast<std::uint32_t>(DrawOrExit(million, CountingSha256).back());
  const std::uint64_t blocks = g_hashes - 1;  // less the seed
  const double drawMs = BestMs(
      [&] {
        g_sink = g_sink + static_cast<std::uint32_t>(DrawOrExit(million, &platform::Sha256).back());
      },
      repeats);
  const double hashMs = BestMs([&] { HashBlocks(blocks); }, repeats);
  std::printf("public draw, 10^6 of 2^31 floors  %9.1f   (%llu blocks)\n", drawMs,
              static_cast<unsigned long long>(blocks));
  std::printf("hashing those blocks alone        %9.1f   draw/hash %.2fx\n", hashMs,
              drawMs / hashMs);

  // 10^7 winners, public and ordinary.
  const PublicPlan tenMillion = Plan(10'000'000);
  const double publicMs = BestMs(
      [&] {
        g_sink =
            g_sink + static_cast<std::uint32_t>(DrawOrExit(tenMillion, &platform::Sha256).back());
      },
      repeats);
  const DrawPlan ordinary =
      std::get<DrawPlan>(PlanDraw(0, std::numeric_limits<std::int32_t>::max(), 10'000'000));
  const double ordinaryMs = BestMs(
      [&] {
        SplitMixSource random(20240601u);
        g_sink = g_sink + static_cast<std::uint32_t>(DrawWinners(ordinary, random)->back());
      },
      repeats);
  std::printf("public draw, 10^7 of 2^31 floors  %9.1f\n", publicMs);
  std::printf("ordinary draw, the same           %9.1f   public/ordinary %.2fx\n", ordinaryMs,
              publicMs / ordinaryMs);

  // A record of 10^5 winners, verified.
  const PublicPlan hundredThousand = Plan(100'000);
  const std::string record = RecordText(
      hundredThousand, DrawOrExit(hundredThousand, &platform::Sha256), &platform::Sha256);
  bool verified = true;
  const double verifyMs = BestMs(
      [&] {
        const auto check = VerifyRecord(record, &platform::Sha256);
        verified = verified && check && check->Verified();
      },
      repeats);
  std::printf("verify a record of 10^5 winners   %9.1f   (%zu bytes, %s)\n", verifyMs,
              record.size(), verified ? "verified" : "NOT VERIFIED");

  // Verifying in a process of its own: a genuine record of 10^6 winners, and
  // hostile records of 100 MB that must cost no more than their size.
  const PublicPlan millionRecordPlan = Plan(1'000'000);
  const std::string millionRecord = RecordText(
      millionRecordPlan, DrawOrExit(millionRecordPlan, &platform::Sha256), &platform::Sha256);
  constexpr std::size_t kHostile = std::size_t{100} << 20;
  std::string longLine = millionRecord.substr(0, millionRecord.find("replacements:"));
  longLine += "replacements: ";
  // Floors no draw reaches first, "1000000000, " over and over: every one is
  // drawn and compared, as many as the line lists.
  while (longLine.size() < kHostile) longLine += "1000000000, ";
  longLine.resize(longLine.size() - 2);
  longLine += millionRecord.substr(millionRecord.find("\nfingerprint:"));
  std::string junk(kHostile, 'x');
  for (std::size_t i = 99; i < junk.size(); i += 100) junk[i] = '\n';
  junk += millionRecord;
  const std::string commas = millionRecord.substr(0, millionRecord.find("replacements:")) +
                             "replacements: " + std::string(kHostile, ',') +
                             millionRecord.substr(millionRecord.find("\nfingerprint:"));
  const struct {
    const char* name;
    const std::string& record;
  } verifications[] = {
      {"a genuine record of 10^6 winners", millionRecord},
      {"a 100 MB replacements line", longLine},
      {"100 MB of text before the header", junk},
      {"a 100 MB line of commas", commas},
  };
  std::printf("\nverify in a process of its own    ms     verdict  MiB beyond the record\n");
  double millionMs = 0;
  double hostileMiB = 0;
  for (const auto& v : verifications) {
    const Verified got = VerifyInChild(argv[0], v.record, repeats);
    std::printf("  %-32s %9.1f   %d   %8.1f   (%.1f MB)\n", v.name, got.ms, got.verdict, got.mib,
                static_cast<double>(v.record.size()) / 1e6);
    if (&v.record == &millionRecord) {
      millionMs = got.ms;
      verified = verified && got.verdict == 0;
    } else {
      hostileMiB =
          std::max(hostileMiB, got.mib / (static_cast<double>(v.record.size()) / (1 << 20)));
    }
  }

  // "我的楼层" on the 10^6 record: a keystroke scans the verified lists.
  const auto millionChecked = VerifyRecord(millionRecord, &platform::Sha256);
  if (!millionChecked || !millionChecked->floors) return 1;
  const RecordFloors& floors = *millionChecked->floors;
  const std::u16string lastWinner = FromUtf8(std::to_string(floors.winners.back()));
  std::size_t answered = 0;
  const double lookupMs = BestMs(
      [&] {
        answered += FloorAnswer(floors, lastWinner).size();
        answered += FloorAnswer(floors, u"-1").size();  // below first: no scan
        answered += FloorAnswer(floors, u"2147483646").size();
      },
      repeats);
  g_sink = g_sink + answered;
  std::printf(
      "\nfloor lookup, 10^6 winners: the last winner, a floor outside, one not drawn  %.2f ms\n",
      lookupMs);

  std::printf("\ngoals\n");
  std::printf("  10^6 public draw <= 250 ms           %8.1f ms   %s\n", drawMs, Met(drawMs <= 250));
  std::printf("  10^6 public draw <= 4x hashing alone %8.2fx     %s\n", drawMs / hashMs,
              Met(drawMs <= 4 * hashMs));
  std::printf("  10^7 public draw <= 10x ordinary     %8.2fx     %s\n", publicMs / ordinaryMs,
              Met(publicMs <= 10 * ordinaryMs));
  std::printf("  verify 10^5 winners <= 100 ms        %8.1f ms   %s\n", verifyMs,
              Met(verifyMs <= 100 && verified));
  std::printf("  verify 10^6 winners <= 1 s           %8.1f ms   %s\n", millionMs,
              Met(millionMs <= 1000 && verified));
  std::printf("  hostile memory <= 2x the record      %8.2fx     %s\n", hostileMiB,
              Met(hostileMiB <= 2));
  return verified ? 0 : 1;
}
