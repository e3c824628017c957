#include "platform/posix/PamLibrary.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/SystemError.h"
#include "platform/posix/PamErrors.h"

namespace {

// A PAM that cannot be loaded, or lacks a function, is refused with the
// loader's reason, which is what a failed logon then reports.
TEST(PamLibraryTest, UnusableLibraryIsRefusedWithItsReason) {
  const struct {
    const char* file;
    const char* reason;
  } cases[] = {
      {"libqel-no-such-pam.so.0", "libqel-no-such-pam.so.0"},
      {"libm.so.6", "pam_start"},
  };
  for (const auto& c : cases) {
    qel::port::PamFunctions f{};
    std::string reason;
    EXPECT_FALSE(qel::port::loadPam(c.file, &f, &reason)) << c.file;
    EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
  }
}

TEST(PamLibraryTest, SystemPamLoadsOnFirstUse) {
  const qel::port::PamFunctions* pam = qel::port::pamLibrary();
  ASSERT_NE(pam, nullptr) << qel::port::pamLoadFailure();
  EXPECT_EQ(qel::port::pamLibrary(), pam);
  EXPECT_FALSE(qel::port::systemErrorText(qel::port::pamErrorCode(PAM_AUTH_ERR)).empty());
}

}  // namespace
