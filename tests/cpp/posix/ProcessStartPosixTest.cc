// Started programs: pipes, observation from other threads, time-outs,
// termination, PATH search and environment edits, on the engine itself.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "platform/ChildStreams.h"
#include "platform/ChildWaitSet.h"
#include "process/ProcessMgt.h"
#include "process/ProcessMgtFixture.h"

namespace {

using qel::port::kNoStream;

// Adds shell launching and stream draining to the process fixture for the non-blocking start()
// path.
class ProcessStartPosixTest : public ProcessMgtFixture {
 protected:
  static void shell(ProcessMgt& p, const std::string& script) {
    p.setProcessName("/bin/sh");
    // Windows command-line rules: double quotes group, \" is a quote.
    std::string quoted = "-c \"";
    // Each " becomes \". For example, echo "o$x" reaches sh intact inside the outer quotes.
    for (const char c : script) quoted += c == '"' ? std::string("\\\"") : std::string(1, c);
    p.setCommandLine((quoted + "\"").c_str());
  }
  static std::string readAll(std::intptr_t stream) {
    std::string text;
    char buffer[256];
    // Reads until readStream returns 0 or less, which happens once the child has closed its end,
    // then closes the parent's stream.
    for (long long n; (n = qel::port::readStream(stream, buffer, sizeof buffer)) > 0;) {
      text.append(buffer, static_cast<std::size_t>(n));
    }
    qel::port::closeStream(stream);
    return text;
  }
};

TEST_F(ProcessStartPosixTest, PipesCarryTheStreamsAndAClosedReaderRaisesNoSignal) {
  ProcessMgt p;
  shell(p, "read x; echo \"o$x\"; echo \"e$x\" >&2; exit 3");
  for (int i = 0; i < 3; ++i) p.setRedirect(i, ProcessMgt::Redirect::kPipe, nullptr);
  ProcessMgt::StartedStreams s;
  ASSERT_EQ(p.start(&s), ProcessMgt::StartResult::kStarted);
  // A second start while the first program is still running is refused with kBusy, not run.
  EXPECT_EQ(p.start(&s), ProcessMgt::StartResult::kBusy);
  ASSERT_TRUE(qel::port::writeStream(s.input, "1\n", 2));
  qel::port::closeStream(s.input);
  EXPECT_EQ(readAll(s.output), "o1\n");
  EXPECT_EQ(readAll(s.error), "e1\n");
  EXPECT_EQ(awaitEnd(p), 3u);
  EXPECT_EQ(p.getState(), ProcessMgt::procRunComplete);
  EXPECT_EQ(p.launchBusy(), 0);

  // A program that never reads: the write fails with EPIPE and SIGPIPE stays
  // neither pending nor delivered.
  ProcessMgt q;
  q.setProcessName("/bin/true");
  q.setRedirect(0, ProcessMgt::Redirect::kPipe, nullptr);
  ASSERT_EQ(q.start(&s), ProcessMgt::StartResult::kStarted);
  // Waiting for /bin/true to end closes the pipe's read end, so the write that follows must fail.
  awaitEnd(q);
  EXPECT_FALSE(qel::port::writeStream(s.input, "x", 1));
  qel::port::closeStream(s.input);
  sigset_t pending;
  sigpending(&pending);
  // Delivery would have killed this process by default. A pass with SIGPIPE also not pending shows
  // the signal was kept off entirely.
  EXPECT_EQ(sigismember(&pending, SIGPIPE), 0);
}

TEST_F(ProcessStartPosixTest, EndedFromOtherThreads) {
  struct Case {
    const char* how;
    std::uint32_t code;
    unsigned state;
  };
  // signalStarted(false) must end the sleep with 128 + SIGTERM, and the state stays
  // procRunComplete as for any other signalled exit.
  const Case cases[] = {
      {"expire", ProcessMgt::kTimeoutExitCode, ProcessMgt::procTimeout},
      {"terminate", ProcessMgt::kTerminatedExitCode, ProcessMgt::procTerminated},
      {"signal", 128 + SIGTERM, ProcessMgt::procRunComplete},
  };
  for (const Case& c : cases) {
    ProcessMgt p;
    shell(p, "exec sleep 30");
    ProcessMgt::StartedStreams s;
    ASSERT_EQ(p.start(&s), ProcessMgt::StartResult::kStarted) << c.how;
    // The end is requested from another thread and joined before awaitEnd, so the request has
    // always been made by the time this thread waits.
    std::thread ender([&] {
      const std::string how = c.how;
      if (how == "expire") p.expireStarted();
      if (how == "terminate") p.terminate();
      if (how == "signal") p.signalStarted(false);
    });
    ender.join();
    EXPECT_EQ(awaitEnd(p), c.code) << c.how;
    EXPECT_EQ(p.getState(), c.state) << c.how;
  }
  // terminate() during a waiting launch on another thread.
  ProcessMgt p;
  shell(p, "exec sleep 30");
  std::thread ender([&] {
    while (p.getState() != ProcessMgt::procRunning) std::this_thread::yield();
    p.terminate();
  });
  EXPECT_EQ(p.runProcess(), 102);
  ender.join();
  EXPECT_EQ(p.getState(), ProcessMgt::procTerminated);
}

TEST_F(ProcessStartPosixTest, StartFailuresSayWhy) {
  ProcessMgt::StartedStreams s;
  ProcessMgt p;
  // Without setSearchPath a bare name is not looked up on PATH, so the start fails. After
  // setSearchPath(1) the same name starts.
  p.setProcessName("sh");  // no PATH search by default
  ASSERT_EQ(p.start(&s), ProcessMgt::StartResult::kFailed);
  EXPECT_NE(p.startFailure().find("The program sh could not be started"), std::string::npos);
  p.setSearchPath(1);
  p.setCommandLine("-c true");
  ASSERT_EQ(p.start(&s), ProcessMgt::StartResult::kStarted);
  EXPECT_EQ(awaitEnd(p), 0u);

  const std::string missing = tree_.path("missing");
  p.setWorkingDirectory(missing.c_str());
  ASSERT_EQ(p.start(&s), ProcessMgt::StartResult::kFailed);
  EXPECT_NE(p.startFailure().find("working directory " + missing), std::string::npos)
      << p.startFailure();
  // The working directory is cleared, so the next failure can only come from the missing input
  // file.
  p.setWorkingDirectory(nullptr);
  p.setRedirect(0, ProcessMgt::Redirect::kReadFile, missing.c_str());
  ASSERT_EQ(p.start(&s), ProcessMgt::StartResult::kFailed);
  EXPECT_NE(p.startFailure().find(missing), std::string::npos) << p.startFailure();
  EXPECT_EQ(p.getState(), ProcessMgt::procStartFailed);
  // A failed start hands back no input stream.
  EXPECT_EQ(s.input, kNoStream);
  // A pipe nobody would read refuses the waiting launch.
  p.setRedirect(0, ProcessMgt::Redirect::kPipe, nullptr);
  ::testing::internal::CaptureStdout();
  // A waiting launch has no caller to read or write a pipe, so it returns -1 and prints the reason
  // to stdout.
  EXPECT_EQ(p.runProcess(), -1);
  EXPECT_NE(::testing::internal::GetCapturedStdout().find("cannot hand over pipes"),
            std::string::npos);
}

}  // namespace
