// Started programs on either platform: a piped standard output, exit codes,
// environment edits the child sees, and termination of a running child.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/ChildStreams.h"
#include "platform/ChildWaitSet.h"
#include "process/ProcessMgt.h"
#include "process/ProcessMgtFixture.h"
#include "support/ScopedEnv.h"
#include "support/TestPlatform.h"

namespace {

using qel::testing::TestProgram;

class ProcessStartTest : public ProcessMgtFixture {
 protected:
  // Starts the program with its standard output piped and reads that to
  // the end (line ends as "\n"); *code is the exit code once collected.
  static std::string outputOf(ProcessMgt& p, const TestProgram& program, std::uint32_t* code) {
    p.setProcessName(program.program.c_str());
    p.setCommandLine(program.arguments.c_str());
    p.setRedirect(1, ProcessMgt::Redirect::kPipe, nullptr);
    ProcessMgt::StartedStreams s;
    if (p.start(&s) != ProcessMgt::StartResult::kStarted) {
      ADD_FAILURE() << p.startFailure();
      return "";
    }
    std::string text;
    char buffer[256];
    for (long long n; (n = qel::port::readStream(s.output, buffer, sizeof buffer)) > 0;) {
      text.append(buffer, static_cast<std::size_t>(n));
    }
    qel::port::closeStream(s.output);
    *code = awaitEnd(p);
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
  }
};

// One engine for every case: once collected, it starts again.
TEST_F(ProcessStartTest, PipedOutputAndExitCodes) {
  struct Case {
    TestProgram program;
    const char* output;
    std::uint32_t code;
  };
  const Case cases[] = {
      {qel::testing::programPrinting("piped words"), "piped words\n", 0},
      {qel::testing::programExitingWith(3), "", 3},
      {qel::testing::programExitingWith(255), "", 255},
  };
  ProcessMgt p;
  for (const Case& c : cases) {
    std::uint32_t code = 0;
    EXPECT_EQ(outputOf(p, c.program, &code), c.output) << c.program.arguments;
    EXPECT_EQ(code, c.code) << c.program.arguments;
    EXPECT_EQ(p.getState(), ProcessMgt::procRunComplete) << c.program.arguments;
    EXPECT_GT(p.latestProcessId(), 0);
    EXPECT_EQ(p.launchBusy(), 0);
  }
}

TEST_F(ProcessStartTest, EnvironmentEditsReachOnlyTheChild) {
  const qel::testing::ScopedEnv kept("QELSTART_KEPT", "kept");
  const qel::testing::ScopedEnv gone("QELSTART_GONE", "gone");
  const qel::testing::ScopedEnv put("QELSTART_PUT", nullptr);
  struct Case {
    const char* name;
    const char* seen;
  };
  const Case cases[] = {
      {"QELSTART_PUT", "QELSTART_PUT=put value\n"},
      {"QELSTART_GONE", ""},
      {"QELSTART_KEPT", "QELSTART_KEPT=kept\n"},
  };
  ProcessMgt p;
  p.setEnvironmentEdits({"QELSTART_PUT=put value"}, {"QELSTART_GONE"});
  for (const Case& c : cases) {
    std::uint32_t code = 0;
    EXPECT_EQ(outputOf(p, qel::testing::programShowingVariable(c.name), &code), c.seen);
  }
  EXPECT_EQ(std::getenv("QELSTART_PUT"), nullptr);
  EXPECT_STREQ(std::getenv("QELSTART_GONE"), "gone");
}

// The program leads its own group, so its own child ends with it too.
TEST_F(ProcessStartTest, TerminateEndsARunningChild) {
  const TestProgram program = qel::testing::programRunningFor(30);
  ProcessMgt p;
  p.setProcessName(program.program.c_str());
  p.setCommandLine(program.arguments.c_str());
  p.setNewProcessGroup(1);
  ProcessMgt::StartedStreams s;
  ASSERT_EQ(p.start(&s), ProcessMgt::StartResult::kStarted) << p.startFailure();
  p.terminate();
  EXPECT_EQ(awaitEnd(p), ProcessMgt::kTerminatedExitCode);
  EXPECT_EQ(p.getState(), ProcessMgt::procTerminated);
  EXPECT_EQ(p.launchBusy(), 0);
}

}  // namespace
