/*
 * Applies set and remove edits to a list of "NAME=value" entries. Hash tables of the puts and
 * removes are keyed by name, upper-cased when case is ignored. One pass over the base replaces or
 * drops matching entries, then puts for names the base lacked are appended. When case is ignored,
 * the result is finally sorted by key.
 */
#include "process/EnvironmentEdits.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "platform/Environment.h"

namespace qel {

namespace {

// An entry without '=' is a bare name, the form removes_ holds.
std::string_view nameOf(std::string_view entry) {
  const std::size_t eq = entry.find('=');
  return eq == std::string_view::npos ? entry : entry.substr(0, eq);
}

char upperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

EnvironmentEdits::EnvironmentEdits() : EnvironmentEdits(port::environmentNamesIgnoreCase()) {}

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
  // The name as the comparisons see it: itself, or its letters in upper case
  // (ASCII letters: the names programs use).
  const auto keyOf = [this](std::string_view entry) {
    std::string key(nameOf(entry));
    if (namesIgnoreCase_) std::transform(key.begin(), key.end(), key.begin(), upperAscii);
    return key;
  };
  // Linear in the sizes: one lookup table of the edits, one pass over base.
  std::unordered_map<std::string, const std::string*> putByName;
  // A later put of the same key overwrites an earlier one, so the last put wins. With puts {"A=1",
  // "a=2"} and case ignored, both give key "A" and the table keeps "a=2".
  for (const std::string& put : puts_) putByName[keyOf(put)] = &put;
  std::unordered_map<std::string, bool> removed;
  for (const std::string& name : removes_) removed[keyOf(name)] = true;

  std::vector<std::string> result;
  result.reserve(base->size() + puts_.size());
  std::unordered_map<std::string, bool> placed;
  for (std::string& entry : *base) {
    const std::string name = keyOf(entry);
    const auto put = putByName.find(name);
    if (put != putByName.end()) {
      // The put is tested before removed, so a name both removed and put ends up set. placed makes
      // the put appear once, at the first base entry of that key. Later base entries with that key
      // ("Path" after "PATH") are dropped.
      if (!placed[name]) result.push_back(*put->second);
      placed[name] = true;
    } else if (removed.count(name) == 0) {
      result.push_back(std::move(entry));
    }
  }
  for (const std::string& put : puts_) {
    const std::string name = keyOf(put);
    // Only the put the table chose is appended, once per key, in the order of puts_.
    if (putByName[name] == &put && !placed[name]) {
      placed[name] = true;
      result.push_back(put);
    }
  }
  if (namesIgnoreCase_) {
    // Each key made once: pairs of (key, entry) sorted by key.
    std::vector<std::pair<std::string, std::string>> keyed;
    keyed.reserve(result.size());
    for (std::string& entry : result) keyed.emplace_back(keyOf(entry), std::move(entry));
    // The sort is stable, so entries whose keys compare equal keep their relative order.
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 0; i < keyed.size(); ++i) result[i] = std::move(keyed[i].second);
  }
  *base = std::move(result);
}

}  // namespace qel
