// A test fixture that runs its tests under one named locale and restores the
// previous locale afterwards; tests are skipped where the locale is missing.
#ifndef QEL_TESTS_LOCALEFIXTURE_H_
#define QEL_TESTS_LOCALEFIXTURE_H_

#include <gtest/gtest.h>

#include <clocale>
#include <string>

class LocaleFixture : public ::testing::Test {
 protected:
  explicit LocaleFixture(const char* name) : wanted_(name) {}
  void SetUp() override {
    const char* old = std::setlocale(LC_ALL, nullptr);
    saved_ = old == nullptr ? "C" : old;
    if (std::setlocale(LC_ALL, wanted_) == nullptr) {
      GTEST_SKIP() << "locale " << wanted_ << " not available";
    }
  }
  void TearDown() override { std::setlocale(LC_ALL, saved_.c_str()); }

 private:
  const char* wanted_;
  std::string saved_;
};

#endif  // QEL_TESTS_LOCALEFIXTURE_H_
