#include "process/ProcessMgt.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "diagnostics/DiagnosticsFixture.h"

namespace {

class ProcessMgtTest : public DiagnosticsFixture {
 protected:
  // Runs /bin/sh -c script in the waiting model with the child's output in a
  // file; returns the result and leaves the output in output_.
  int runShell(ProcessMgt& p, const std::string& script) {
    p.setProcessName("/bin/sh");
    p.setCommandLine(("-c " + quote(script)).c_str());
    return runCaptured(p);
  }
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
  static std::string quote(const std::string& s) {
    std::string q = "\"";
    for (char c : s) {
      if (c == '"') q += '\\';
      q += c;
    }
    return q + "\"";
  }
  static std::string report(ProcessMgt& p, const char* title = "", int indent = 0) {
    std::ostringstream out;
    p.dump(title, indent, out);
    return out.str();
  }
  static int countOf(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
      ++n;
    }
    return n;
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

  std::string output_;
  std::string reports_;
};

TEST_F(ProcessMgtTest, FreshReportByteForByte) {
  ProcessMgt p;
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
  EXPECT_EQ(p.runProcess(), -1);
  EXPECT_EQ(p.getState(), ProcessMgt::procNotStarted);
  p.setProcessName(nullptr);
  EXPECT_EQ(p.processNameSet(), 0);
  p.setProcessName("  tools/convert ");
  EXPECT_STREQ(p.processName().cStr(), "tools/convert");  // POSIX: no extension added
}

TEST_F(ProcessMgtTest, ExitCodesAndStates) {
  const struct {
    const char* script;
    int result;
    unsigned state;
    const char* stateLine;
  } cases[] = {
      {"exit 0", 0, ProcessMgt::procRunComplete, "Current State:      Execution COMPLETE\n"},
      {"exit 3", 3, ProcessMgt::procRunComplete, "Current State:      Execution COMPLETE\n"},
      {"exit 102", 102, ProcessMgt::procTerminated, "Current State:      \n"},
      {"kill -9 $$", 128 + 9, ProcessMgt::procRunComplete, "Exit Code:          137\n"},
  };
  for (const auto& c : cases) {
    ProcessMgt p;
    EXPECT_EQ(runShell(p, c.script), c.result) << c.script;
    EXPECT_EQ(p.getState(), c.state) << c.script;
    const std::string r = report(p);
    EXPECT_NE(r.find(c.stateLine), std::string::npos) << r;
    // A default waiting launch has only the priority class set, which has no name.
    EXPECT_NE(r.find("Create Flags:       \n"), std::string::npos) << r;
    EXPECT_EQ(p.creationFlags(), 0x20u);
    EXPECT_EQ(reports_, "") << c.script;
  }
}

TEST_F(ProcessMgtTest, TimeLimitKillsTheChildAndItsGroup) {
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

TEST_F(ProcessMgtTest, StartFailuresAreReported) {
  const std::string plain = tree_.path("plain.txt");
  std::ofstream(plain) << "not a program\n";
  for (const std::string& name : {tree_.path("missing"), plain, tree_.root()}) {
    ProcessMgt p;
    p.setProcessName(name.c_str());
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(p.runProcess(), -1) << name;
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(p.getState(), ProcessMgt::procStartFailed);
    EXPECT_NE(out.find("The program " + name + " could not be started."), std::string::npos) << out;
    EXPECT_NE(out.find("executeProc"), std::string::npos) << out;
  }
  ProcessMgt p;
  ::testing::internal::CaptureStdout();
  p.runProcess();
  EXPECT_NE(::testing::internal::GetCapturedStdout().find("No program to run has been set."),
            std::string::npos);
}

TEST_F(ProcessMgtTest, ArgumentsWorkingDirectoryAndPriorityReachTheChild) {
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

TEST_F(ProcessMgtTest, ChildGetsCleanSignalsAndOnlyStandardDescriptors) {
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

TEST_F(ProcessMgtTest, DetachedLaunchesLeaveNoZombie) {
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

TEST_F(ProcessMgtTest, WaitingLaunchesLeaveNoDescriptorOrZombie) {
  ProcessMgt p;
  p.setProcessName("/bin/true");
  p.runProcess();
  const int before = openDescriptors();
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(p.runProcess(), 0);
  EXPECT_EQ(openDescriptors(), before);
  EXPECT_EQ(zombieChildren(), 0);
}

TEST_F(ProcessMgtTest, StateAndReportAnswerDuringAWait) {
  ProcessMgt p;
  p.setProcessName("/bin/sleep");
  p.setCommandLine("0.3");
  int result = -2;
  std::thread launcher([&] { result = p.runProcess(); });
  while (p.getState() != ProcessMgt::procRunning) std::this_thread::yield();
  EXPECT_NE(report(p).find("Current State:      Running\n"), std::string::npos);
  launcher.join();
  EXPECT_EQ(result, 0);
  EXPECT_EQ(p.getState(), ProcessMgt::procRunComplete);
}

}  // namespace
