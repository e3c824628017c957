// EnvironmentEdits: variables set and removed on top of a base environment
// (this process's, or another account's own).
#ifndef QEL_PROCESS_ENVIRONMENTEDITS_H_
#define QEL_PROCESS_ENVIRONMENTEDITS_H_

#include <string>
#include <vector>

namespace qel {

class EnvironmentEdits {
 public:
  // Names compare as the platform compares them (letters' case ignored on
  // Windows); tests choose either rule.
  EnvironmentEdits();
  explicit EnvironmentEdits(bool namesIgnoreCase) : namesIgnoreCase_(namesIgnoreCase) {}

  // "NAME=value" entries to set and names to remove. A name in both is
  // removed, then set.
  void assign(std::vector<std::string> puts, std::vector<std::string> removes);
  void clear();
  bool any() const { return !puts_.empty() || !removes_.empty(); }

  // Applies the edits to base ("NAME=value" entries), keeping its order and
  // appending new names at the end. Where the case of names is ignored, a
  // put replaces the variable of that name whatever its case, a remove takes
  // it away whatever its case, and the result is sorted by name (case
  // ignored; entries of equal names keep their order).
  void applyTo(std::vector<std::string>* base) const;

 private:
  bool namesIgnoreCase_;
  std::vector<std::string> puts_;
  std::vector<std::string> removes_;
};

}  // namespace qel

#endif  // QEL_PROCESS_ENVIRONMENTEDITS_H_
