// The process manager's POSIX guarantees: signals, descriptors, process
// groups and zombies, read back from /proc.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "process/ProcessMgt.h"
#include "process/ProcessMgtFixture.h"

namespace {

// Adds shell launching and /proc-based counts of descriptors and zombies to the shared process
// fixture. runCaptured and report come from that fixture, and the captured output lands in
// output_.
class ProcessMgtPosixTest : public ProcessMgtFixture {
 protected:
  // Runs /bin/sh -c script in the waiting model with the child's output in a
  // file; returns the result and leaves the output in output_.
  int runShell(ProcessMgt& p, const std::string& script) {
    p.setProcessName("/bin/sh");
    p.setCommandLine(("-c " + quote(script)).c_str());
    return runCaptured(p);
  }
  // Wraps the script in double quotes and puts a backslash before each embedded quote, so the
  // whole script reaches sh as the one argument after -c.
  static std::string quote(const std::string& s) {
    std::string q = "\"";
    for (char c : s) {
      if (c == '"') q += '\\';
      q += c;
    }
    return q + "\"";
  }
  // Counts the entries of /proc/self/fd, including "." and ".." and the descriptor opendir holds.
  // Callers only compare one count with another, so these fixed extras cancel out.
  static int openDescriptors() {
    int n = 0;
    DIR* d = opendir("/proc/self/fd");
    while (readdir(d) != nullptr) ++n;
    closedir(d);
    return n;
  }
  // Children of this process that have ended and were never reaped.
  static int zombieChildren() {
    int n = 0;
    DIR* d = opendir("/proc");
    for (dirent* e = readdir(d); e != nullptr; e = readdir(d)) {
      std::ifstream stat(std::string("/proc/") + e->d_name + "/stat");
      std::string line;
      if (!std::getline(stat, line)) continue;
      // The command name in stat is in parentheses and may itself hold spaces or ')'. Parsing
      // starts two characters past the last ')', so the state letter comes first, then the parent
      // pid.
      std::istringstream fields(line.substr(line.rfind(')') + 2));
      char state = 0;
      int ppid = 0;
      fields >> state >> ppid;
      if (state == 'Z' && ppid == getpid()) ++n;
    }
    closedir(d);
    return n;
  }
};

// Killed by signal 9, the child yields 128 + 9 = 137, as a shell reports it. An empty reports_
// means nothing was reported as an error.
TEST_F(ProcessMgtPosixTest, ASignalGives128PlusItsNumber) {
  ProcessMgt p;
  EXPECT_EQ(runShell(p, "kill -9 $$"), 128 + 9);
  EXPECT_EQ(p.getState(), ProcessMgt::procRunComplete);
  EXPECT_NE(report(p).find("Exit Code:          137\n"), std::string::npos);
  EXPECT_EQ(reports_, "");
}

TEST_F(ProcessMgtPosixTest, TimeLimitKillsTheChildAndItsGroup) {
  ProcessMgt p;
  // The run must end in under 5 seconds, well before either 30-second sleep would, so only this
  // limit can end it. The exit code is then 101 and the state is procTimeout.
  p.setTimeLimit(300);
  p.setNewProcessGroup(1);
  const auto start = std::chrono::steady_clock::now();
  // echo $! prints the background sleep's pid. It is later parsed from output_ as the grandchild
  // to check.
  EXPECT_EQ(runShell(p, "sleep 30 & echo $!; sleep 30"), 101);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_EQ(p.getState(), ProcessMgt::procTimeout);
  // Reported while this process's output still goes where the child's does.
  EXPECT_EQ(countOf(reports_ + output_, "exceeded its time limit"), 1) << output_;
  const std::string r = report(p);
  EXPECT_NE(r.find("Current State:      Process Timed out - TERMINATED\n"), std::string::npos);
  EXPECT_NE(r.find("Exit Code:          101\n"), std::string::npos);

  // The background sleep was in the child's group: it is gone (or a
  // zombie waiting for whoever inherited it).
  const pid_t grandchild = std::stoi(output_);
  // Polls up to 100 times at 20 ms, about two seconds, until the grandchild's stat file is gone or
  // shows state Z.
  for (int i = 0; i < 100; ++i) {
    std::ifstream stat("/proc/" + std::to_string(grandchild) + "/stat");
    std::string line;
    if (!std::getline(stat, line) || line.substr(line.rfind(')') + 2, 1) == "Z") return;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ADD_FAILURE() << "grandchild " << grandchild << " survived the time-out";
  // Kills a surviving grandchild so that it does not outlive the test.
  kill(grandchild, SIGKILL);
}

TEST_F(ProcessMgtPosixTest, ArgumentsWorkingDirectoryAndPriorityReachTheChild) {
  ProcessMgt p;
  p.setProcessName("/bin/sh");
  p.setCommandLine(R"(  -c "printf '[%s]' \"$@\"" sh plain "two words" a\"b c\\d "e\\" ""  )");
  EXPECT_EQ(runCaptured(p), 0);
  EXPECT_EQ(output_, R"([plain][two words][a"b][c\\d][e\][])");

  ProcessMgt q;
  q.setWorkingDirectory(tree_.root().c_str());
  EXPECT_EQ(runShell(q, "pwd"), 0);
  char real[PATH_MAX];
  ASSERT_NE(realpath(tree_.root().c_str(), real), nullptr);
  EXPECT_EQ(output_, std::string(real) + "\n");

  ProcessMgt r;
  r.setPriorityClass(ProcessMgt::ppIdle);
  // Field 19 of /proc/self/stat is the nice value, so the idle class must give the child nice 19.
  EXPECT_EQ(runShell(r, "cut -d' ' -f19 /proc/self/stat"), 0);
  EXPECT_EQ(output_, "19\n");
}

TEST_F(ProcessMgtPosixTest, ChildGetsCleanSignalsAndOnlyStandardDescriptors) {
  // F_DUPFD takes the lowest free descriptor at or above 40 and does not set close-on-exec.
  // Descriptor 40 would therefore leak into the child unless the manager closes it.
  const int stray = fcntl(0, F_DUPFD, 40);  // inheritable
  ASSERT_GE(stray, 40);
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction before {};
  // SIGHUP is ignored here only for the launch. The child's SigIgn and SigBlk masks must still be
  // all zeros, and the old handler is put back before any expectation.
  sigaction(SIGHUP, &ignore, &before);
  ProcessMgt p;
  EXPECT_EQ(runShell(p, "grep -E '^Sig(Blk|Ign)' /proc/self/status; ls /proc/self/fd"), 0);
  sigaction(SIGHUP, &before, nullptr);
  close(stray);
  EXPECT_NE(output_.find("SigBlk:\t0000000000000000\n"), std::string::npos) << output_;
  EXPECT_NE(output_.find("SigIgn:\t0000000000000000\n"), std::string::npos) << output_;
  // ls writes one name per line into the file, so "\n40\n" would mean the stray descriptor reached
  // the child.
  EXPECT_EQ(output_.find("\n40\n"), std::string::npos) << output_;
}

TEST_F(ProcessMgtPosixTest, DetachedLaunchesLeaveNoZombie) {
  ProcessMgt p;
  p.setProcessName("/bin/true");
  // Detached launches are not waited for. The 200 runs and the 100 ms pause give unreaped children
  // time to show up as zombies.
  p.runWithWait(0);
  for (int i = 0; i < 200; ++i) ASSERT_EQ(p.runProcess(), 0);
  EXPECT_EQ(p.getState(), ProcessMgt::procRunning);
  EXPECT_NE(p.processId(), 0u);
  const std::string r = report(p);
  EXPECT_NE(r.find("Execution Model:    WithOUT Wait\n"), std::string::npos);
  EXPECT_NE(r.find("Current State:      Process DETACHED, State unknown.\n"), std::string::npos);
  EXPECT_NE(r.find("Create Flags:       CREATE_NEW_PROCESS_GROUP\n"), std::string::npos);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(zombieChildren(), 0);

  // The group flag stays for later waiting launches.
  p.runWithWait(1);
  EXPECT_EQ(p.runProcess(), 0);
  EXPECT_EQ(p.creationFlags(), 0x220u);
  EXPECT_EQ(p.getState(), ProcessMgt::procRunComplete);
}

TEST_F(ProcessMgtPosixTest, WaitingLaunchesLeaveNoDescriptorOrZombie) {
  ProcessMgt p;
  p.setProcessName("/bin/true");
  // A first launch before the baseline count keeps any descriptor the manager opens once, and then
  // keeps, out of the comparison.
  p.runProcess();
  const int before = openDescriptors();
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(p.runProcess(), 0);
  EXPECT_EQ(openDescriptors(), before);
  EXPECT_EQ(zombieChildren(), 0);
}

TEST_F(ProcessMgtPosixTest, ExitCodesAndTimeLimitsHoldWithSigchldIgnored) {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction before {};
  // With SIGCHLD ignored, POSIX reaps children automatically and waitpid cannot report their
  // status. The manager must still return exit 3 and the time-out code 101.
  sigaction(SIGCHLD, &ignore, &before);
  ProcessMgt p;
  const int exited = runShell(p, "exit 3");
  // The state is saved now, because the next runShell replaces it.
  const unsigned exitedState = p.getState();
  p.setTimeLimit(100);
  const int timedOut = runShell(p, "sleep 5");
  sigaction(SIGCHLD, &before, nullptr);
  EXPECT_EQ(exited, 3) << reports_;
  EXPECT_EQ(exitedState, ProcessMgt::procRunComplete);
  EXPECT_EQ(timedOut, 101) << reports_;
  EXPECT_EQ(p.getState(), ProcessMgt::procTimeout);
}

TEST_F(ProcessMgtPosixTest, NamesAreTakenAsGivenApartFromSurroundingBlanks) {
  for (const char* name : {"tool", "tool."}) {
    // Both tool and tool. exist. The echoed name shows that the trailing dot was kept and the
    // script named by it ran, while the blanks around the name were trimmed, as processName
    // confirms.
    std::ofstream(tree_.path(name)) << "#!/bin/sh\necho " << name << "\n";
    chmod(tree_.path(name).c_str(), 0700);
  }
  ProcessMgt p;
  p.setProcessName(("  " + tree_.path("tool.") + " ").c_str());
  EXPECT_EQ(runCaptured(p), 0) << reports_;
  EXPECT_EQ(output_, "tool.\n");
  EXPECT_EQ(std::string(p.processName().cStr()), tree_.path("tool."));
}

TEST_F(ProcessMgtPosixTest, AMissingWorkingDirectoryIsNamed) {
  const std::string missing = tree_.path("missing");
  ProcessMgt p;
  p.setProcessName("/bin/true");
  p.setWorkingDirectory(missing.c_str());
  EXPECT_EQ(runCaptured(p), -1);
  EXPECT_EQ(p.getState(), ProcessMgt::procStartFailed);
  // Reports made while the child's output went to the file end up in output_, so both places are
  // searched.
  const std::string reports = reports_ + output_;  // made while the output went to the file
  EXPECT_NE(reports.find("The program /bin/true could not be started in the working directory " +
                         missing + "."),
            std::string::npos)
      << reports;
}

// The password line is read from the descriptor itself, exactly up to its
// line feed, and bounded: what follows is left for the program.
TEST_F(ProcessMgtPosixTest, PasswordLinesAreReadExactlyAndBounded) {
  // longLine holds kMaxPasswordBytes + 1 bytes. The cases show that at most kMaxPasswordBytes + 2
  // bytes are consumed. For example, longLine + "yz\nrest" loses the x's and the y and leaves
  // "z\nrest", while a line of exactly kMaxPasswordBytes still reads.
  const std::string longLine(ProcessMgt::kMaxPasswordBytes + 1, 'x');
  const struct {
    std::string input;
    int result;
    std::string left;  // what a later reader still finds
  } cases[] = {
      {"secret\nline two\n", ProcessMgt::pwRead, "line two\n"},
      {"secret\r\n", ProcessMgt::pwRead, ""},
      {"no line end", ProcessMgt::pwRead, ""},
      {std::string("a\0b\nrest", 8), ProcessMgt::pwHasNul, "rest"},
      {longLine.substr(1) + "\nrest", ProcessMgt::pwRead, "rest"},
      {longLine + "\nrest", ProcessMgt::pwTooLong, "rest"},
      {longLine + "yz\nrest", ProcessMgt::pwTooLong, "z\nrest"},  // not a byte further
  };
  for (const auto& c : cases) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // The whole input is written and the write end closed first, so the reader meets end of input
    // right after it, as the "no line end" case needs.
    ASSERT_EQ(write(fds[1], c.input.data(), c.input.size()), static_cast<ssize_t>(c.input.size()));
    close(fds[1]);
    ProcessMgt p;
    EXPECT_EQ(p.setUserWithPasswordFrom("someone", nullptr, fds[0]), c.result) << c.input;
    // The logon user is set only when the line was read; every refusal leaves it unset.
    EXPECT_EQ(p.userLogon().getLogonUser() == "someone", c.result == ProcessMgt::pwRead);
    char rest[64] = "";
    const ssize_t n = read(fds[0], rest, sizeof rest);
    EXPECT_EQ(std::string(rest, n > 0 ? static_cast<std::size_t>(n) : 0), c.left) << c.input;
    close(fds[0]);
  }
  // Both ends are closed, so fds[0] names no open descriptor and the call must answer pwNotOpen.
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  close(fds[0]);
  close(fds[1]);
  ProcessMgt p;
  EXPECT_EQ(p.setUserWithPasswordFrom("someone", nullptr, fds[0]), ProcessMgt::pwNotOpen);
}

// Without the right to raise it, a high priority is refused: the report
// shows the priority the program runs at, not the one asked for.
TEST_F(ProcessMgtPosixTest, TheReportShowsThePriorityGiven) {
  // The program inherits this process's nice value, which the report
  // names: it must be the normal one (root can put it back; others cannot).
  if (geteuid() != 0 && getpriority(PRIO_PROCESS, 0) != 0) {
    GTEST_SKIP() << "runs at a nice value other than 0";
  }
  // The check runs in a forked child, so that dropping privileges and changing the nice value
  // never touch the test process. Success comes back only as the exit status.
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // As root, the nice value is first reset to 0 and the uid dropped to 65534, so raising the
    // priority is refused as it would be for any other user. Exit 3 marks a failed setup.
    if (geteuid() == 0 && (setpriority(PRIO_PROCESS, 0, 0) != 0 || setuid(65534) != 0)) _exit(3);
    ProcessMgt p;
    p.setProcessName("/bin/true");
    p.setPriorityClass(ProcessMgt::ppHigh);
    ::testing::internal::CaptureStdout();
    const int result = p.runProcess();
    const std::string out = ::testing::internal::GetCapturedStdout();
    const std::string r = report(p);
    const bool refused = out.find("could not be given the priority") != std::string::npos;
    const bool shown =
        r.find("Process Priority:   NORMAL_PRIORITY_CLASS(ppNormal)\n") != std::string::npos;
    // _exit skips atexit handlers and stdio flushing inherited from the test process. 0 means the
    // run succeeded, the refusal was printed and the report names the normal priority.
    _exit(result == 0 && refused && shown ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

}  // namespace
