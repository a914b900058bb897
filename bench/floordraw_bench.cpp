// Timings of the draw beside the cost of its random numbers alone and beside
// the plain reference it must agree with: the quadratic scan for a draw by
// rejection, a shuffle of every floor for a shuffled draw.
#include <algorithm>
#include <array>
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

#include "core/draw/draw.h"
#include "core/draw/random.h"
#include "platform/memory.h"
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
  bool smallPages = false;
  // --draw: one shape's draw alone, for a peer timed alternately with it.
  std::optional<std::array<std::int32_t, 3>> draw;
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

Timing MeasureDraw(const DrawPlan& plan, int repeats) {
  return Measure(
      [&] {
        SplitMixSource source(kSeed);
        auto drawn = Draw(plan, source);
        g_sink = g_sink + static_cast<std::uint32_t>(drawn.back());
        return drawn;
      },
      repeats);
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

// How the draw goes about a plan's shape.
const char* Method(const DrawPlan& plan) {
  if (!floordraw::UseShuffle(plan)) return "reject";
  return plan.total <= floordraw::kCachedShuffle ? "shuffle" : "buckets";
}

struct Row {
  std::string method;
  std::int64_t k = 0;
  std::uint64_t n = 0;
  std::uint64_t candidates = 0;
  double expected_candidates = 0;
  std::uint64_t floor_calls = 0;
  Timing draw;
  Timing floor;
  Timing store;
  std::optional<Timing> linear;
  double linear_est_s = 0;
  std::optional<bool> same;
};

Timing MeasureFloor(const DrawPlan& plan, std::uint64_t calls, int repeats) {
  if (floordraw::UseShuffle(plan)) {
    // A shuffle's bound shrinks by one at each step.
    return Measure(
        [&] {
          SplitMixSource source(kSeed);
          std::uint64_t sum = 0;
          for (std::uint64_t i = 0; i < calls; ++i) sum += source.Below(plan.total - i);
          g_sink = g_sink + sum;
        },
        repeats);
  }
  return Measure(
      [&] {
        SplitMixSource source(kSeed);
        // One Range, as the draw holds: 2^32 mod n is found once, not per call.
        SplitMixSource::Range range(source, plan.total);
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
  row.method = Method(plan);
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
  const bool shuffled = floordraw::UseShuffle(plan);
  row.floor_calls = floor_is_k || shuffled ? static_cast<std::uint64_t>(k) : row.candidates;

  row.draw = MeasureDraw(plan, opt.repeats);
  row.floor = MeasureFloor(plan, row.floor_calls, opt.repeats);
  // What any method pays to hold the winners: fresh storage written once.
  row.store = Measure(
      [&] {
        floordraw::Winners winners(static_cast<std::size_t>(k));
        for (std::int32_t i = 0; i < k; ++i) winners[static_cast<std::size_t>(i)] = i;
        g_sink = g_sink + static_cast<std::uint32_t>(winners.back());
        return winners;
      },
      opt.repeats);

  // The references of a shuffle take time in proportion to the floors.
  const double work =
      shuffled ? static_cast<double>(plan.total) : LinearWork(static_cast<double>(plan.total), k);
  if (shuffled) last_linear.reset();
  if (last_linear) {
    row.linear_est_s = last_linear->first * work / last_linear->second / 1000.0;
  }
  if (!last_linear || row.linear_est_s < kLinearLimitS) {
    std::vector<std::int32_t> scanned;
    row.linear = Measure(
        [&] {
          SplitMixSource source(kSeed);
          scanned = floordraw::testing::ReferenceDraw(plan, source);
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
  std::printf("%10s %11s %8s %12s %11s %11s %10s %10s %12s %11s %6s\n", "k", "n", "method",
              "numbers", "draw ms", "floor ms", "draw/floor", "store ms", "ref ms", "ref/draw",
              "same");
}

void PrintRow(const Row& r) {
  const std::string linear =
      r.linear ? Fixed(r.linear->best_ms, 2) : "skipped (est. " + Fixed(r.linear_est_s, 0) + " s)";
  const std::string ratio = r.linear ? Fixed(r.linear->best_ms / r.draw.best_ms, 1) + "x" : "-";
  const char* same = r.same ? (*r.same ? "yes" : "no") : "-";
  std::printf("%10lld %11llu %8s %12llu %11.3f %11.3f %9.2fx %10.3f %12s %11s %6s\n",
              static_cast<long long>(r.k), static_cast<unsigned long long>(r.n), r.method.c_str(),
              static_cast<unsigned long long>(r.candidates), r.draw.best_ms, r.floor.best_ms,
              r.draw.best_ms / r.floor.best_ms, r.store.best_ms, linear.c_str(), ratio.c_str(),
              same);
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

std::string Json(const Timing& t) {
  std::ostringstream out;
  out << "{\"best_ms\": " << t.best_ms << ", \"median_ms\": " << t.median_ms
      << ", \"runs\": " << t.runs << "}";
  return out.str();
}

std::string Json(const Row& r) {
  std::ostringstream out;
  out.precision(17);
  out << "{\"method\": \"" << r.method << "\", \"k\": " << r.k << ", \"n\": " << r.n
      << ", \"candidates\": " << r.candidates
      << ", \"expected_candidates\": " << r.expected_candidates
      << ", \"floor_calls\": " << r.floor_calls << ", \"draw\": " << Json(r.draw)
      << ", \"floor\": " << Json(r.floor) << ", \"store\": " << Json(r.store)
      << ", \"linear\": " << (r.linear ? Json(*r.linear) : std::string("null"))
      << ", \"linear_est_s\": " << r.linear_est_s
      << ", \"same\": " << (r.same ? (*r.same ? "true" : "false") : "null") << "}";
  return out.str();
}

std::string Json(const std::vector<Row>& rows) {
  std::string out = "[";
  for (std::size_t i = 0; i < rows.size(); ++i) out += (i ? ",\n    " : "\n    ") + Json(rows[i]);
  return out + "\n  ]";
}

void Usage(const char* argv0) {
  std::printf(
      "usage: %s [--quick] [--small-pages] [--repeats N] [--json FILE | --draw START END COUNT]\n"
      "  --quick        sizes up to 10^6 only, fewer repeats\n"
      "  --small-pages  large blocks not backed by large pages\n"
      "  --repeats N    timed runs after the warm-up (best is reported)\n"
      "  --json FILE    also write every figure to FILE\n"
      "  --draw START END COUNT  time that draw alone; print its best ms\n",
      argv0);
}

}  // namespace

int main(int argc, char** argv) {
  Options opt;
  bool repeats_given = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--quick") {
      opt.quick = true;
    } else if (arg == "--small-pages") {
      opt.smallPages = true;
    } else if (arg == "--draw" && i + 3 < argc) {
      opt.draw = {std::atoi(argv[i + 1]), std::atoi(argv[i + 2]), std::atoi(argv[i + 3])};
      i += 3;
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
  // As the program itself does, unless asked to show what large pages save.
  if (!opt.smallPages) floordraw::platform::UseLargePages();
  if (opt.draw) {
    const auto [start, end, count] = *opt.draw;
    std::printf("%.6f\n", MeasureDraw(Plan(start, end, count), opt.repeats).best_ms);
    return 0;
  }

  const std::int32_t largest = opt.quick ? 1'000'000 : 10'000'000;
  std::vector<std::int32_t> sparse_ks;
  for (std::int32_t k = 1000; k <= largest; k *= 10) sparse_ks.push_back(k);
  std::vector<std::int32_t> dense_ks;
  for (std::int32_t k = 1000; k <= largest; k *= 10) dense_ks.push_back(k);

  std::printf("floordraw_bench: times in ms, best of %d after a warm-up%s\n", opt.repeats,
              opt.quick ? " (--quick)" : "");
  std::printf(
      "method: reject = candidates drawn again on repeats; shuffle = partial Fisher-Yates;\n"
      "  buckets = the shuffle in 256 buckets that each fit the cache\n"
      "numbers = what the draw asked of the generator, counted in an untimed run\n"
      "floor = bounded numbers alone: k, or the candidates of a draw by rejection\n"
      "store = k winners' storage, fresh, written once: what holding them costs any method\n"
      "ref = the plain reference for the method (the linear scan, run while its estimate stays\n"
      "  under %.0f s, or a shuffle of every floor); same = identical winners from the same "
      "seed\n",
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

  if (!opt.json.empty()) {
    std::ofstream out(opt.json);
    out << "{\n  \"quick\": " << (opt.quick ? "true" : "false")
        << ",\n  \"repeats\": " << opt.repeats << ",\n  \"seed\": " << kSeed
        << ",\n  \"sparse\": " << Json(sparse) << ",\n  \"dense\": " << Json(dense)
        << ",\n  \"worst\": " << Json(worst) << "\n}\n";
    if (!out) {
      std::fprintf(stderr, "cannot write %s\n", opt.json.c_str());
      return 1;
    }
  }
  return 0;
}
