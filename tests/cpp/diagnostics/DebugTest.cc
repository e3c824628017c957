/*
 * Checks Debug tracing: silence while tracing is off or a trace is below the active level, the
 * line layout on standard error, the trace file written under the Log directory of the fixture's
 * installation root, and a single console report when that file cannot be created.
 * DiagnosticsFixture turns every switch off before and after each test, so the tests do not depend
 * on their order.
 */
#include "diagnostics/Debug.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <regex>
#include <string>

#include "DiagnosticsFixture.h"
#include "foundation/PathStyle.h"
#include "foundation/SystemInfo.h"
#include "platform/TextFiles.h"

namespace {

// text as a regular expression that matches exactly it (paths hold
// backslashes on Windows).
std::string literal(const std::string& text) {
  // Escapes every non-alphanumeric character; for example, "a.b" becomes "a\.b". The unsigned char
  // cast keeps isalnum away from negative values.
  std::string out;
  for (const char c : text) {
    if (std::isalnum(static_cast<unsigned char>(c)) == 0) out += '\\';
    out += c;
  }
  return out;
}

const std::string kSep = literal(qel::pathSeparatorText(qel::kNativePathStyle));

using DebugTest = DiagnosticsFixture;

// Turning file tracing on and off while tracing is off must not create a file, so the trace file
// path stays empty.
TEST_F(DebugTest, SilentWhileOffOrBelowThreshold) {
  testing::internal::CaptureStderr();
  Debug::trace("off", 3);
  Debug::traceEntry("X::y", 3);
  Debug::setTraceToFile(1);
  Debug::trace("off, to file", 3);
  Debug::setTraceToFile(0);
  Debug::setTraceOn(1);
  // With a level-2 Debug alive, a trace at level 1 prints nothing, while the next test shows
  // level-2 traces do print.
  Debug level2(2);
  Debug::trace("below the threshold", 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_TRUE(Debug::traceFilePath().isEmpty());
}

// Each line is a time with milliseconds, then the thread id, then the text. Entry lines are 32
// dashes then "> ", and exit lines are "<" then 32 dashes. errno must survive the calls.
TEST_F(DebugTest, LinesOnStandardError) {
  Debug::setTraceOn(1);
  Debug level2(2);
  testing::internal::CaptureStderr();
  errno = EACCES;
  Debug::traceEntry("ProcessMgt::executeProc", 3);
  Debug::trace("Creating Process as DEFAULT User.", 2);
  Debug::traceExit("ProcessMgt::executeProc", 3);
  EXPECT_EQ(errno, EACCES) << "tracing changed the last system error";
  const std::string out = testing::internal::GetCapturedStderr();
  const std::string stamp =
      R"(\d\d:\d\d:\d\d\.\d{3}\|)" + std::string(threadIdText().cStr()) + R"(\|)";
  const std::regex want(stamp + "-{32}> ProcessMgt::executeProc\n" + stamp +
                        "Creating Process as DEFAULT User\\.\n" + stamp +
                        "<-{32} ProcessMgt::executeProc\n");
  EXPECT_TRUE(std::regex_match(out, want)) << out;
}

// With tracing sent to a file, standard error stays empty. The file is named Debug-<something>-<8
// digits>-<6 digits>.dbg, and each line ends in the platform's text line end.
TEST_F(DebugTest, TraceFileInTheLogDirectory) {
  tree_.makeDir("Log");
  Debug::setTraceOn(1);
  Debug::setTraceToFile(1);
  testing::internal::CaptureStderr();
  Debug::trace("first", 2);
  Debug::trace("second", 2);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  const std::string path = Debug::traceFilePath().cStr();
  EXPECT_TRUE(std::regex_match(
      path, std::regex(literal(tree_.path("Log")) + kSep + "Debug-.+-\\d{8}-\\d{6}\\.dbg")))
      << path;
  const std::string eol = qel::port::textLineEnd();
  EXPECT_TRUE(
      std::regex_match(slurp(path), std::regex("\\S+\\|first" + eol + "\\S+\\|second" + eol)));
}

// Three traces yield exactly one LogError-style report on standard output and nothing on standard
// error, so later failures are silent.
TEST_F(DebugTest, UncreatableTraceFileIsReportedOnceThenSilent) {
  // Log is a file, not a directory.
  tree_.makeFile("Log");
  Debug::setTraceOn(1);
  Debug::setTraceToFile(1);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  for (int i = 0; i < 3; ++i) Debug::trace("lost", 2);
  const std::string err = testing::internal::GetCapturedStderr();
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(err, "");
  const std::regex once("[^\n]*\nClass: Debug  Method: debugToFile\nThe file " +
                        literal(tree_.path("Log")) + kSep +
                        "Debug-[^\\\\/\n]+\\.dbg could not be created\\.\n\n");
  EXPECT_TRUE(std::regex_match(out, once)) << out;
}

}  // namespace
