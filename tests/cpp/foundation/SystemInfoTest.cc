#include "foundation/SystemInfo.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cctype>
#include <climits>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

bool isUpperHex8(const std::string& s) {
  if (s.size() != 8) {
    return false;
  }
  for (const char c : s) {
    if (std::isdigit(static_cast<unsigned char>(c)) == 0 && (c < 'A' || c > 'F')) {
      return false;
    }
  }
  return true;
}

TEST(ThreadIdText, EightUpperCaseHexDigits) {
  EXPECT_STREQ(threadIdText(6699).cStr(), "00001A2B");
  EXPECT_STREQ(threadIdText(0).cStr(), "00000000");
  EXPECT_STREQ(threadIdText(0xFFFFFFFFu).cStr(), "FFFFFFFF");
}

TEST(ThreadIdText, NamesTheCallingThread) {
  const std::string mine = threadIdText().cStr();
  EXPECT_TRUE(isUpperHex8(mine)) << mine;
  EXPECT_EQ(mine, threadIdText(static_cast<std::uint32_t>(syscall(SYS_gettid))).cStr());
  std::string other;
  std::thread([&] { other = threadIdText().cStr(); }).join();
  EXPECT_TRUE(isUpperHex8(other)) << other;
  EXPECT_NE(mine, other);
}

TEST(SystemNames, ComputerNameIsTheLowerCasedHostName) {
  char host[256] = {};
  ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
  std::string lower = host;
  for (char& c : lower) {
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  EXPECT_EQ(computerName().cStr(), lower);
}

TEST(SystemNames, UserNameIsTheEffectiveUsers) {
  const passwd* pw = getpwuid(geteuid());
  ASSERT_NE(pw, nullptr);
  EXPECT_STREQ(currentUserName().cStr(), pw->pw_name);
}

TEST(SystemNames, ModuleFileNameIsThisExecutable) {
  char resolved[PATH_MAX];
  ASSERT_NE(realpath("/proc/self/exe", resolved), nullptr);
  EXPECT_STREQ(moduleFileName().cStr(), resolved);
}

}  // namespace
