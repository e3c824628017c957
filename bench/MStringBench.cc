// MString's searches, replacements, removals, insertions, trims and
// extractions on texts full of matches, at 1 KiB and at 1 MiB, in the C
// locale and in a UTF-8 one, on ASCII text and on mostly 3-byte characters.
// Every operation must be linear in its input (the summary printed after the
// runs gives the time per byte at both sizes and their ratio, which may be at
// most 2), and at 1 MiB take at most twice the time of BM_CountChars, a loop
// counting the characters of the same bytes one at a time.
//
// The text is "%w" repeated, w "a" or "€€€" (three 3-byte characters): a
// match for '%' every few characters. An operation that changes the text
// works on a fresh copy each call; the copy (one allocation and a memcpy) is
// timed with it.
//
// The machine may be shared and the short runs (0.01 s each) see little of
// it, so every figure, the counts' and the operations' alike, is taken the
// same way: an iteration is kSamples samples, each of them enough calls to
// cover 1 MiB (one call at 1 MiB, 1024 at 1 KiB), and its time is that of
// its fastest sample: a sample another process interrupted is dropped rather
// than averaged in. Every figure is thus the time to get through 1 MiB.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "qelLib/MString.h"

namespace {

struct Locale {
  const char* tag;
  const char* name;
};

const Locale kLocales[] = {{"C", "C"}, {"UTF-8", "C.UTF-8"}};

struct Text {
  const char* tag;
  const char* w;  // neither '%' nor a blank
  int wChars;     // characters in w
};

const Text kTexts[] = {{"ascii", "a", 1}, {"3byte", "\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC", 3}};
constexpr int kSizes[] = {1 << 10, 1 << 20};

constexpr int kSamples = 3;  // per iteration, the fastest kept
constexpr std::size_t kSampleBytes = std::size_t{1} << 20;

// Runs call() (on `bytes` bytes) as above and reports each iteration's
// fastest sample as its time (the benchmark uses manual time), and the mean
// of those per byte as the counter "ns_per_byte".
template <class Call>
void timeSamples(benchmark::State& state, std::size_t bytes, Call&& call) {
  using Clock = std::chrono::steady_clock;
  const std::size_t calls = std::max<std::size_t>(1, kSampleBytes / bytes);
  double total = 0;
  for (auto _ : state) {
    double best = 0;
    for (int k = 0; k < kSamples; ++k) {
      const Clock::time_point t0 = Clock::now();
      for (std::size_t c = 0; c < calls; ++c) {
        call();
      }
      const std::chrono::duration<double> t = Clock::now() - t0;
      best = k == 0 ? t.count() : std::min(best, t.count());
    }
    state.SetIterationTime(best);
    total += best;
  }
  const auto sampleBytes = static_cast<double>(calls * bytes);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(calls * bytes));
  state.counters["ns_per_byte"] =
      total * 1e9 / static_cast<double>(state.iterations()) / sampleBytes;
}

std::string repeatTo(const std::string& unit, std::size_t bytes) {
  std::string r;
  r.reserve(bytes + unit.size());
  while (r.size() + unit.size() <= bytes) {
    r += unit;
  }
  return r;
}

struct Input {
  std::string text;      // "%w" repeated
  std::string blanks;    // blanks, w, blanks
  std::string unit;      // "%w"
  std::string nearMiss;  // (w%)^16 then "!": matches often, never fully
  int chars = 0;         // characters of text
};

Input makeInput(const Text& txt, int bytes) {
  Input in;
  const std::string w = txt.w;
  in.unit = "%" + w;
  in.text = repeatTo(in.unit, static_cast<std::size_t>(bytes));
  in.chars = (1 + txt.wChars) * static_cast<int>(in.text.size() / in.unit.size());
  const std::string half(static_cast<std::size_t>(bytes) / 2, ' ');
  in.blanks = half + w + half;
  in.nearMiss = repeatTo(w + "%", 16 * (w.size() + 1)) + "!";
  return in;
}

// One operation: whether it edits (and so needs a fresh copy), which text
// it reads, and the call.
struct Operation {
  const char* name;
  bool edits;
  bool onBlanks;
  std::function<int(MString&, const Input&)> run;
};

const Operation kOperations[] = {
    {"find_string", false, false,
     [](MString& s, const Input& in) { return s.find(in.nearMiss.c_str(), 0); }},
    {"find_from_position", false, false,
     [](MString& s, const Input& in) { return s.find(in.unit.c_str(), in.chars - 3); }},
    {"find_char", false, false, [](MString& s, const Input&) { return s.find('!', 0); }},
    {"removeAll", true, false, [](MString& s, const Input&) { return s.removeAll('%'); }},
    {"replaceAll_char", true, false,
     [](MString& s, const Input&) { return s.replaceAll('%', '#'); }},
    {"replaceAll_growing", true, false,
     [](MString& s, const Input&) { return s.replaceAll("%", "<>"); }},
    {"replaceAll_shrinking", true, false,
     [](MString& s, const Input& in) { return s.replaceAll(in.unit.c_str(), ""); }},
    {"insert", true, false,
     [](MString& s, const Input& in) { return s.insert(in.chars / 2, "!").capacity(); }},
    {"erase", true, false,
     [](MString& s, const Input& in) { return s.erase(1, in.chars - 2).capacity(); }},
    {"substring", false, false,
     [](MString& s, const Input& in) { return s.substring(in.chars / 2, 0).capacity(); }},
    {"right", false, false,
     [](MString& s, const Input& in) { return s.right(in.chars / 2).capacity(); }},
    {"trims", true, true,
     [](MString& s, const Input&) { return s.trimLeft().trimRight().capacity(); }},
    {"reverse", true, false, [](MString& s, const Input&) { return s.reverse().capacity(); }},
};

void runOperation(benchmark::State& state, const Operation& op, const Locale& loc, const Text& txt,
                  int bytes) {
  if (std::setlocale(LC_ALL, loc.name) == nullptr) {
    state.SkipWithError("locale not available");
    return;
  }
  const Input in = makeInput(txt, bytes);
  const std::string& source = op.onBlanks ? in.blanks : in.text;
  MString fixed(source.c_str());
  timeSamples(state, source.size(), [&] {
    if (op.edits) {
      MString s(fixed);
      benchmark::DoNotOptimize(op.run(s, in));
      benchmark::DoNotOptimize(s.cStr());
    } else {
      benchmark::DoNotOptimize(op.run(fixed, in));
    }
  });
  std::setlocale(LC_ALL, "C");
}

// The references: the characters of the same bytes counted by a loop over
// them (those that are not UTF-8 continuation bytes), one byte at a time as
// written (the goal's measure) and as the compiler vectorises it (shown
// beside it).
#if defined(__GNUC__) && !defined(__clang__)
__attribute__((optimize("no-tree-vectorize")))
#endif
std::size_t
countByteAtATime(const char* p, std::size_t n) {
  std::size_t count = 0;
#if defined(__clang__)
#pragma clang loop vectorize(disable) interleave(disable)
#endif
  for (std::size_t i = 0; i < n; ++i) {
    count += (static_cast<unsigned char>(p[i]) & 0xC0) != 0x80;
  }
  return count;
}

std::size_t countVectorised(const char* p, std::size_t n) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < n; ++i) {
    count += (static_cast<unsigned char>(p[i]) & 0xC0) != 0x80;
  }
  return count;
}

void countChars(benchmark::State& state, const Text& txt, int bytes, bool vectorised) {
  const std::string text = makeInput(txt, bytes).text;
  timeSamples(state, text.size(), [&] {
    const char* p = text.data();
    benchmark::DoNotOptimize(p);
    benchmark::DoNotOptimize(vectorised ? countVectorised(p, text.size())
                                        : countByteAtATime(p, text.size()));
  });
}

// Passes every report on to the display reporter the flags chose and keeps
// each run's time per byte for the summary.
class CollectingReporter : public benchmark::BenchmarkReporter {
 public:
  explicit CollectingReporter(benchmark::BenchmarkReporter* display) : display_(display) {}

  bool ReportContext(const Context& context) override { return display_->ReportContext(context); }
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      const auto it = run.counters.find("ns_per_byte");
      if (run.run_type == Run::RT_Iteration && !run.error_occurred && it != run.counters.end()) {
        nsPerByte_[run.benchmark_name()] = it->second.value * 1e9;
      }
    }
    display_->ReportRuns(runs);
  }
  void Finalize() override { display_->Finalize(); }

  // ns per byte of a benchmark, or a negative value when it did not run.
  double nsPerByte(const std::string& name) const {
    const auto it = nsPerByte_.find(name);
    return it == nsPerByte_.end() ? -1 : it->second;
  }

 private:
  benchmark::BenchmarkReporter* display_;
  std::map<std::string, double> nsPerByte_;
};

std::string benchmarkName(const Operation& op, const Locale& loc, const Text& txt, int bytes) {
  return std::string("BM_MString_") + op.name + "/" + loc.tag + "/" + txt.tag + "/" +
         std::to_string(bytes);
}

void printSummary(const CollectingReporter& results) {
  std::printf("\nMString time per byte on texts full of matches (limit: 1 MiB <= 2 x 1 KiB)\n");
  std::printf("%-22s %-6s %-6s %14s %14s %7s\n", "operation", "locale", "text", "1 KiB (ns/B)",
              "1 MiB (ns/B)", "ratio");
  for (const Operation& op : kOperations) {
    for (const Locale& loc : kLocales) {
      for (const Text& txt : kTexts) {
        const double small = results.nsPerByte(benchmarkName(op, loc, txt, kSizes[0]));
        const double large = results.nsPerByte(benchmarkName(op, loc, txt, kSizes[1]));
        if (small <= 0 || large <= 0) {
          continue;  // filtered out or skipped
        }
        const double ratio = large / small;
        std::printf("%-22s %-6s %-6s %14.3f %14.3f %7.2f%s\n", op.name, loc.tag, txt.tag, small,
                    large, ratio, ratio > 2.0 ? "  over the limit" : "");
      }
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  for (const Text& txt : kTexts) {
    for (const bool vectorised : {false, true}) {
      benchmark::RegisterBenchmark(
          (std::string(vectorised ? "BM_CountCharsVectorised/" : "BM_CountChars/") + txt.tag + "/" +
           std::to_string(kSizes[1]))
              .c_str(),
          [&txt, vectorised](benchmark::State& state) {
            countChars(state, txt, kSizes[1], vectorised);
          })
          ->UseManualTime();
    }
  }
  for (const Operation& op : kOperations) {
    for (const Locale& loc : kLocales) {
      for (const Text& txt : kTexts) {
        for (int bytes : kSizes) {
          benchmark::RegisterBenchmark(benchmarkName(op, loc, txt, bytes).c_str(),
                                       [&op, &loc, &txt, bytes](benchmark::State& state) {
                                         runOperation(state, op, loc, txt, bytes);
                                       })
              ->UseManualTime();
        }
      }
    }
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    return 1;
  }
  const std::unique_ptr<benchmark::BenchmarkReporter> display(
      benchmark::CreateDefaultDisplayReporter());
  CollectingReporter collector(display.get());
  benchmark::RunSpecifiedBenchmarks(&collector);
  benchmark::Shutdown();
  printSummary(collector);
  return 0;
}
