#include "diagnostics/Debug.h"

#include <cstdio>
#include <string>

#include "diagnostics/DiagnosticFile.h"
#include "diagnostics/LogError.h"
#include "foundation/FilePath.h"
#include "foundation/GlobalMutexes.h"
#include "foundation/InstallDirs.h"
#include "foundation/MutexLock.h"
#include "foundation/ReportRoute.h"
#include "foundation/SystemInfo.h"
#include "platform/Clock.h"
#include "platform/LocalTime.h"
#include "platform/SystemError.h"
#include "platform/TextFiles.h"

std::atomic<int> Debug::traceOn_{0};
std::atomic<int> Debug::traceToFile_{0};
std::atomic<int> Debug::threshold_{2};

namespace {

constexpr const char* kEntryMarker = "--------------------------------> ";
constexpr const char* kExitMarker = "<-------------------------------- ";

// The trace file and its flags, guarded by the trace mutex. Never destroyed:
// a thread may still trace while the process exits, and every line is
// flushed as it is written, so nothing is lost by not closing it.
struct TraceFile {
  qel::port::OutputFile file;
  MString path;
  bool open = false;
  bool attempted = false;
};

TraceFile& traceFile() {
  static auto* state = new TraceFile();
  return *state;
}

FilePath traceFileName() {
  InstallDirs dirs(1);
  FilePath path;
  path.setDirectory(dirs.logDir().cStr());
  const std::string stamp =
      qel::port::formatLocalTime(qel::port::wallTimeNow().seconds, "-%Y%m%d-%H%M%S");
  path.setFname((MString("Debug-") + dirs.moduleName() + stamp.c_str()).cStr()).setExt("dbg");
  return path;
}

// Opens the trace file unless it is open or was tried; the caller holds the
// trace mutex. Returns the name of a file that could not be created, or an
// empty text.
MString openLocked() {
  TraceFile& t = traceFile();
  if (t.open || t.attempted) {
    return MString();
  }
  t.attempted = true;
  const qel::DiagnosticFile file = qel::createDiagnosticFile(t.file, traceFileName());
  if (!file.created) {
    return file.path;
  }
  t.open = true;
  t.path = file.path;
  return MString();
}

// Made outside the trace lock: the error log traces while holding its own
// lock, so the two are always taken error log first.
void reportFailedOpen(const MString& name) {
  if (name.isEmpty() != 0) {
    return;
  }
  LogError log("Debug", "debugToFile");
  log.logAppErrorWith("ERR_FileCreate", {name.cStr()});
}

}  // namespace

Debug::Debug(int level) { threshold_.store(level, std::memory_order_relaxed); }

Debug::~Debug() = default;

void Debug::setTraceOn(int on) { traceOn_.store(on != 0 ? 1 : 0, std::memory_order_relaxed); }

void Debug::setTraceToFile(int on) {
  traceToFile_.store(on != 0 ? 1 : 0, std::memory_order_relaxed);
}

MString Debug::traceLine(const char* text) {
  const qel::port::WallTime now = qel::port::wallTimeNow();
  // Time and milliseconds come from one reading of the clock, so a line
  // never shows the milliseconds of the next second.
  std::string line = qel::port::formatLocalTime(now.seconds, "%H:%M:%S.");
  char millis[8];
  std::snprintf(millis, sizeof millis, "%03d", now.millis % 1000);
  line += millis;
  line += '|';
  line += threadIdText().cStr();
  line += '|';
  line += text != nullptr ? text : "";
  return MString(line.c_str());
}

void Debug::trace(const char* text, int level) {
  if (level < threshold() || isOn() == 0) {
    return;
  }
  qel::port::PreservedSystemError keepError;
  MString failed;
  {
    qel::MutexLock hold(qel::traceMutex());
    TraceFile& t = traceFile();
    const bool toFile = traceToFile() != 0;
    if (toFile && !t.open) {
      failed = openLocked();
    }
    MString line = traceLine(text);
    if (!toFile && qel::offerReport(qel::ReportKind::kTrace, line.cStr())) {
      // handed to the host's logging
    } else if (!toFile) {
      line.append('\n');
      std::fwrite(line.cStr(), 1, static_cast<std::size_t>(line.length()), stderr);
      std::fflush(stderr);
    } else if (t.open) {
      t.file.write(line.cStr());
      t.file.write(qel::port::textLineEnd());
      t.file.flush();
    }
  }
  reportFailedOpen(failed);
}

void Debug::traceText(const MString& text, int level) {
  if (level >= threshold()) {
    trace(text.cStr(), 2);
  }
}

void Debug::traceEntry(const char* method, int level) {
  if (level >= threshold()) {
    traceText(MString(kEntryMarker) + method, 2);
  }
}

void Debug::traceExit(const char* method, int level) {
  if (level >= threshold()) {
    traceText(MString(kExitMarker) + method, 2);
  }
}

void Debug::debugToFile(int flag) {
  qel::port::PreservedSystemError keepError;
  MString failed;
  {
    qel::MutexLock hold(qel::traceMutex());
    TraceFile& t = traceFile();
    if (flag != 0) {
      failed = openLocked();
    } else if (t.open) {
      t.file.close();
      t.path.clear();
      t.open = false;
      t.attempted = false;
    }
  }
  reportFailedOpen(failed);
}

MString Debug::traceFilePath() {
  qel::MutexLock hold(qel::traceMutex());
  return traceFile().path;
}
