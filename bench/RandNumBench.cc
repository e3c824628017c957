// Cost of one draw from the shared random generator, alone and with two or
// eight threads drawing at once (each thread with its own engine, as Java
// objects would be). The goal is under 40 ns per call through JNI from one
// thread; the bare lock pair is measured beside it to show its share.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "foundation/GlobalMutexes.h"
#include "qelLib/MutexMgt.h"
#include "services/RandNum.h"

namespace {

void BM_RandNumRVal(benchmark::State& state) {
  qel::RandNum engine;
  for (auto _ : state) {
    benchmark::DoNotOptimize(engine.rVal());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RandNumRVal)->Threads(1)->Threads(2)->Threads(8)->UseRealTime();

void BM_RandNumRValLimited(benchmark::State& state) {
  qel::RandNum engine;
  engine.limit(10, 20);
  for (auto _ : state) {
    benchmark::DoNotOptimize(engine.rVal());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RandNumRValLimited);

// The lock pair every draw takes, with nothing inside.
void BM_RandomMutexLockUnlock(benchmark::State& state) {
  MutexMgt& mutex = qel::randomMutex();
  for (auto _ : state) {
    mutex.lock();
    mutex.unlock();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RandomMutexLockUnlock)->Threads(1)->Threads(2)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
