/*
 * Checks that qelTerminate writes two lines to stderr and then returns to the caller. The first
 * line is "Assertion failed" naming the file and line, and the second is the message. Null
 * arguments print as empty text, and percent signs are copied literally rather than read as format
 * directives.
 */
#include "qelLib/qelTerminate.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(QelTerminateTest, WritesTwoLinesAndReturns) {
  testing::internal::CaptureStderr();
  qelTerminate("f", 7, "m");
  qelTerminate("w:\\CPP\\Src\\core\\qelLib\\Linker", 125, "Replace: Cursor points to 0");
  const std::string out = testing::internal::GetCapturedStderr();
  EXPECT_EQ(out,
            "Assertion failed: file \"f\", line 7\n"
            "m\n"
            "Assertion failed: file \"w:\\CPP\\Src\\core\\qelLib\\Linker\", line 125\n"
            "Replace: Cursor points to 0\n");
}

TEST(QelTerminateTest, NullArgumentsPrintAsEmpty) {
  testing::internal::CaptureStderr();
  qelTerminate(nullptr, -3, nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Assertion failed: file \"\", line -3\n\n");
}

TEST(QelTerminateTest, PercentSignsAreNotFormatDirectives) {
  testing::internal::CaptureStderr();
  qelTerminate("%s%n", 1, "100% %d");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Assertion failed: file \"%s%n\", line 1\n100% %d\n");
}

}  // namespace
