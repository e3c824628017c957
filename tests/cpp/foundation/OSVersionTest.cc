#include "foundation/OSVersion.h"

#include <gtest/gtest.h>
#include <sys/utsname.h>

#include <cstdlib>
#include <thread>

namespace {

TEST(OSVersion, IsTheKernelReleaseAndTheSameForEveryObject) {
  utsname names{};
  ASSERT_EQ(uname(&names), 0);
  const int expected = std::atoi(names.release);
  const OSVersion first;
  EXPECT_EQ(first.majorVersion(), expected);
  int seenByOtherThread = -1;
  std::thread([&] { seenByOtherThread = OSVersion().majorVersion(); }).join();
  EXPECT_EQ(seenByOtherThread, expected);
  EXPECT_GE(first.minorVersion(), 0);
}

}  // namespace
