// The process manager's POSIX guarantees: signals, descriptors, process
// groups and zombies, read back from /proc.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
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

class ProcessMgtPosixTest : public ProcessMgtFixture {
 protected:
  // Runs /bin/sh -c script in the waiting model with the child's output in a
  // file; returns the result and leaves the output in output_.
  int runShell(ProcessMgt& p, const std::string& script) {
    p.setProcessName("/bin/sh");
    p.setCommandLine(("-c " + quote(script)).c_str());
    return runCaptured(p);
  }
  static std::string quote(const std::string& s) {
    std::string q = "\"";
    for (char c : s) {
      if (c == '"') q += '\\';
      q += c;
    }
    return q + "\"";
  }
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

TEST_F(ProcessMgtPosixTest, ASignalGives128PlusItsNumber) {
  ProcessMgt p;
  EXPECT_EQ(runShell(p, "kill -9 $$"), 128 + 9);
  EXPECT_EQ(p.getState(), ProcessMgt::procRunComplete);
  EXPECT_NE(report(p).find("Exit Code:          137\n"), std::string::npos);
  EXPECT_EQ(reports_, "");
}

TEST_F(ProcessMgtPosixTest, TimeLimitKillsTheChildAndItsGroup) {
  ProcessMgt p;
  p.setTimeLimit(300);
  p.setNewProcessGroup(1);
  const auto start = std::chrono::steady_clock::now();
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
  for (int i = 0; i < 100; ++i) {
    std::ifstream stat("/proc/" + std::to_string(grandchild) + "/stat");
    std::string line;
    if (!std::getline(stat, line) || line.substr(line.rfind(')') + 2, 1) == "Z") return;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ADD_FAILURE() << "grandchild " << grandchild << " survived the time-out";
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
  EXPECT_EQ(runShell(r, "cut -d' ' -f19 /proc/self/stat"), 0);
  EXPECT_EQ(output_, "19\n");
}

TEST_F(ProcessMgtPosixTest, ChildGetsCleanSignalsAndOnlyStandardDescriptors) {
  const int stray = fcntl(0, F_DUPFD, 40);  // inheritable
  ASSERT_GE(stray, 40);
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction before {};
  sigaction(SIGHUP, &ignore, &before);
  ProcessMgt p;
  EXPECT_EQ(runShell(p, "grep -E '^Sig(Blk|Ign)' /proc/self/status; ls /proc/self/fd"), 0);
  sigaction(SIGHUP, &before, nullptr);
  close(stray);
  EXPECT_NE(output_.find("SigBlk:\t0000000000000000\n"), std::string::npos) << output_;
  EXPECT_NE(output_.find("SigIgn:\t0000000000000000\n"), std::string::npos) << output_;
  EXPECT_EQ(output_.find("\n40\n"), std::string::npos) << output_;
}

TEST_F(ProcessMgtPosixTest, DetachedLaunchesLeaveNoZombie) {
  ProcessMgt p;
  p.setProcessName("/bin/true");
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
  p.runProcess();
  const int before = openDescriptors();
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(p.runProcess(), 0);
  EXPECT_EQ(openDescriptors(), before);
  EXPECT_EQ(zombieChildren(), 0);
}

}  // namespace
