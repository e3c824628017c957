// Cost of one waited-for launch of /bin/true: the process manager against a
// bare posix_spawn + waitpid (the floor for starting a program without
// copying this process). The manager's goal is at most 1.2 times the bare
// spawn. BM_*/1 runs with 1 GiB of touched heap, where a copying fork
// would slow down and a vfork-style start must not. BM_ProcessMgtOpen: one
// process manager made and destroyed (what every NativeProcessMgt costs
// before it runs anything).
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstring>
#include <memory>

#include "process/ProcessMgt.h"

extern char** environ;

namespace {

std::unique_ptr<char[]> ballast;

void setBallast(const benchmark::State& state) {
  if (state.range(0) == 0 || ballast) return;
  constexpr std::size_t kBytes = std::size_t{1} << 30;
  ballast.reset(new char[kBytes]);
  std::memset(ballast.get(), 1, kBytes);
}

void BM_ProcessMgtRunTrue(benchmark::State& state) {
  setBallast(state);
  ProcessMgt p;
  p.setProcessName("/bin/true");
  for (auto _ : state) {
    if (p.runProcess() != 0) state.SkipWithError("launch failed");
  }
}
BENCHMARK(BM_ProcessMgtRunTrue)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_PosixSpawnTrue(benchmark::State& state) {
  setBallast(state);
  char arg0[] = "/bin/true";
  char* argv[] = {arg0, nullptr};
  for (auto _ : state) {
    pid_t pid = 0;
    if (posix_spawn(&pid, "/bin/true", nullptr, nullptr, argv, environ) != 0) {
      state.SkipWithError("posix_spawn failed");
      break;
    }
    int status = 0;
    waitpid(pid, &status, 0);
  }
}
BENCHMARK(BM_PosixSpawnTrue)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_ProcessMgtOpen(benchmark::State& state) {
  for (auto _ : state) {
    auto p = std::make_unique<ProcessMgt>();
    benchmark::DoNotOptimize(p.get());
  }
}
BENCHMARK(BM_ProcessMgtOpen)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
