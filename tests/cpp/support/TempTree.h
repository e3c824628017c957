// Test helper: a private temporary directory, removed with everything in it
// at the end of the scope.
#ifndef QEL_TESTS_SUPPORT_TEMPTREE_H_
#define QEL_TESTS_SUPPORT_TEMPTREE_H_

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace qel::testing {

class TempTree {
 public:
  TempTree() {
    std::string pattern = (std::filesystem::temp_directory_path() / "qeltest-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) {
      root_ = pattern;
    }
  }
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
  std::string path(const std::string& relative) const { return root_ + "/" + relative; }

  void makeDir(const std::string& relative) const {
    std::filesystem::create_directories(path(relative));
  }
  void makeFile(const std::string& relative) const { std::ofstream(path(relative)) << "x"; }

 private:
  std::string root_;
};

}  // namespace qel::testing

#endif  // QEL_TESTS_SUPPORT_TEMPTREE_H_
