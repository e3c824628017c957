/*
 * Checks that OSVersion reports the running system's major version, the same value from an object
 * built on another thread, and a non-negative minor version.
 */
#include "foundation/OSVersion.h"

#include <gtest/gtest.h>

#include <thread>

#include "support/TestPlatform.h"

namespace {

TEST(OSVersion, IsTheSystemsAndTheSameForEveryObject) {
  const int expected = qel::testing::systemMajorVersion();
  ASSERT_GT(expected, 0);
  const OSVersion first;
  EXPECT_EQ(first.majorVersion(), expected);
  int seenByOtherThread = -1;
  std::thread([&] { seenByOtherThread = OSVersion().majorVersion(); }).join();
  EXPECT_EQ(seenByOtherThread, expected);
  EXPECT_GE(first.minorVersion(), 0);
}

}  // namespace
