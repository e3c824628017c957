/*
 * Compares the system-name helpers with values from the test platform support: thread ids as eight
 * upper-case hex digits, the lower-cased host name, the effective user name and the executable
 * path.
 */
#include "foundation/SystemInfo.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <thread>

#include "support/TestPlatform.h"

namespace {

// Accepts exactly eight characters, each a digit or one of A to F, so any lower-case hex digit
// fails and the upper-case format is proved.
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
  // 6699 is 0x1A2B, padded with zeros to eight digits.
  EXPECT_STREQ(threadIdText(6699).cStr(), "00001A2B");
  EXPECT_STREQ(threadIdText(0).cStr(), "00000000");
  EXPECT_STREQ(threadIdText(0xFFFFFFFFu).cStr(), "FFFFFFFF");
}

TEST(ThreadIdText, NamesTheCallingThread) {
  const std::string mine = threadIdText().cStr();
  EXPECT_TRUE(isUpperHex8(mine)) << mine;
  EXPECT_EQ(mine, threadIdText(qel::testing::systemThreadId()).cStr());
  std::string other;
  std::thread([&] { other = threadIdText().cStr(); }).join();
  EXPECT_TRUE(isUpperHex8(other)) << other;
  EXPECT_NE(mine, other);
}

TEST(SystemNames, ComputerNameIsTheLowerCasedHostName) {
  std::string lower = qel::testing::systemHostName();
  ASSERT_FALSE(lower.empty());
  for (char& c : lower) {
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  EXPECT_EQ(computerName().cStr(), lower);
}

TEST(SystemNames, UserNameIsTheEffectiveUsers) {
  const std::string user = qel::testing::systemUserName();
  ASSERT_FALSE(user.empty());
  EXPECT_EQ(currentUserName().cStr(), user);
}

TEST(SystemNames, ModuleFileNameIsThisExecutable) {
  const std::string exe = qel::testing::systemExecutablePath();
  ASSERT_FALSE(exe.empty());
  EXPECT_EQ(moduleFileName().cStr(), exe);
}

}  // namespace
