// Test fixture for the process-wide diagnostics: every switch off, the XML
// log closed and the installation root in a private temporary tree holding
// the English message file, before and after each test.
#ifndef QEL_TESTS_DIAGNOSTICS_DIAGNOSTICSFIXTURE_H_
#define QEL_TESTS_DIAGNOSTICS_DIAGNOSTICSFIXTURE_H_

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "diagnostics/BuiltinMessages.h"
#include "diagnostics/Debug.h"
#include "diagnostics/LogError.h"
#include "support/ScopedEnv.h"
#include "support/TempTree.h"

class DiagnosticsFixture : public ::testing::Test {
 protected:
  DiagnosticsFixture() : home_("ZKHome", tree_.root().c_str()) {}
  void SetUp() override {
    ASSERT_TRUE(tree_.ok());
    tree_.makeDir("Lang");
    const std::string_view english = qel::builtinEnglishMessages();
    std::ofstream(tree_.path("Lang/InfoStrings-English.properties"), std::ios::binary)
        .write(english.data(), static_cast<std::streamsize>(english.size()));
    reset();
  }
  void TearDown() override { reset(); }

  static void reset() {
    Debug::setTraceOn(0);
    Debug::setTraceToFile(0);
    Debug::debugToFile(0);
    LogError::setLogToFile(0);
    LogError::setBriefConsole(0);
    LogError::closeLogFile();
  }
  static std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }

  qel::testing::TempTree tree_;
  qel::testing::ScopedEnv home_;
};

#endif  // QEL_TESTS_DIAGNOSTICS_DIAGNOSTICSFIXTURE_H_
