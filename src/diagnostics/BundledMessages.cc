/*
 * Keeps message files registered by name in one process-wide map behind a mutex, with limits on
 * their count and size. Every change bumps an atomic generation counter, which callers can read
 * without the lock to tell when the set has changed.
 */
#include "diagnostics/BundledMessages.h"

#include <atomic>
#include <map>
#include <mutex>
#include <utility>

namespace qel {

namespace {

// Never destroyed: a message table may load while the process exits.
struct Registry {
  std::mutex mutex;
  std::map<std::string, std::string> files;  // guarded by mutex
  // Atomic so that bundledMessagesGeneration can read it without taking the mutex.
  std::atomic<std::uint64_t> generation{0};
};

Registry& registry() {
  static auto* r = new Registry();
  return *r;
}

}  // namespace

bool addBundledMessageFile(const std::string& fileName, std::string content) {
  if (content.size() > kMaxBundledFileBytes) return false;
  Registry& r = registry();
  std::lock_guard<std::mutex> hold(r.mutex);
  // At the file limit, an already registered name may still be replaced; only a new name is
  // refused.
  if (r.files.size() >= kMaxBundledFiles && r.files.count(fileName) == 0) return false;
  r.files[fileName] = std::move(content);
  ++r.generation;
  return true;
}

bool bundledMessageFile(const std::string& fileName, std::string& content) {
  Registry& r = registry();
  std::lock_guard<std::mutex> hold(r.mutex);
  const auto it = r.files.find(fileName);
  if (it == r.files.end()) return false;
  // The content is copied while the lock is held, so the caller gets a snapshot that is unaffected
  // by a later replacement.
  content = it->second;
  return true;
}

void clearBundledMessageFiles() {
  Registry& r = registry();
  std::lock_guard<std::mutex> hold(r.mutex);
  r.files.clear();
  ++r.generation;
}

std::uint64_t bundledMessagesGeneration() { return registry().generation.load(); }

}  // namespace qel
