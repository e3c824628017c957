// EnvironmentEdits: variables set and removed on top of a base environment
// (this process's, or another account's own).
#ifndef QEL_PROCESS_ENVIRONMENTEDITS_H_
#define QEL_PROCESS_ENVIRONMENTEDITS_H_

#include <string>
#include <vector>

namespace qel {

class EnvironmentEdits {
 public:
  // "NAME=value" entries to set and names to remove. A name in both is
  // removed, then set.
  void assign(std::vector<std::string> puts, std::vector<std::string> removes);
  void clear();
  bool any() const { return !puts_.empty() || !removes_.empty(); }

  // Applies the edits to base ("NAME=value" entries), keeping its order and
  // appending new names at the end.
  void applyTo(std::vector<std::string>* base) const;

 private:
  std::vector<std::string> puts_;
  std::vector<std::string> removes_;
};

}  // namespace qel

#endif  // QEL_PROCESS_ENVIRONMENTEDITS_H_
