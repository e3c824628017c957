// Debug: the library's diagnostic trace.
//
// One line per event: the local time of day with milliseconds, the calling
// thread's id and a text, "14:03:07.045|00001A2C|Creating Process ...". Lines
// go to the standard error stream, or, with trace-to-file on, to a trace file
// in the log directory ("Debug-" + the executable's name + "-%Y%m%d-%H%M%S"
// + ".dbg", private to its owner, created new with a suffix when the name is
// taken: see DiagnosticFile.h), opened by the first line that needs it.
//
// All state is process-wide. Two switches, trace on and trace to file, start
// off (see DiagnosticSwitches.h for how they are set); while the trace is off
// no call writes anything. A call is carried out when its level is at least
// the threshold (2 unless a Debug object said otherwise); the library traces
// method entries and exits at level 3 and progress texts at level 2. Callers
// ask isOn() before composing a text: one atomic read.
//
// A trace file that cannot be created is reported once to the error log
// ("ERR_FileCreate" with the file name), after the trace lock is released;
// its lines are then dropped until debugToFile(0) follows a successful open.
//
// Tracing never changes the calling thread's last system error.
//
// Thread safety: every member may be called from any thread; lines from
// different threads never interleave.
#ifndef QEL_DIAGNOSTICS_DEBUG_H_
#define QEL_DIAGNOSTICS_DEBUG_H_

#include <atomic>

#include "qelLib/MString.h"

class Debug {
 public:
  // Sets the process-wide threshold to level.
  explicit Debug(int level);
  virtual ~Debug();
  Debug(const Debug&) = default;
  Debug& operator=(const Debug&) = default;

  static int isOn() { return traceOn_.load(std::memory_order_relaxed); }
  static void trace(const char* text, int level);
  // trace(text, 2) when level reaches the threshold.
  static void traceText(const MString& text, int level);
  // The entry marker ("-" * 32 + "> ") or exit marker ("<" + "-" * 32 + " ")
  // and the method name, at level 2, when level reaches the threshold.
  static void traceEntry(const char* method, int level);
  static void traceExit(const char* method, int level);
  // 1: opens the trace file unless it is open or an open was already tried.
  // 0: closes an open trace file, so that a later line opens a new one.
  static void debugToFile(int flag);

  static void setTraceOn(int on);
  static void setTraceToFile(int on);
  static int traceToFile() { return traceToFile_.load(std::memory_order_relaxed); }
  static int threshold() { return threshold_.load(std::memory_order_relaxed); }
  // The path of the open trace file; empty when none is open.
  static MString traceFilePath();

  // The line for text as trace() writes it, without the line end.
  static MString traceLine(const char* text);

 private:
  static std::atomic<int> traceOn_;
  static std::atomic<int> traceToFile_;
  static std::atomic<int> threshold_;
};

#endif  // QEL_DIAGNOSTICS_DEBUG_H_
