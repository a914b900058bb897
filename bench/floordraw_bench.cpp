// Timings of the draw beside the cost of its random numbers alone and beside
// the quadratic scan it must agree with, plus the time and peak memory of
// drawing and formatting a very large result.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#if defined(__linux__)
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "core/draw.h"
#include "core/random.h"
#include "core/result_line.h"
#include "core/texts.h"
#include "reference_draw.h"

namespace {

using floordraw::DrawPlan;
using floordraw::SplitMixSource;
using Clock = std::chrono::steady_clock;

// Every measured result is folded in here so the optimiser cannot drop the work.
volatile std::uint64_t g_sink = 0;

constexpr std::uint32_t kSeed = 20240601u;
// A single run slower than this is taken as the only sample.
constexpr double kSlowRunMs = 2000.0;
// The quadratic scan is only run while its estimated time stays under this.
constexpr double kLinearLimitS = 20.0;

struct Options {
  bool quick = false;
  int repeats = 5;
  std::string json;
};

struct Timing {
  double best_ms = 0;
  double median_ms = 0;
  int runs = 0;
};

// A step that returns what it built is timed up to that point: freeing the
// result is not part of the work being measured.
template <class F>
double TimeOnceMs(F& f) {
  const auto t0 = Clock::now();
  if constexpr (std::is_void_v<std::invoke_result_t<F&>>) {
    f();
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
  } else {
    const auto kept = f();
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
  }
}

// Best of N after one warm-up: other load on the machine only ever adds time.
template <class F>
Timing Measure(F f, int repeats) {
  const double warm = TimeOnceMs(f);
  if (warm >= kSlowRunMs) return {warm, warm, 1};
  std::vector<double> times;
  for (int i = 0; i < repeats; ++i) {
    times.push_back(TimeOnceMs(f));
    if (times.back() >= kSlowRunMs) break;
  }
  std::sort(times.begin(), times.end());
  return {times.front(), times[times.size() / 2], static_cast<int>(times.size())};
}

DrawPlan Plan(std::int32_t start, std::int32_t end, std::int32_t count) {
  auto checked = floordraw::PlanDraw(start, end, count);
  if (!std::holds_alternative<DrawPlan>(checked)) {
    std::fprintf(stderr, "refused: %d..%d, %d winners\n", start, end, count);
    std::exit(2);
  }
  return std::get<DrawPlan>(checked);
}

// The generator through its own overload, as the window draws; any other
// source through the interface.
template <class Source>
floordraw::Winners Draw(const DrawPlan& plan, Source& random) {
  auto winners = floordraw::DrawWinners(plan, random);
  if (!winners) {
    std::fprintf(stderr, "draw cancelled\n");
    std::exit(2);
  }
  return std::move(*winners);
}

// Answers exactly as the generator does, and counts what the draw asked for.
class CountingSource final : public floordraw::RandomSource {
 public:
  explicit CountingSource(std::uint32_t seed) : inner_(seed) {}
  std::uint32_t Below(std::uint64_t n) override {
    ++calls_;
    return inner_.Below(n);
  }
  std::uint64_t calls() const { return calls_; }

 private:
  SplitMixSource inner_;
  std::uint64_t calls_ = 0;
};

double Harmonic(double m) {
  if (m < 1) return 0;
  if (m < 20) {
    double h = 0;
    for (int i = 1; i <= static_cast<int>(m); ++i) h += 1.0 / i;
    return h;
  }
  return std::log(m) + 0.5772156649015329 + 1 / (2 * m) - 1 / (12 * m * m);
}

// Expected candidates for k distinct of n: n (H(n) - H(n - k)).
double ExpectedCandidates(double n, double k) {
  return n * (Harmonic(n) - Harmonic(n - k));
}

// The scan compares each candidate with about as many winners as there are.
double LinearWork(double n, double k) {
  return ExpectedCandidates(n, k) * k;
}

struct Row {
  std::int64_t k = 0;
  std::uint64_t n = 0;
  std::uint64_t candidates = 0;
  double expected_candidates = 0;
  std::uint64_t floor_calls = 0;
  Timing draw;
  Timing floor;
  std::optional<Timing> linear;
  double linear_est_s = 0;
  std::optional<bool> same;
};

Timing MeasureFloor(std::uint64_t n, std::uint64_t calls, int repeats) {
  return Measure(
      [&] {
        SplitMixSource source(kSeed);
        // One Range, as the draw holds: 2^32 mod n is found once, not per call.
        SplitMixSource::Range range(source, n);
        std::uint64_t sum = 0;
        for (std::uint64_t i = 0; i < calls; ++i) sum += range();
        g_sink = g_sink + sum;
      },
      repeats);
}

Row RunCase(std::int32_t start, std::int32_t end, std::int32_t k, bool floor_is_k,
            const Options& opt, std::optional<std::pair<double, double>>& last_linear) {
  Row row;
  const DrawPlan plan = Plan(start, end, k);
  row.k = k;
  row.n = plan.total;
  row.expected_candidates =
      ExpectedCandidates(static_cast<double>(plan.total), static_cast<double>(k));

  {
    CountingSource counting(kSeed);
    const auto winners = Draw(plan, counting);
    row.candidates = counting.calls();
    g_sink = g_sink + static_cast<std::uint32_t>(winners.back());
  }
  row.floor_calls = floor_is_k ? static_cast<std::uint64_t>(k) : row.candidates;

  row.draw = Measure(
      [&] {
        SplitMixSource source(kSeed);
        auto drawn = Draw(plan, source);
        g_sink = g_sink + static_cast<std::uint32_t>(drawn.back());
        return drawn;
      },
      opt.repeats);
  row.floor = MeasureFloor(plan.total, row.floor_calls, opt.repeats);

  const double work = LinearWork(static_cast<double>(plan.total), k);
  if (last_linear) {
    row.linear_est_s = last_linear->first * work / last_linear->second / 1000.0;
  }
  if (!last_linear || row.linear_est_s < kLinearLimitS) {
    std::vector<std::int32_t> scanned;
    row.linear = Measure(
        [&] {
          SplitMixSource source(kSeed);
          scanned = floordraw::testing::LinearScanDraw(plan, source);
          g_sink = g_sink + static_cast<std::uint32_t>(scanned.back());
        },
        opt.quick ? 1 : 3);
    SplitMixSource source(kSeed);
    const auto drawn = Draw(plan, source);
    row.same = std::equal(scanned.begin(), scanned.end(), drawn.begin(), drawn.end());
    last_linear = std::make_pair(row.linear->best_ms, work);
  }
  return row;
}

std::string Fixed(double v, int digits) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", digits, v);
  return buf;
}

void PrintHeader() {
  std::printf("%10s %11s %12s %11s %11s %10s %12s %11s %6s\n", "k", "n", "candidates", "draw ms",
              "floor ms", "draw/floor", "linear ms", "linear/draw", "same");
}

void PrintRow(const Row& r) {
  const std::string linear =
      r.linear ? Fixed(r.linear->best_ms, 2) : "skipped (est. " + Fixed(r.linear_est_s, 0) + " s)";
  const std::string ratio = r.linear ? Fixed(r.linear->best_ms / r.draw.best_ms, 1) + "x" : "-";
  const char* same = r.same ? (*r.same ? "yes" : "no") : "-";
  std::printf("%10lld %11llu %12llu %11.3f %11.3f %9.2fx %12s %11s %6s\n",
              static_cast<long long>(r.k), static_cast<unsigned long long>(r.n),
              static_cast<unsigned long long>(r.candidates), r.draw.best_ms, r.floor.best_ms,
              r.draw.best_ms / r.floor.best_ms, linear.c_str(), ratio.c_str(), same);
  std::fflush(stdout);
}

std::vector<Row> RunGroup(const char* title, bool floor_is_k, const std::vector<std::int32_t>& ks,
                          std::int64_t (*n_of)(std::int32_t), const Options& opt) {
  std::printf("\n%s\n", title);
  PrintHeader();
  std::vector<Row> rows;
  std::optional<std::pair<double, double>> last_linear;
  for (const std::int32_t k : ks) {
    const std::int64_t n = n_of(k);
    // Sparse draws span the whole 32-bit floor range from 0; dense ones start at floor 1.
    const std::int32_t start = n == (std::int64_t{1} << 31) ? 0 : 1;
    const auto end = static_cast<std::int32_t>(start + n - 1);
    rows.push_back(RunCase(start, end, k, floor_is_k, opt, last_linear));
    PrintRow(rows.back());
  }
  return rows;
}

struct MemoryStatus {
  double rss_mb = -1;
  double hwm_mb = -1;
};

MemoryStatus ReadMemory() {
  MemoryStatus status;
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line)) {
    const auto kb = [&] { return std::strtod(line.c_str() + line.find(':') + 1, nullptr) / 1024; };
    if (line.rfind("VmRSS:", 0) == 0)
      status.rss_mb = kb();
    else if (line.rfind("VmHWM:", 0) == 0)
      status.hwm_mb = kb();
  }
  return status;
}

bool ResetPeak() {
  std::ofstream out("/proc/self/clear_refs");
  out << "5";
  out.flush();
  return static_cast<bool>(out);
}

// Comparisons rather than divisions, so sizing the text costs little beside filling it.
std::size_t LineLength(std::int32_t floor) {
  const std::uint32_t magnitude =
      floor < 0 ? 0u - static_cast<std::uint32_t>(floor) : static_cast<std::uint32_t>(floor);
  std::size_t digits = 1;
  for (std::uint32_t power = 10; power <= 1'000'000'000u; power *= 10)
    digits += magnitude >= power ? 1 : 0;
  return floordraw::texts::kResultLinePrefix.size() + (floor < 0 ? 1 : 0) + digits + 2;
}

std::u16string DrawAndFormat(const DrawPlan& plan, bool reserve) {
  SplitMixSource source(kSeed);
  std::u16string memo;
  {
    const auto winners = Draw(plan, source);
    if (reserve) {
      // Sized exactly, so no doubling step ever holds two copies of the text.
      std::size_t length = 0;
      for (const std::int32_t w : winners) length += LineLength(w);
      memo.reserve(length);
    }
    for (const std::int32_t w : winners) {
      floordraw::AppendResultLine(memo, w);
      memo += u"\r\n";
    }
  }
  g_sink = g_sink + memo.size();
  return memo;
}

struct FormatResult {
  bool reserve = false;
  std::int32_t k = 0;
  Timing time;
  double floor_ms = 0;
  std::size_t chars = 0;
  bool peak_ok = false;
  MemoryStatus before, after;
};

// The step alone in a fresh copy of this program: memory the allocator kept
// from earlier runs would otherwise count towards the peak.
void MeasurePeak(FormatResult& result) {
#if defined(__linux__)
  int fds[2];
  if (pipe(fds) != 0) return;
  const pid_t child = fork();
  if (child == 0) {
    dup2(fds[1], STDOUT_FILENO);
    close(fds[0]);
    close(fds[1]);
    const std::string k = std::to_string(result.k);
    const char* mode = result.reserve ? "reserve" : "grow";
    execl("/proc/self/exe", "floordraw_bench", "--peak-of-format", k.c_str(), mode,
          static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  std::string text;
  char buf[256];
  for (ssize_t got; (got = read(fds[0], buf, sizeof buf)) > 0;)
    text.append(buf, static_cast<std::size_t>(got));
  close(fds[0]);
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0)
    return;
  std::istringstream in(text);
  in >> result.before.rss_mb >> result.after.hwm_mb >> result.chars;
  result.peak_ok = static_cast<bool>(in);
#else
  (void)result;
#endif
}

int PeakOfFormat(std::int32_t k, bool reserve) {
  const DrawPlan plan = Plan(0, std::numeric_limits<std::int32_t>::max(), k);
  if (!ResetPeak()) return 1;
  const MemoryStatus before = ReadMemory();
  const std::size_t chars = DrawAndFormat(plan, reserve).size();
  const MemoryStatus after = ReadMemory();
  if (after.hwm_mb < 0) return 1;
  std::printf("%.3f %.3f %zu\n", before.rss_mb, after.hwm_mb, chars);
  return 0;
}

FormatResult RunFormat(std::int32_t k, bool reserve, double floor_ms, const Options& opt) {
  FormatResult result;
  result.reserve = reserve;
  result.k = k;
  result.floor_ms = floor_ms;
  const DrawPlan plan = Plan(0, std::numeric_limits<std::int32_t>::max(), k);
  result.time = Measure([&] { return DrawAndFormat(plan, reserve); }, opt.quick ? 2 : 3);
  MeasurePeak(result);
  return result;
}

void PrintFormat(const FormatResult& f) {
  std::printf(
      "%-38s %10.1f ms %8.2fx floor   peak RSS ",
      f.reserve ? "draw + format, text reserved exactly" : "draw + format, text grows itself",
      f.time.best_ms, f.time.best_ms / f.floor_ms);
  if (f.peak_ok && f.after.hwm_mb >= 0)
    std::printf("%7.1f MiB (baseline %.1f MiB)\n", f.after.hwm_mb, f.before.rss_mb);
  else
    std::printf("n/a (needs Linux with /proc/self/clear_refs)\n");
  std::fflush(stdout);
}

std::string Json(const Timing& t) {
  std::ostringstream out;
  out << "{\"best_ms\": " << t.best_ms << ", \"median_ms\": " << t.median_ms
      << ", \"runs\": " << t.runs << "}";
  return out.str();
}

std::string Json(const Row& r) {
  std::ostringstream out;
  out.precision(17);
  out << "{\"k\": " << r.k << ", \"n\": " << r.n << ", \"candidates\": " << r.candidates
      << ", \"expected_candidates\": " << r.expected_candidates
      << ", \"floor_calls\": " << r.floor_calls << ", \"draw\": " << Json(r.draw)
      << ", \"floor\": " << Json(r.floor)
      << ", \"linear\": " << (r.linear ? Json(*r.linear) : std::string("null"))
      << ", \"linear_est_s\": " << r.linear_est_s
      << ", \"same\": " << (r.same ? (*r.same ? "true" : "false") : "null") << "}";
  return out.str();
}

std::string Json(const FormatResult& f) {
  std::ostringstream out;
  out.precision(17);
  out << "{\"k\": " << f.k << ", \"reserve\": " << (f.reserve ? "true" : "false")
      << ", \"time\": " << Json(f.time) << ", \"floor_ms\": " << f.floor_ms
      << ", \"chars\": " << f.chars << ", \"peak_rss_mib\": "
      << (f.peak_ok ? std::to_string(f.after.hwm_mb) : std::string("null"))
      << ", \"baseline_rss_mib\": " << f.before.rss_mb << "}";
  return out.str();
}

std::string Json(const std::vector<Row>& rows) {
  std::string out = "[";
  for (std::size_t i = 0; i < rows.size(); ++i) out += (i ? ",\n    " : "\n    ") + Json(rows[i]);
  return out + "\n  ]";
}

void Usage(const char* argv0) {
  std::printf(
      "usage: %s [--quick] [--repeats N] [--json FILE]\n"
      "  --quick      sizes up to 10^6 only, fewer repeats\n"
      "  --repeats N  timed runs after the warm-up (best is reported)\n"
      "  --json FILE  also write every figure to FILE\n"
      "  (--peak-of-format K reserve|grow is how the program measures its own peak memory)\n",
      argv0);
}

}  // namespace

int main(int argc, char** argv) {
  Options opt;
  bool repeats_given = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--peak-of-format" && i + 2 < argc) {
      return PeakOfFormat(std::atoi(argv[i + 1]), std::string_view(argv[i + 2]) == "reserve");
    } else if (arg == "--quick") {
      opt.quick = true;
    } else if (arg == "--json" && i + 1 < argc) {
      opt.json = argv[++i];
    } else if (arg == "--repeats" && i + 1 < argc) {
      opt.repeats = std::max(1, std::atoi(argv[++i]));
      repeats_given = true;
    } else {
      Usage(argv[0]);
      return arg == "--help" || arg == "-h" ? 0 : 2;
    }
  }
  if (opt.quick && !repeats_given) opt.repeats = 2;

  const std::int32_t largest = opt.quick ? 1'000'000 : 10'000'000;
  std::vector<std::int32_t> sparse_ks;
  for (std::int32_t k = 1000; k <= largest; k *= 10) sparse_ks.push_back(k);
  const std::vector<std::int32_t> dense_ks = {1000, 10'000, 100'000, 1'000'000};

  std::printf("floordraw_bench: times in ms, best of %d after a warm-up%s\n", opt.repeats,
              opt.quick ? " (--quick)" : "");
  std::printf(
      "floor = the same number of bounded numbers alone, from one SplitMixSource::Range(n);\n"
      "  sparse: k calls, dense: the candidates the draw consumed, counted in an untimed run\n"
      "linear = LinearScanDraw, run while its estimate stays under %.0f s; same = identical "
      "winners from the same seed\n",
      kLinearLimitS);

  const auto sparse = RunGroup(
      "sparse: k winners from 2^31 floors (0..2147483647)", true, sparse_ks,
      [](std::int32_t) { return std::int64_t{1} << 31; }, opt);
  const auto dense = RunGroup(
      "dense: n = 2k+1 floors (1..n)", false, dense_ks,
      [](std::int32_t k) { return 2 * std::int64_t{k} + 1; }, opt);
  const auto worst = RunGroup(
      "worst case: n = k+1 floors (1..n)", false, dense_ks,
      [](std::int32_t k) { return std::int64_t{k} + 1; }, opt);

  std::printf(
      "\ndraw and format every line (\"幸运楼层：%%d\" + \"\\r\\n\" into one u16string), "
      "k = %d from 2^31 floors\n",
      largest);
  const double floor_ms = sparse.back().floor.best_ms;
  const auto reserved = RunFormat(largest, true, floor_ms, opt);
  PrintFormat(reserved);
  const auto grown = RunFormat(largest, false, floor_ms, opt);
  PrintFormat(grown);

  if (!opt.json.empty()) {
    std::ofstream out(opt.json);
    out << "{\n  \"quick\": " << (opt.quick ? "true" : "false")
        << ",\n  \"repeats\": " << opt.repeats << ",\n  \"seed\": " << kSeed
        << ",\n  \"sparse\": " << Json(sparse) << ",\n  \"dense\": " << Json(dense)
        << ",\n  \"worst\": " << Json(worst) << ",\n  \"format\": [" << Json(reserved) << ",\n    "
        << Json(grown) << "]\n}\n";
    if (!out) {
      std::fprintf(stderr, "cannot write %s\n", opt.json.c_str());
      return 1;
    }
  }
  return 0;
}
