// Test helper: a private temporary directory, removed with everything in it
// at the end of the scope.
#ifndef QEL_TESTS_SUPPORT_TEMPTREE_H_
#define QEL_TESTS_SUPPORT_TEMPTREE_H_

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "foundation/PathStyle.h"
#include "support/TestPlatform.h"

namespace qel::testing {

class TempTree {
 public:
  TempTree() : root_(makeTempDirectory()) {}
  ~TempTree() {
    std::error_code ignored;
    if (!root_.empty()) {
      std::filesystem::remove_all(root_, ignored);
    }
  }
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;

  bool ok() const { return !root_.empty(); }
  const std::string& root() const { return root_; }
  // Written with the separator the library writes ("/" in relative too), so
  // that paths it reports compare equal.
  std::string path(std::string relative) const {
    const char sep = pathSeparator(kNativePathStyle);
    for (char& c : relative) {
      if (c == '/') c = sep;
    }
    return root_ + sep + relative;
  }

  void makeDir(const std::string& relative) const {
    std::filesystem::create_directories(path(relative));
  }
  void makeFile(const std::string& relative) const { std::ofstream(path(relative)) << "x"; }

 private:
  std::string root_;
};

}  // namespace qel::testing

#endif  // QEL_TESTS_SUPPORT_TEMPTREE_H_
