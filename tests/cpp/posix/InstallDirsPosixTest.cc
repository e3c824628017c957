// Where logs go on POSIX systems when neither ZKHome nor TEMP name a
// directory.
#include <gtest/gtest.h>

#include "foundation/InstallDirs.h"
#include "support/ScopedEnv.h"
#include "support/TempTree.h"

namespace {

using qel::testing::ScopedEnv;
using qel::testing::TempTree;

// Each test gets a fresh temporary tree and runs with TMPDIR unset, restored when the test ends,
// so only the cases that set TMPDIR see it.
class InstallDirsPosix : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tree_.ok());
    // Creates the inst/Lang layout under the tree, so that ZKHome can name inst as an installation
    // directory.
    tree_.makeDir("inst/Lang");
  }
  TempTree tree_;
  ScopedEnv tmpdir_{"TMPDIR", nullptr};
};

TEST_F(InstallDirsPosix, LogFallbackOrderOnPosix) {
  const ScopedEnv zkHome("ZKHome", tree_.path("inst").c_str());
  {
    const ScopedEnv temp("TEMP", nullptr);
    EXPECT_STREQ(InstallDirs(1).logDir().cStr(), "/tmp");
    const ScopedEnv tmpdir("TMPDIR", "/var/tmp");
    EXPECT_STREQ(InstallDirs(1).logDir().cStr(), "/var/tmp");
  }
  // An empty TEMP counts as naming no directory. TMPDIR's inner setting ended with its block, so
  // /tmp is expected again.
  const ScopedEnv emptyTemp("TEMP", "");
  EXPECT_STREQ(InstallDirs(1).logDir().cStr(), "/tmp");
}

}  // namespace
