// Costs of the diagnostics: a trace point while the trace is off (the goal
// is at most 2 ns), and an error report written to the XML log (the goal is
// at least 50 000 reports per second, with a time per report that does not
// grow with the file: compare the runs after 1 000 and after 100 000 earlier
// reports); opening a message table (a MessageText, as every engine that
// reports does) beside parsing its file, for files of 10 and 100 000 keys:
// the open cost should not grow with the file.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "diagnostics/Debug.h"
#include "diagnostics/LogError.h"
#include "diagnostics/MessageText.h"
#include "diagnostics/StringMap.h"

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

// "Bench<keys>" in the bench installation's Lang directory; its name.
std::string messageFile(int64_t keys) {
  const std::string table = "Bench" + std::to_string(keys);
  const std::string path = benchHome() + "/Lang/" + table + "-English.properties";
  if (!std::filesystem::exists(path)) {
    std::filesystem::create_directories(benchHome() + "/Lang");
    std::ofstream out(path);
    for (int64_t i = 0; i < keys; ++i) {
      out << "ERR_Key" << i << " = The text of message " << i << " with %1 in it.\n";
    }
  }
  return table;
}

void BM_MessageTextOpen(benchmark::State& state) {
  if (benchHome().empty()) {
    state.SkipWithError("no temporary directory");
    return;
  }
  const std::string table = messageFile(state.range(0));
  MessageText first(table.c_str());  // the one parse; every open after it is timed
  for (auto _ : state) {
    MessageText m(table.c_str());
    benchmark::DoNotOptimize(m.status());
  }
}
BENCHMARK(BM_MessageTextOpen)->Arg(10)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_StringMapParse(benchmark::State& state) {
  if (benchHome().empty()) {
    state.SkipWithError("no temporary directory");
    return;
  }
  const std::string table = messageFile(state.range(0));
  for (auto _ : state) {
    StringMap map(table.c_str());
    std::unique_ptr<MHashTable<MString, MString>> t(map.loadedTable());
    benchmark::DoNotOptimize(t.get());
  }
}
BENCHMARK(BM_StringMapParse)->Arg(10)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
