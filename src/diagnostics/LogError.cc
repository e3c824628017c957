/*
 * Implements LogError: builds report texts from an explicit message or from the calling thread's
 * pending key and arguments, and sends each report to the XML log, the host report route or
 * stdout. The process-wide state (message table, host and application names, log stream,
 * closing-tag offset) lives in a LogState that is never freed. It is reached through state() and
 * guarded by the error-log mutex, while the two switches are atomics. report() tries the file
 * first when log-to-file is on, then the host, then stdout.
 */
#include "diagnostics/LogError.h"

#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

#include "diagnostics/DiagnosticFile.h"
#include "diagnostics/MessageText.h"
#include "diagnostics/XmlText.h"
#include "foundation/FilePath.h"
#include "foundation/GlobalMutexes.h"
#include "foundation/InstallDirs.h"
#include "foundation/MutexLock.h"
#include "foundation/ReportRoute.h"
#include "foundation/SystemInfo.h"
#include "platform/Clock.h"
#include "platform/Environment.h"
#include "platform/LocalTime.h"
#include "platform/SystemError.h"
#include "platform/TextFiles.h"
#include "qelLib/qelTerminate.h"

using qel::errorLogMutex;
using qel::MutexLock;

namespace {

constexpr const char* kSourceFile = "w:\\CPP\\Src\\core\\qelLib\\LogError";

// Setters store only 0 or 1, whatever nonzero value they are given.
std::atomic<int> gLogToFile{0};
std::atomic<int> gBriefConsole{0};

// Process-wide log state, guarded by the error-log mutex. Never destroyed: a
// thread may still report while the process exits, and every entry is
// flushed as it is written.
struct LogState {
  MessageText* messages = nullptr;  // "InfoStrings", created on first use
  MString hostName;
  bool hostKnown = false;
  MString applicationName = "Unknown";
  FilePath logName;  // the name asked for; the file may carry a suffix
  bool pathComputed = false;
  MString logPath;           // the file created; empty while none is
  MString createFailure;     // why the last attempt created nothing
  MString announcedFailure;  // the log name whose failure the console was told
  qel::port::OutputFile stream;
  bool streamOpen = false;
  std::int64_t closingTagAt = 0;  // where "</logfile>" starts; 0 before the first entry
};

MString withoutSeparators(const char* name) {
  MString out(name);
  out.replaceAll('/', '_');
  out.replaceAll('\\', '_');
  return out;
}

LogState& state() {
  // QEL_APP_NAME is read once, on first use of the state. An unset or empty value keeps "Unknown",
  // and setApplicationName can replace it later.
  static LogState* s = [] {
    auto* fresh = new LogState();
    const char* app = qel::port::environmentValue("QEL_APP_NAME");
    if (app != nullptr && *app != '\0') {
      fresh->applicationName = withoutSeparators(app);
    }
    return fresh;
  }();
  return *s;
}

// The calling thread's pending key and arguments.
struct Pending {
  MString key;
  std::vector<MString> arguments;
};

Pending& pending() {
  // thread_local keeps each thread's pending key and arguments apart, even while threads share one
  // LogError.
  thread_local Pending p;
  return p;
}

MessageText& messages() {
  LogState& s = state();
  if (s.messages == nullptr) {
    // Created lazily. Callers hold the error-log mutex, so only one table is ever made.
    s.messages = new MessageText("InfoStrings");
  }
  return *s.messages;
}

const MString& hostName() {
  LogState& s = state();
  if (!s.hostKnown) {
    s.hostName = computerName();
    s.hostKnown = true;
  }
  return s.hostName;
}

// The text for key and arguments; the shared table's key and arguments are
// set and consumed within this one call, under the error-log mutex.
MString buildText(const MString& key, const std::vector<MString>& arguments) {
  MessageText& m = messages();
  m.setKey(key.cStr());
  for (const MString& a : arguments) {
    m.addArgument(a.cStr());
  }
  return m.buildText();
}

MString takePendingText() {
  Pending& p = pending();
  MString text = buildText(p.key, p.arguments);
  // Cleared after building, so the next keyed report starts with no leftover arguments.
  p.key.clear();
  p.arguments.clear();
  return text;
}

MString currentTime(const char* pattern) {
  return MString(qel::port::formatLocalTime(qel::port::wallTimeNow().seconds, pattern).c_str());
}

void writeConsole(const MString& classMethodLine, const MString& first, const MString& second) {
  const bool brief = gBriefConsole.load(std::memory_order_relaxed) != 0;
  std::string out;
  // Brief output drops the time, the "Class/Method" line and the closing empty line, leaving only
  // the texts.
  if (!brief) {
    out += currentTime("%c").cStr();
    out += '\n';
    out += classMethodLine.cStr();
    out += '\n';
  }
  if (first.cStr() != nullptr) {
    out += first.cStr();
  }
  out += '\n';
  // isEmpty() returns 0 for a non-empty text, so the second line is written only when there is
  // one.
  if (second.isEmpty() == 0) {
    out += second.cStr();
    out += '\n';
  }
  if (!brief) {
    out += '\n';
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  std::fflush(stdout);
}

// A text without the line ends and blanks it may carry at its end (a
// system's error text ends in one).
const char* textOf(const MString& text) { return text.cStr() != nullptr ? text.cStr() : ""; }

std::string trimmedEnd(const MString& text) {
  std::string out = textOf(text);
  while (!out.empty() && (out.back() == '\r' || out.back() == '\n' || out.back() == ' ')) {
    out.pop_back();
  }
  return out;
}

// "Class.method: first", and the second text on a line of its own.
bool offerToHost(const MString& className, const MString& methodName, const MString& first,
                 const MString& second) {
  // Without a host route this returns false, and the caller writes to the console itself.
  if (!qel::reportsToHost()) return false;
  std::string text = std::string(textOf(className)) + "." + textOf(methodName) + ": ";
  text += trimmedEnd(first);
  if (second.isEmpty() == 0) {
    text += '\n';
    text += trimmedEnd(second);
  }
  return qel::offerReport(qel::ReportKind::kError, std::move(text));
}

// False when the log cannot take the entry.
bool writeEntry(const MString& origin, const MString& first, const MString& second) {
  LogState& s = state();
  // A stream that is not open or has failed makes report() fall back to host or console.
  if (!s.streamOpen || !s.stream.good()) {
    return false;
  }
  const char* eol = qel::port::textLineEnd();
  std::string entry;
  entry.append("<errmsg>").append(eol);
  entry.append("<hostName>");
  qel::appendXmlText(entry, hostName().cStr());
  entry.append("</hostName>").append(eol);
  entry.append("<excptMsg>");
  qel::appendXmlText(entry, origin.cStr());
  qel::appendXmlText(entry, first.cStr());
  qel::appendXmlText(entry, second.cStr());
  entry.append("</excptMsg>").append(eol);
  entry.append("<timeStamp>");
  qel::appendXmlText(entry, currentTime("%x|%X").cStr());
  entry.append("</timeStamp>").append(eol);
  entry.append("<stackTrace></stackTrace>").append(eol);
  entry.append("</errmsg>").append(eol);

  // After the first entry, the write starts over the old "</logfile>", so the file stays one
  // well-formed document. The first entry is written right after "<logfile>".
  if (s.closingTagAt != 0) {
    s.stream.seek(s.closingTagAt);
  }
  s.stream.write(entry.data(), entry.size());
  const std::int64_t at = s.stream.position();
  // A position of 0 or less leaves the previous offset in place.
  if (at > 0) {
    s.closingTagAt = at;
  }
  s.stream.write("</logfile>");
  s.stream.write(eol);
  s.stream.flush();
  return true;
}

// Once per log name that could not be created, the console is told which
// file and why before the first report that goes there instead.
void announceConsoleFallback() {
  LogState& s = state();
  const MString name = s.logName.fullPath();
  // Repeated failures for the same log name are announced only once. closeLogFile clears this, as
  // does a different name.
  if (s.announcedFailure == name) {
    return;
  }
  s.announcedFailure = name;
  const MString line = buildText(MString("ERR_LogFileCreate"), {name, s.createFailure});
  if (!offerToHost(MString("LogError"), MString("openLogFile"), line, MString())) {
    const MString withEnd = line + "\n";
    std::fwrite(withEnd.cStr(), 1, static_cast<std::size_t>(withEnd.length()), stdout);
    std::fflush(stdout);
  }
}

}  // namespace

LogError::LogError() : osError_(0), trace_(2) {}

LogError::LogError(const char* className, const char* methodName)
    : className_(className), methodName_(methodName), osError_(0), trace_(2) {}

LogError::~LogError() = default;

LogError& LogError::setClassName(const char* name) {
  className_ = name;
  return *this;
}

LogError& LogError::setMethodName(const char* name) {
  methodName_ = name;
  return *this;
}

LogError& LogError::setMessage(const char* message) {
  MutexLock hold(errorLogMutex());
  message_ = message;
  return *this;
}

LogError& LogError::setMessageKey(const char* key) {
  // keepError spans the locking and table setup, which happen before the caller may read the
  // thread's last system error through setOSError(-1) or logOSError(-1).
  qel::port::PreservedSystemError keepError;
  MutexLock hold(errorLogMutex());
  messages();
  pending().key = key;
  return *this;
}

LogError& LogError::addArgument(const char* argument) {
  qel::port::PreservedSystemError keepError;
  MutexLock hold(errorLogMutex());
  messages();
  pending().arguments.emplace_back(argument);
  return *this;
}

LogError& LogError::setOSError(int code) {
  // The system error is read before locking, which could change it.
  const std::uint32_t value =
      code == -1 ? qel::port::lastSystemError() : static_cast<std::uint32_t>(code);
  MutexLock hold(errorLogMutex());
  osError_ = value;
  return *this;
}

bool LogError::checkNames(int classLine, int methodLine) const {
  // A blank class or method name ends the process through qelTerminate, so a report always names
  // its origin.
  if (className_.isEmpty() != 0) {
    qelTerminate(kSourceFile, classLine, "Class Name is blank.");
  }
  if (methodName_.isEmpty() != 0) {
    qelTerminate(kSourceFile, methodLine, "Method Name is blank.");
  }
  return true;
}

void LogError::report(const MString& first, const MString& second) {
  const MString origin = MString("(") + className_ + "." + methodName_ + ")";
  if (logToFile() != 0) {
    if (Debug::isOn() != 0) {
      Debug::trace("Open LOG file for error logging.", 2);
    }
    // If the file cannot be opened or the entry cannot be written, control falls through to the
    // host and console path below.
    if (openLogFile() != 0 && writeEntry(origin, first, second)) {
      return;
    }
    // A report is never lost: it goes where it would with log-to-file off.
    announceConsoleFallback();
  }
  if (!offerToHost(className_, methodName_, first, second)) {
    writeConsole(MString("Class: ") + className_ + "  Method: " + methodName_, first, second);
  }
}

void LogError::logAppError() {
  checkNames(239, 240);
  {
    MutexLock hold(errorLogMutex());
    if (Debug::isOn() != 0) {
      Debug::traceEntry("LogError::logAppError", 3);
    }
    // An explicit message takes priority and leaves the pending key and arguments for a later
    // report. The message is cleared after every report.
    const MString text = message_.isEmpty() == 0 ? message_ : takePendingText();
    report(text, MString());
    message_.clear();
  }
  if (Debug::isOn() != 0) {
    Debug::traceExit("LogError::logAppError", 3);
  }
}

void LogError::logOSError(int code) {
  // Read before anything else can change it.
  const std::uint32_t value =
      code == -1 ? qel::port::lastSystemError() : static_cast<std::uint32_t>(code);
  checkNames(310, 311);
  MutexLock hold(errorLogMutex());
  if (Debug::isOn() != 0) {
    Debug::traceEntry("LogError::logOSError", 3);
  }
  osError_ = value;
  // The system's text comes first and the pending keyed text second. The code is reset to 0
  // afterwards.
  const MString systemText = osErrorText(osError_);
  const MString text = takePendingText();
  report(systemText, text);
  message_.clear();
  osError_ = 0;
  if (Debug::isOn() != 0) {
    Debug::traceExit("LogError::logOSError", 3);
  }
}

void LogError::logAppErrorWith(const char* key, std::initializer_list<const char*> arguments) {
  checkNames(239, 240);
  MutexLock hold(errorLogMutex());
  std::vector<MString> args;
  for (const char* a : arguments) {
    args.emplace_back(a);
  }
  // Builds the text directly, so the thread's pending key and arguments stay as they were.
  report(buildText(MString(key), args), MString());
}

int LogError::openLogFile() {
  MutexLock hold(errorLogMutex());
  const bool tracing = Debug::isOn() != 0;
  if (tracing) {
    Debug::traceEntry("LogError::openLogFile", 3);
  }
  LogState& s = state();
  // While the log is open, nothing is done and the result is 1. With log-to-file off and nothing
  // open, the result is 0.
  if (!s.streamOpen && logToFile() != 0) {
    // The name, including its timestamp, is fixed once per open cycle, so each retry after a
    // failure asks for the same name. Only closeLogFile resets it.
    if (!s.pathComputed) {
      s.logName = FilePath();
      s.logName.setDirectory(InstallDirs(1).logDir().cStr());
      s.logName.setFname(logFileName().cStr()).setExt("xml");
      s.pathComputed = true;
    }
    const qel::DiagnosticFile file = qel::createDiagnosticFile(s.stream, s.logName);
    if (file.created) {
      s.logPath = file.path;
      if (tracing) {
        Debug::traceText(MString("Log File: ") + s.logPath, 2);
      }
      const char* eol = qel::port::textLineEnd();
      s.stream.write("<?xml version=\"1.0\"?>");
      s.stream.write(eol);
      s.stream.write("<logfile>");
      s.stream.write(eol);
      s.stream.flush();
      // An error while writing the header leaves the log closed. The next report then retries
      // creation, and the name's suffix search moves past the file that was just made.
      s.streamOpen = s.stream.good();
      s.closingTagAt = 0;
    } else {
      // Kept for announceConsoleFallback's message.
      s.createFailure = osErrorText(file.error);
    }
  }
  if (tracing) {
    Debug::traceExit("LogError::openLogFile", 3);
  }
  return s.streamOpen ? 1 : 0;
}

MString LogError::osErrorText(std::uint32_t code) {
  const std::string text = qel::port::systemErrorText(code);
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Drops every line feed except a leading one. For example, "a\nb\n" becomes "ab".
    if (i == 0 || text[i] != '\n') {
      out += text[i];
    }
  }
  return MString(out.c_str());
}

MString LogError::logFileName() {
  MutexLock hold(errorLogMutex());
  // Separators in the user, application and host names become "_" so that the result stays a
  // single file name.
  MString name = withoutSeparators(currentUserName().cStr());
  name.append('$').append(state().applicationName.cStr()).append('$');
  name.append(withoutSeparators(hostName().cStr()).cStr()).append('$');
  name.append(currentTime("%Y%m%d%H%M%S").cStr());
  return name;
}

void LogError::setLogToFile(int on) { gLogToFile.store(on != 0 ? 1 : 0); }
int LogError::logToFile() { return gLogToFile.load(std::memory_order_relaxed); }
void LogError::setBriefConsole(int on) { gBriefConsole.store(on != 0 ? 1 : 0); }
int LogError::briefConsole() { return gBriefConsole.load(std::memory_order_relaxed); }

void LogError::setApplicationName(const char* name) {
  MutexLock hold(errorLogMutex());
  const MString clean = withoutSeparators(name);
  // A name that is empty after cleaning falls back to "Unknown".
  state().applicationName = clean.isEmpty() != 0 ? MString("Unknown") : clean;
}

MString LogError::applicationName() {
  MutexLock hold(errorLogMutex());
  return state().applicationName;
}

MString LogError::logFilePath() {
  MutexLock hold(errorLogMutex());
  return state().logPath;
}

void LogError::closeLogFile() {
  MutexLock hold(errorLogMutex());
  LogState& s = state();
  s.stream.close();
  s.streamOpen = false;
  // Clearing pathComputed makes the next open build a new name with a fresh timestamp.
  s.pathComputed = false;
  s.logPath.clear();
  s.announcedFailure.clear();
  s.closingTagAt = 0;
}
