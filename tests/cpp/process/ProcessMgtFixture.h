// Test fixture for the process manager: launches with the child's output
// captured in a file and this process's reports captured from stdout.
#ifndef QEL_TESTS_PROCESS_PROCESSMGTFIXTURE_H_
#define QEL_TESTS_PROCESS_PROCESSMGTFIXTURE_H_

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>

#include "diagnostics/DiagnosticsFixture.h"
#include "platform/ChildWaitSet.h"
#include "process/ProcessMgt.h"
#include "support/TestPlatform.h"

class ProcessMgtFixture : public DiagnosticsFixture {
 protected:
  // Runs the program in the waiting model; see runCaptured().
  int run(ProcessMgt& p, const qel::testing::TestProgram& program) {
    p.setProcessName(program.program.c_str());
    p.setCommandLine(program.arguments.c_str());
    return runCaptured(p);
  }
  // Runs p with the child's output in a file; returns the result and leaves
  // the output in output_ and this process's reports in reports_.
  int runCaptured(ProcessMgt& p) {
    const std::string file = tree_.path("child.out");
    std::remove(file.c_str());
    p.setRedirectOutput(1, file.c_str());
    ::testing::internal::CaptureStdout();
    const int result = p.runProcess();
    reports_ = ::testing::internal::GetCapturedStdout();
    output_ = slurp(file);
    return result;
  }
  static std::string report(ProcessMgt& p, const char* title = "", int indent = 0) {
    std::ostringstream out;
    p.dump(title, indent, out);
    return out.str();
  }
  // Waits for a started program on a wait set, as the Java side's waiter
  // thread does, and collects it; its exit code.
  static std::uint32_t awaitEnd(ProcessMgt& p) {
    qel::port::ChildWaitSet set;
    const std::intptr_t handle = p.startedWaitHandle();
    std::uint32_t code = 0;
    for (unsigned char ready = 0; !p.collectStarted(&code);) set.wait(&handle, 1, 1000, &ready);
    return code;
  }
  static int countOf(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
      ++n;
    }
    return n;
  }

  std::string output_;
  std::string reports_;
};

#endif  // QEL_TESTS_PROCESS_PROCESSMGTFIXTURE_H_
