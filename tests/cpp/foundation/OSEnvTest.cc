/*
 * Tests OSEnv lookups of variables set per test by ScopedEnv: the returned text and the status()
 * left by the latest lookup, 0 when found and -1 when not.
 */
#include "foundation/OSEnv.h"

#include <gtest/gtest.h>

#include "support/ScopedEnv.h"
#include "support/TestPlatform.h"

namespace {

using qel::testing::ScopedEnv;

TEST(OSEnv, FindsSetVariablesAndReportsUnsetOnes) {
  const ScopedEnv set("QEL_OSENV_TEST", "C:\\inst");
  const ScopedEnv unset("QEL_OSENV_UNSET", nullptr);
  OSEnv env;
  EXPECT_EQ(env.status(), 0);
  EXPECT_STREQ(env.getEnv("QEL_OSENV_UNSET").cStr(), "");
  EXPECT_EQ(env.status(), -1);
  EXPECT_STREQ(env.getEnv("QEL_OSENV_TEST").cStr(), "C:\\inst");
  EXPECT_EQ(env.status(), 0);
  EXPECT_TRUE(env.getEnv(nullptr).isEmpty());
  EXPECT_EQ(env.status(), -1);
}

TEST(OSEnv, AnEmptyValueIsFound) {
  if (!qel::testing::environmentHoldsEmptyValues()) {
    GTEST_SKIP() << "the runtime's environment cannot hold an empty value";
  }
  const ScopedEnv set("QEL_OSENV_EMPTY", "");
  OSEnv env;
  // A missing and an empty variable both give empty text, so only status() 0 shows that this one
  // was found.
  EXPECT_TRUE(env.getEnv("QEL_OSENV_EMPTY").isEmpty());
  EXPECT_EQ(env.status(), 0);
}

TEST(OSEnv, PercentSignsInTheNameAreIgnored) {
  const ScopedEnv set("QEL_OSENV_TEST", "value % with percent");
  OSEnv env;
  // Percent signs are dropped from the name before lookup, so both spellings find QEL_OSENV_TEST,
  // and "%%" leaves an empty name that is not found.
  EXPECT_STREQ(env.getEnv("%QEL_OSENV_TEST%").cStr(), "value % with percent");
  EXPECT_STREQ(env.getEnv("QEL_%OSENV%_TEST").cStr(), "value % with percent");
  EXPECT_EQ(env.status(), 0);
  EXPECT_TRUE(env.getEnv("%%").isEmpty());
  EXPECT_EQ(env.status(), -1);
}

TEST(OSEnv, ValuesKeepTheirBytes) {
  const ScopedEnv set("QEL_OSENV_BYTES", "caf\xc3\xa9 \xff\x80 end");
  EXPECT_STREQ(OSEnv().getEnv("QEL_OSENV_BYTES").cStr(), "caf\xc3\xa9 \xff\x80 end");
}

}  // namespace
