/*
 * Tests logging on as another account and launching a program under it, both through UserLogon
 * alone and through ProcessMgt with setRunAsUser. Tests that need a real logon skip unless
 * canLogOn holds. runAs sends the child's output to a file in the test tree and gathers that file
 * together with this process's captured stdout, so a report can be found wherever it was written.
 * Where a test must change its own identity, it does so in a forked child and judges the result
 * only by the exit status.
 */
#include "process/UserLogon.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "diagnostics/DiagnosticsFixture.h"
#include "process/ProcessMgt.h"

namespace {

// Created by tests/setup-logon-user.sh.
constexpr const char* kUser = "qeltest";
constexpr const char* kPassword = "qel-Test-pw1";

class UserLogonTest : public DiagnosticsFixture {
 protected:
  // A real logon needs root, the test account and the PAM service file; if any one of them is
  // missing, the logon tests skip rather than fail.
  static bool canLogOn() {
    return geteuid() == 0 && getpwnam(kUser) != nullptr &&
           access("/etc/pam.d/qelnative", R_OK) == 0;
  }
  // Runs argv as kUser with password; the child's output lands in output_.
  int runAs(ProcessMgt& p, const char* password, const char* program, const char* args) {
    const std::string file = tree_.path("child.out");
    std::remove(file.c_str());
    p.setProcessName(program);
    p.setCommandLine(args);
    p.setRunAsUser(1);
    p.userLogon().setLogonUser(kUser);
    p.userLogon().setPassword(password);
    p.setRedirectOutput(1, file.c_str());
    ::testing::internal::CaptureStdout();
    const int result = p.runProcess();
    output_ = slurp(file);
    // Reports made while the output was redirected are in the file too.
    reports_ = ::testing::internal::GetCapturedStdout() + output_;
    return result;
  }
  std::string output_;
  std::string reports_;
};

// A fresh object reports empty names, the batch logon type and nothing loaded, and unloading with
// nothing loaded still returns 1. isSameObject compares identity while == compares contents, so
// two fresh objects are equal but not the same.
TEST_F(UserLogonTest, FreshReportAndMisuse) {
  UserLogon u;
  std::ostringstream out;
  u.dump("", 0, out);
  EXPECT_EQ(out.str(), "\nObject type: UserLogon\n" + std::string(75, '-') +
                           "\nAccount:        \nUser Name:      \ndomain:         \n\n"
                           "Logon Type:     LOGON32_LOGON_BATCH\nLogged On:      False\n"
                           "Profile Loaded: False\n\nStatus:         Succeeded\n\n");
  EXPECT_EQ(u.unloadProfile(), 1);
  UserLogon other;
  EXPECT_EQ(u.isSameObject(u), 1);
  EXPECT_EQ(u.isSameObject(other), 0);
  EXPECT_EQ(u == other, 1);

  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  // Logging on with no account set returns 0. It writes an assertion naming the class to stderr
  // and a report to stdout, which is why both streams are captured.
  EXPECT_EQ(u.logonAsUser(), 0);
  const std::string reports = ::testing::internal::GetCapturedStdout();
  const std::string assertion = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(assertion.find("UserLogon"), std::string::npos) << assertion;
  EXPECT_NE(assertion.find("191"), std::string::npos) << assertion;
  EXPECT_NE(reports.find("No user account is set for the logon."), std::string::npos) << reports;
}

TEST_F(UserLogonTest, WithoutRootTheLogonFailsCleanly) {
  // The logon is tried in a forked child so that giving up root there cannot change the rest of
  // the test run; the child signals success only through exit status 0.
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // As root, the child first switches to another uid so the logon is attempted without privilege
    // in either case; exit 3 marks a failed setuid.
    if (geteuid() == 0 && setuid(65534) != 0) _exit(3);
    ProcessMgt p;
    p.setProcessName("/usr/bin/id");
    p.setRunAsUser(1);
    p.userLogon().setLogonUser(kUser);
    ::testing::internal::CaptureStdout();
    const int result = p.runProcess();
    const std::string out = ::testing::internal::GetCapturedStdout();
    const bool reported = out.find("Logon as user qeltest failed.") != std::string::npos &&
                          out.find("could not be started as user qeltest") != std::string::npos;
    _exit(result == -1 && p.getState() == ProcessMgt::procStartFailed && reported ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST_F(UserLogonTest, LaunchesAsTheAccountWithItsEnvironment) {
  if (!canLogOn()) GTEST_SKIP() << "needs root and tests/setup-logon-user.sh";
  // A variable set here must not reach the child, which shows that the child's environment is
  // built for the account rather than inherited.
  ASSERT_EQ(setenv("QEL_LOGON_TEST_MARKER", "leaked", 1), 0);
  ProcessMgt p;
  EXPECT_EQ(runAs(p, kPassword, "/bin/sh", "-c \"id -un; pwd; env\""), 0) << reports_;
  unsetenv("QEL_LOGON_TEST_MARKER");
  const passwd* pw = getpwnam(kUser);
  // rfind at position 0 checks that the output begins with the account's name followed by its home
  // directory, which is the child's working directory.
  EXPECT_EQ(output_.rfind(std::string(kUser) + "\n" + pw->pw_dir + "\n", 0), 0u) << output_;
  EXPECT_NE(output_.find(std::string("\nHOME=") + pw->pw_dir + "\n"), std::string::npos);
  EXPECT_NE(output_.find("\nPATH=/usr/local/bin:/usr/bin:/bin\n"), std::string::npos);
  EXPECT_EQ(output_.find("QEL_LOGON_TEST_MARKER"), std::string::npos);
  EXPECT_EQ(p.getState(), ProcessMgt::procRunComplete);
  EXPECT_EQ(p.userLogon().profileLoaded(), 0);  // unloaded after the wait

  std::ostringstream report;
  p.dump("", 0, report);
  EXPECT_NE(report.str().find("   Object type: UserLogon\n"), std::string::npos);
  EXPECT_NE(report.str().find("   User Name:      qeltest\n"), std::string::npos);
  EXPECT_EQ(report.str().find(kPassword), std::string::npos);
}

// What a launch as another account must leave as it was in this process.
std::string hostState() {
  std::ostringstream s;
  // Records what a launch could alter in this process: the dumpable flag, the calling thread's
  // ids, groups and signal masks, the working directory and the open descriptors.
  s << "dumpable " << prctl(PR_GET_DUMPABLE, 0, 0, 0, 0) << '\n';
  std::ifstream status("/proc/thread-self/status");
  for (std::string line; std::getline(status, line);) {
    for (const char* field : {"Uid:", "Gid:", "Groups:", "SigBlk:", "SigIgn:", "SigCgt:"}) {
      if (line.rfind(field, 0) == 0) s << line << '\n';
    }
  }
  char cwd[PATH_MAX] = "";
  s << "cwd " << (getcwd(cwd, sizeof cwd) != nullptr ? cwd : "?") << "\nfds";
  DIR* d = opendir("/proc/self/fd");
  // The listing includes the directory stream's own descriptor, but it does so on every call, so
  // two snapshots still compare equal.
  for (dirent* e = readdir(d); e != nullptr; e = readdir(d)) s << ' ' << e->d_name;
  closedir(d);
  return s.str();
}

TEST_F(UserLogonTest, TheHostProcessIsUnchangedByALaunch) {
  if (!canLogOn()) GTEST_SKIP() << "needs root and tests/setup-logon-user.sh";
  ProcessMgt p;
  const std::string before = hostState();
  // Both the waiting and the detached model are tried, and the host state is compared after each
  // launch.
  for (const int wait : {1, 0}) {
    p.runWithWait(wait);
    EXPECT_EQ(runAs(p, kPassword, "/usr/bin/id", "-un"), 0) << reports_;
    EXPECT_EQ(hostState(), before);
  }
  // The baseline must show the process as dumpable, so an equal state afterwards proves that a
  // launch did not leave that flag cleared.
  EXPECT_NE(before.find("dumpable 1"), std::string::npos) << before;
}

TEST_F(UserLogonTest, WrongPasswordAndRepeatedLogons) {
  if (!canLogOn()) GTEST_SKIP() << "needs root and tests/setup-logon-user.sh";
  ProcessMgt p;
  // A wrong password fails the start with -1, and the reports must name the account but never echo
  // the password that was given.
  EXPECT_EQ(runAs(p, "wrong", "/usr/bin/id", "-un"), -1);
  EXPECT_EQ(p.getState(), ProcessMgt::procStartFailed);
  EXPECT_NE(reports_.find("Logon as user qeltest failed."), std::string::npos) << reports_;
  EXPECT_EQ(reports_.find("wrong"), std::string::npos) << reports_;

  // Each logon releases the one before, session included: nothing piles up
  // (LeakSanitizer sees a PAM handle that is never ended).
  UserLogon u;
  u.setLogonUser(kUser);
  u.setPassword(kPassword);
  for (int i = 0; i < 5; ++i) {
    ASSERT_EQ(u.logonAsUser(), 1);
    ASSERT_EQ(u.loadProfile(), 1);
  }
  EXPECT_EQ(u.profileLoaded(), 1);
}

}  // namespace
