// Cost of one identifier: the text form as ZKID.getOne and ZKID.getMany make
// it (everything but the JNI calls), the two generators alone, and the text
// conversion alone. The Java goal is getMany at 1.5 times, and getOne at
// least at, the rate of UUID.randomUUID().toString() (about 4.5 million per
// second here), so the native share must stay a small part of ~150 ns.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/UuidGenerator.h"
#include "services/UuidMgt.h"
#include "services/ZkidCalls.h"

namespace {

void BM_GetOneText(benchmark::State& state) {
  qel::UuidText text{};
  for (auto _ : state) {
    benchmark::DoNotOptimize(qel::zkid::getOne(text));
    benchmark::DoNotOptimize(text.chars);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetOneText)->Threads(1)->Threads(2)->UseRealTime();

// Per identifier, filling chunks of 256 as the JNI layer does.
void BM_GetManyTexts(benchmark::State& state) {
  std::vector<qel::UuidText> chunk(256);
  for (auto _ : state) {
    qel::zkid::getMany(chunk.data(), static_cast<int>(chunk.size()));
    benchmark::DoNotOptimize(chunk.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(chunk.size()));
}
BENCHMARK(BM_GetManyTexts);

void BM_GetOneGid(benchmark::State& state) {
  unsigned char gid[16];
  for (auto _ : state) {
    benchmark::DoNotOptimize(qel::zkid::getOneGid(gid));
    benchmark::DoNotOptimize(gid);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetOneGid);

void BM_TimeGenerator(benchmark::State& state) {
  qel::port::Uuid u{};
  for (auto _ : state) {
    benchmark::DoNotOptimize(qel::port::createTimeUuid(&u));
    benchmark::DoNotOptimize(u);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TimeGenerator)->Threads(1)->Threads(2)->UseRealTime();

void BM_RandomGenerator(benchmark::State& state) {
  qel::port::Uuid u{};
  for (auto _ : state) {
    benchmark::DoNotOptimize(qel::port::createRandomUuid(&u));
    benchmark::DoNotOptimize(u);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RandomGenerator);

void BM_GidToText(benchmark::State& state) {
  const unsigned char gid[16] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                                 0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};
  qel::UuidText text{};
  for (auto _ : state) {
    qel::gidToText(gid, text);
    benchmark::DoNotOptimize(text.chars);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GidToText);

void BM_ValidateUuid(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(qel::zkid::validateUuid("00112233-4455-6677-8899-AABBCCDDEEFF"));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ValidateUuid);

}  // namespace

BENCHMARK_MAIN();
