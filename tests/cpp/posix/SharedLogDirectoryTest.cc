// The XML log and the trace file in a log directory other accounts can write
// to. As root with the account qeltest (tests/setup-logon-user.sh), the
// obstacles belong to that account; otherwise to this process's own user,
// which still exercises everything but the ownership.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "diagnostics/DiagnosticsFixture.h"
#include "foundation/InstallDirs.h"

namespace {

bool endsWith(const std::string& s, const std::string& end) {
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

enum class Obstacle { kWritableFile, kFifo, kSymlink };

class SharedLogDirectoryTest : public DiagnosticsFixture {
 protected:
  void SetUp() override {
    DiagnosticsFixture::SetUp();
    const passwd* pw = geteuid() == 0 ? getpwnam("qeltest") : nullptr;
    if (pw != nullptr) {
      otherUid_ = pw->pw_uid;
      otherGid_ = pw->pw_gid;
    }
    chmod(tree_.root().c_str(), 0755);
    tree_.makeDir("Log");
    chmod(tree_.path("Log").c_str(), 01777);  // like /tmp
    tree_.makeFile("victim");
  }

  // Puts the obstacle at name + stamp + ext for every stamp from a second
  // before now to a few after, so that the name the library forms next is
  // taken whatever second it falls in.
  void takeNames(Obstacle what, const std::string& name, const char* stampFormat, const char* ext) {
    std::vector<std::string> paths;
    const std::time_t now = std::time(nullptr);
    for (std::time_t t = now - 1; t <= now + 5; ++t) {
      char stamp[32];
      std::strftime(stamp, sizeof stamp, stampFormat, std::localtime(&t));
      paths.push_back(tree_.path("Log/" + name + stamp + ext));
    }
    const std::string victim = tree_.path("victim");
    const pid_t pid = otherUid_ != 0 ? fork() : 0;
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      if (otherUid_ != 0 && (setgid(otherGid_) != 0 || setuid(otherUid_) != 0)) _exit(1);
      for (const std::string& p : paths) {
        int ok = -1;
        if (what == Obstacle::kWritableFile) {
          const int fd = open(p.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
          ok = fd >= 0 && fchmod(fd, 0666) == 0 && write(fd, "theirs", 6) == 6 ? 0 : -1;
          if (fd >= 0) close(fd);
        } else if (what == Obstacle::kFifo) {
          ok = mkfifo(p.c_str(), 0666) == 0 && chmod(p.c_str(), 0666) == 0 ? 0 : -1;
        } else {
          ok = symlink(victim.c_str(), p.c_str());
        }
        if (ok != 0) {
          if (otherUid_ != 0) _exit(1);
          ADD_FAILURE() << p;
        }
      }
      if (otherUid_ != 0) _exit(0);
      return;
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }

  // The obstacles are as they were and the files written are new ones of ours.
  void expectUntouchedAndOurs(const std::vector<std::string>& written) {
    EXPECT_EQ(slurp(tree_.path("victim")), "x");
    for (const auto& e : std::filesystem::directory_iterator(tree_.path("Log"))) {
      struct stat st {};
      ASSERT_EQ(lstat(e.path().c_str(), &st), 0);
      if (std::find(written.begin(), written.end(), e.path().string()) != written.end()) {
        EXPECT_EQ(st.st_uid, geteuid());
        EXPECT_EQ(st.st_mode & 07777, 0600u);
      } else if (S_ISREG(st.st_mode)) {
        EXPECT_EQ(slurp(e.path()), "theirs") << e.path();
        if (otherUid_ != 0) {
          EXPECT_EQ(st.st_uid, otherUid_);
        }
      }
    }
  }

  void emptyLog() {
    std::filesystem::remove_all(tree_.path("Log"));
    tree_.makeDir("Log");
    chmod(tree_.path("Log").c_str(), 01777);
  }

  uid_t otherUid_ = 0;
  gid_t otherGid_ = 0;
};

TEST_F(SharedLogDirectoryTest, TakenNamesGetASuffixAndAreLeftAlone) {
  LogError::setLogToFile(1);
  Debug::setTraceOn(1);
  Debug::setTraceToFile(1);
  LogError log("Cls", "meth");
  const std::string logName = LogError::logFileName().cStr();
  const std::string logPrefix = logName.substr(0, logName.size() - 14);
  const std::string tracePrefix = "Debug-" + std::string(InstallDirs(1).moduleName().cStr());
  for (const Obstacle what : {Obstacle::kWritableFile, Obstacle::kFifo, Obstacle::kSymlink}) {
    SCOPED_TRACE(static_cast<int>(what));
    emptyLog();
    takeNames(what, logPrefix, "%Y%m%d%H%M%S", ".xml");
    takeNames(what, tracePrefix, "-%Y%m%d-%H%M%S", ".dbg");
    testing::internal::CaptureStdout();
    log.setMessage("report").logAppError();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    const std::string written = LogError::logFilePath().cStr();
    EXPECT_TRUE(endsWith(written, "-1.xml")) << written;
    EXPECT_NE(slurp(written).find("(Cls.meth)report"), std::string::npos);
    const std::string traced = Debug::traceFilePath().cStr();
    EXPECT_TRUE(endsWith(traced, "-1.dbg")) << traced;
    expectUntouchedAndOurs({written, traced});
    LogError::closeLogFile();
    Debug::debugToFile(0);
  }
}

}  // namespace
