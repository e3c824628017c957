// A test fixture that runs its tests under one named locale and restores the
// previous locale afterwards; tests are skipped where the locale is missing.
#ifndef QEL_TESTS_LOCALEFIXTURE_H_
#define QEL_TESTS_LOCALEFIXTURE_H_

#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "support/TestPlatform.h"

class LocaleFixture : public ::testing::Test {
 protected:
  explicit LocaleFixture(const char* name) : wanted_(name) {}
  void SetUp() override {
    saved_ = qel::testing::savedLocale();
    if (!qel::testing::switchLocale(wanted_)) {
      GTEST_SKIP() << "locale " << wanted_ << " not available";
    }
  }
  void TearDown() override { qel::testing::restoreLocale(saved_); }

 private:
  const char* wanted_;
  std::string saved_;
};

#endif  // QEL_TESTS_LOCALEFIXTURE_H_
