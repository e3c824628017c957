// Costs of the diagnostics: a trace point while the trace is off (the goal
// is at most 2 ns), and an error report written to the XML log (the goal is
// at least 50 000 reports per second, with a time per report that does not
// grow with the file: compare the runs after 1 000 and after 100 000 earlier
// reports).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "diagnostics/Debug.h"
#include "diagnostics/LogError.h"

namespace {

void BM_DisabledTracePoint(benchmark::State& state) {
  Debug::setTraceOn(0);
  for (auto _ : state) {
    if (Debug::isOn() != 0) {
      Debug::trace("never", 2);
    }
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_DisabledTracePoint);

// A private installation root whose Log directory receives the XML logs.
const std::string& benchHome() {
  static const std::string home = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "qelbench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return std::string();
    std::filesystem::create_directories(pattern + "/Log");
    setenv("ZKHome", pattern.c_str(), 1);
    return pattern;
  }();
  return home;
}

void BM_XmlReport(benchmark::State& state) {
  if (benchHome().empty()) {
    state.SkipWithError("no temporary directory");
    return;
  }
  LogError::closeLogFile();
  LogError::setLogToFile(1);
  LogError log("Bench", "report");
  for (int64_t i = 0; i < state.range(0); ++i) {
    log.setMessageKey("ERR_CreateProcess").addArgument("/usr/bin/tool").logAppError();
  }
  for (auto _ : state) {
    log.setMessageKey("ERR_CreateProcess").addArgument("/usr/bin/tool").logAppError();
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["file_bytes"] =
      static_cast<double>(std::filesystem::file_size(LogError::logFilePath().cStr()));
  const std::string path = LogError::logFilePath().cStr();
  LogError::closeLogFile();
  std::filesystem::remove(path);
}
BENCHMARK(BM_XmlReport)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
