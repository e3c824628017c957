#include "process/EnvironmentEdits.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace qel {

namespace {

std::string_view nameOf(std::string_view entry) {
  const std::size_t eq = entry.find('=');
  return eq == std::string_view::npos ? entry : entry.substr(0, eq);
}

}  // namespace

void EnvironmentEdits::assign(std::vector<std::string> puts, std::vector<std::string> removes) {
  puts_ = std::move(puts);
  removes_ = std::move(removes);
}

void EnvironmentEdits::clear() {
  puts_.clear();
  removes_.clear();
}

void EnvironmentEdits::applyTo(std::vector<std::string>* base) const {
  if (!any()) return;
  // Linear in the sizes: one lookup table of the edits, one pass over base.
  std::unordered_map<std::string_view, const std::string*> putByName;
  for (const std::string& put : puts_) putByName[nameOf(put)] = &put;
  std::unordered_map<std::string_view, bool> removed;
  for (const std::string& name : removes_) removed[name] = true;

  std::vector<std::string> result;
  result.reserve(base->size() + puts_.size());
  std::unordered_map<std::string_view, bool> placed;
  for (std::string& entry : *base) {
    const std::string_view name = nameOf(entry);
    const auto put = putByName.find(name);
    if (put != putByName.end()) {
      if (!placed[name]) result.push_back(*put->second);
      placed[name] = true;
    } else if (removed.count(name) == 0) {
      result.push_back(std::move(entry));
    }
  }
  for (const std::string& put : puts_) {
    const std::string_view name = nameOf(put);
    if (putByName[name] == &put && !placed[name]) {
      placed[name] = true;
      result.push_back(put);
    }
  }
  *base = std::move(result);
}

}  // namespace qel
