// MHashTable<MString, MString> beside std::unordered_map<std::string,
// std::string>: inserting, looking up and deleting 100 000 distinct keys.
// Each iteration handles every key once; items/s counts keys.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "qelLib/MHashTable.h"
#include "qelLib/MString.h"

namespace {

// Each iteration handles all of these keys, so the items-per-second figure is iterations times
// this count.
constexpr int kKeys = 100000;

using Table = MHashTable<MString, MString>;
using StdMap = std::unordered_map<std::string, std::string>;

// Keys and values as both string types, built once.
struct Corpus {
  std::vector<std::string> keys;
  std::vector<std::string> values;
  std::vector<MString> mkeys;
  std::vector<MString> mvalues;

  Corpus() {
    keys.reserve(kKeys);
    values.reserve(kKeys);
    mkeys.reserve(kKeys);
    mvalues.reserve(kKeys);
    for (int i = 0; i < kKeys; ++i) {
      // Keys of the kind the message tables hold: a prefix and a number.
      keys.push_back("ERR_Message" + std::to_string(i * 7919 % 1000003));
      values.push_back("The text of message number " + std::to_string(i));
      // Built from the std::string just pushed, so both key forms hold the same bytes at the same
      // index.
      mkeys.emplace_back(keys.back().c_str());
      mvalues.emplace_back(values.back().c_str());
    }
  }
};

const Corpus& corpus() {
  // A function-local static is built on the first call and then shared by every benchmark. The
  // first benchmark to run pays for building it before its timed loop.
  static const Corpus c;
  return c;
}

void fill(Table& t, const Corpus& c) {
  for (int i = 0; i < kKeys; ++i) {
    // Each value is a fresh heap copy, so its allocation counts in the insert time.
    t.insertElement(c.mkeys[i], new MString(c.mvalues[i]));
  }
}

void fill(StdMap& m, const Corpus& c) {
  for (int i = 0; i < kKeys; ++i) {
    // emplace copies both strings, which gives the standard map a comparable allocation per entry.
    m.emplace(c.keys[i], c.values[i]);
  }
}

void countKeys(benchmark::State& state) {
  // For example, 12 iterations report 1 200 000 keys processed.
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kKeys);
}

void BM_QelInsert(benchmark::State& state) {
  const Corpus& c = corpus();
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
    Table t;
    fill(t, c);
    benchmark::DoNotOptimize(t.length());
    state.PauseTiming();  // the destruction is not insertion
    t.wipeOut();
    state.ResumeTiming();
  }
  countKeys(state);
}

void BM_StdInsert(benchmark::State& state) {
  const Corpus& c = corpus();
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
    StdMap m;
    fill(m, c);
    benchmark::DoNotOptimize(m.size());
    state.PauseTiming();
    m.clear();
    state.ResumeTiming();
  }
  countKeys(state);
}

void BM_QelItem(benchmark::State& state) {
  const Corpus& c = corpus();
  Table t;
  // Filled once, outside the timed loop: lookups only read, so one table serves every iteration.
  fill(t, c);
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
    for (int i = 0; i < kKeys; ++i) {
      // DoNotOptimize keeps the compiler from dropping a lookup whose result is otherwise unused.
      benchmark::DoNotOptimize(t.item(c.mkeys[i]));
    }
  }
  countKeys(state);
}

void BM_StdItem(benchmark::State& state) {
  const Corpus& c = corpus();
  StdMap m;
  fill(m, c);
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
    for (int i = 0; i < kKeys; ++i) {
      benchmark::DoNotOptimize(m.find(c.keys[i]));
    }
  }
  countKeys(state);
}

void BM_QelDelete(benchmark::State& state) {
  const Corpus& c = corpus();
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
    state.PauseTiming();
    // Deleting empties the table, so every iteration builds a full one again with the timer
    // paused.
    Table t;
    fill(t, c);
    state.ResumeTiming();
    for (int i = 0; i < kKeys; ++i) {
      // Every key is present exactly once, so each call removes one element.
      t.deleteElement(c.mkeys[i]);
    }
    benchmark::DoNotOptimize(t.length());
  }
  countKeys(state);
}

void BM_StdDelete(benchmark::State& state) {
  const Corpus& c = corpus();
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
    state.PauseTiming();
    StdMap m;
    fill(m, c);
    state.ResumeTiming();
    for (int i = 0; i < kKeys; ++i) {
      m.erase(c.keys[i]);
    }
    benchmark::DoNotOptimize(m.size());
  }
  countKeys(state);
}

// Milliseconds, because one iteration covers all 100 000 keys.
BENCHMARK(BM_QelInsert)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StdInsert)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QelItem)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StdItem)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QelDelete)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StdDelete)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
