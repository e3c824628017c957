/*
 * Drives ProcessMgt through fresh reports, launches with chosen exit codes or run times, failing
 * starts, detached launches and a state query from another thread. After each one it checks the
 * state, the flags and the dump text. Most launches go through the fixture's run, which puts the
 * child's output in output_ and this process's stdout in reports_.
 */
#include "process/ProcessMgt.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "process/ProcessMgtFixture.h"
#include "support/TestPlatform.h"

namespace {

using ProcessMgtTest = ProcessMgtFixture;
using qel::testing::programExitingWith;
using qel::testing::programRunningFor;

TEST_F(ProcessMgtTest, FreshReportByteForByte) {
  ProcessMgt p;
  // The default time limit is shown as 4294967295 seconds, the largest 32-bit unsigned value.
  const std::string body =
      "Application  Name:  \n"
      "Command Line:       NOT explicitly set.\n"
      "Working Directory:  NOT explicitly set.\n"
      "Execution Model:    With Wait\n"
      "Current State:      NOT Started\n"
      "Create Flags:       None\n"
      "Process Id:         0\n"
      "Thread Id:          0\n"
      "Process Priority:   NORMAL_PRIORITY_CLASS(ppNormal)\n"
      "Time(Kill Proc):    4294967295 (secs)\n"
      "Exit Code:          0\n"
      "\n";
  EXPECT_EQ(report(p), "\nObject type: ProcessMgt\n" + std::string(75, '-') + "\n" + body);

  // With an indent of 10, each body line gets ten leading spaces, the rule shrinks from 75 to 65
  // dashes and the title takes its own line, while blank lines stay empty.
  std::string indented = "\n          Object type: ProcessMgt\n          " + std::string(65, '-') +
                         "\n          Title\n";
  std::istringstream lines(body);
  for (std::string line; std::getline(lines, line);) {
    indented += (line.empty() ? "" : std::string(10, ' ') + line) + "\n";
  }
  EXPECT_EQ(report(p, "Title", 10), indented);
}

TEST_F(ProcessMgtTest, NameNormalisedAndRequired) {
  ProcessMgt p;
  // With no name set, runProcess returns -1 and the state stays not started.
  EXPECT_EQ(p.runProcess(), -1);
  EXPECT_EQ(p.getState(), ProcessMgt::procNotStarted);
  p.setProcessName(nullptr);
  EXPECT_EQ(p.processNameSet(), 0);
  // Surrounding blanks are trimmed and the name is put into the platform's form, as
  // programNameAsRun gives it.
  p.setProcessName("  tools/convert ");
  EXPECT_EQ(p.processName().cStr(), qel::testing::programNameAsRun("tools/convert"));
}

TEST_F(ProcessMgtTest, ExitCodesAndStates) {
  const struct {
    int code;
    unsigned state;
    const char* stateLine;
  } cases[] = {
      {0, ProcessMgt::procRunComplete, "Current State:      Execution COMPLETE\n"},
      {3, ProcessMgt::procRunComplete, "Current State:      Execution COMPLETE\n"},
      {102, ProcessMgt::procTerminated, "Current State:      \n"},
  };
  for (const auto& c : cases) {
    ProcessMgt p;
    // The exit code comes back as the result. A code of 102 is taken as a termination, whose state
    // line is empty in the report, while the other codes count as completion.
    EXPECT_EQ(run(p, programExitingWith(c.code)), c.code);
    EXPECT_EQ(p.getState(), c.state) << c.code;
    const std::string r = report(p);
    EXPECT_NE(r.find(c.stateLine), std::string::npos) << r;
    // A default waiting launch has only the priority class set, which has no name.
    EXPECT_NE(r.find("Create Flags:       \n"), std::string::npos) << r;
    EXPECT_EQ(p.creationFlags(), 0x20u);
    // A normal launch writes nothing to this process's stdout.
    EXPECT_EQ(reports_, "") << c.code;
  }
}

TEST_F(ProcessMgtTest, TimeLimitEndsTheChildWith101) {
  ProcessMgt p;
  p.setTimeLimit(300);
  p.setNewProcessGroup(1);
  const auto start = std::chrono::steady_clock::now();
  // The limit of 300 must end the 30-second program well within 10 seconds, giving result 101 and
  // the timeout state.
  EXPECT_EQ(run(p, programRunningFor(30)), 101);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  EXPECT_EQ(p.getState(), ProcessMgt::procTimeout);
  // Reported while this process's output still goes where the child's does.
  EXPECT_EQ(countOf(reports_ + output_, "exceeded its time limit"), 1) << output_;
  const std::string r = report(p);
  EXPECT_NE(r.find("Current State:      Process Timed out - TERMINATED\n"), std::string::npos);
  EXPECT_NE(r.find("Exit Code:          101\n"), std::string::npos);
}

TEST_F(ProcessMgtTest, StartFailuresAreReported) {
  const std::string plain = tree_.path("plain.txt");
  std::ofstream(plain) << "not a program\n";
  // A missing file, a plain text file and a directory must each fail to start with -1 and produce
  // a report naming the program and executeProc.
  for (const std::string& name : {tree_.path("missing"), plain, tree_.root()}) {
    ProcessMgt p;
    p.setProcessName(name.c_str());
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(p.runProcess(), -1) << name;
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(p.getState(), ProcessMgt::procStartFailed);
    // Named as it was to be run (with the platform's separators and
    // extension).
    const std::string asRun = p.processName().cStr();
    EXPECT_NE(out.find("The program " + asRun + " could not be started."), std::string::npos)
        << out;
    EXPECT_NE(out.find("executeProc"), std::string::npos) << out;
  }
  ProcessMgt p;
  ::testing::internal::CaptureStdout();
  p.runProcess();
  EXPECT_NE(::testing::internal::GetCapturedStdout().find("No program to run has been set."),
            std::string::npos);
}

TEST_F(ProcessMgtTest, DetachedLaunchReturnsOnceStarted) {
  ProcessMgt p;
  const qel::testing::TestProgram program = programExitingWith(0);
  p.setProcessName(program.program.c_str());
  p.setCommandLine(program.arguments.c_str());
  p.runWithWait(0);
  // A detached launch returns 0 as soon as the child has started, leaving it running with a
  // process id and adding the new-group flag.
  EXPECT_EQ(p.runProcess(), 0);
  EXPECT_EQ(p.getState(), ProcessMgt::procRunning);
  EXPECT_NE(p.processId(), 0u);
  const std::string r = report(p);
  EXPECT_NE(r.find("Execution Model:    WithOUT Wait\n"), std::string::npos);
  EXPECT_NE(r.find("Current State:      Process DETACHED, State unknown.\n"), std::string::npos);
  EXPECT_NE(r.find("Create Flags:       CREATE_NEW_PROCESS_GROUP\n"), std::string::npos);

  // The group flag stays for later waiting launches.
  p.runWithWait(1);
  EXPECT_EQ(p.runProcess(), 0);
  // 0x220 is the 0x20 of a plain waiting launch combined with the group bit that the detached
  // launch added.
  EXPECT_EQ(p.creationFlags(), 0x220u);
  EXPECT_EQ(p.getState(), ProcessMgt::procRunComplete);
}

TEST_F(ProcessMgtTest, StateAndReportAnswerDuringAWait) {
  ProcessMgt p;
  const qel::testing::TestProgram program = programRunningFor(1);
  p.setProcessName(program.program.c_str());
  p.setCommandLine(program.arguments.c_str());
  int result = -2;
  // runProcess blocks on another thread while this one polls getState until it reads Running, so
  // the state and the report must both answer during the wait.
  std::thread launcher([&] { result = p.runProcess(); });
  while (p.getState() != ProcessMgt::procRunning) std::this_thread::yield();
  EXPECT_NE(report(p).find("Current State:      Running\n"), std::string::npos);
  launcher.join();
  EXPECT_EQ(result, 0);
  EXPECT_EQ(p.getState(), ProcessMgt::procRunComplete);
}

}  // namespace
