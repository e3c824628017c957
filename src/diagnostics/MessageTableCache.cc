#include "diagnostics/MessageTableCache.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "diagnostics/BundledMessages.h"
#include "diagnostics/StringMap.h"
#include "platform/Files.h"

namespace qel {

namespace {

// What a table was read from.
struct Sources {
  std::vector<std::string> paths;
  std::vector<port::FileSignature> signatures;
  std::uint64_t bundledGeneration = 0;

  bool operator==(const Sources& o) const {
    return paths == o.paths && signatures == o.signatures &&
           bundledGeneration == o.bundledGeneration;
  }
};

struct Entry {
  Sources sources;
  std::shared_ptr<const SharedMessageTable> table;
};

// Never destroyed: an engine may be opened while the process exits. One
// entry per table name, and the library uses one name.
struct Cache {
  std::mutex mutex;
  std::map<std::string, Entry> entries;  // guarded by mutex
  std::atomic<long> loads{0};
};

Cache& cache() {
  static auto* c = new Cache();
  return *c;
}

}  // namespace

SharedMessageTable::SharedMessageTable(MHashTable<MString, MString>* table) : table_(table) {}

bool SharedMessageTable::lookup(const MString& key, MString& text) const {
  std::lock_guard<std::mutex> hold(mutex_);
  if (table_->keyExists(key) == 0) {
    return false;
  }
  const MString* stored = table_->item(key);
  if (stored == nullptr) {
    return false;
  }
  text = *stored;
  return true;
}

std::shared_ptr<const SharedMessageTable> sharedMessageTable(const char* baseName) {
  const std::string name = baseName != nullptr ? baseName : "";
  StringMap map(name.c_str());
  // Signatures are taken before the files are read: a file that changes
  // while it is read then differs at the next look and is read again.
  Sources sources;
  sources.bundledGeneration = bundledMessagesGeneration();
  for (const MString& path : map.filePaths()) {
    sources.paths.emplace_back(path.cStr() != nullptr ? path.cStr() : "");
    sources.signatures.push_back(port::fileSignature(path.cStr()));
  }
  Cache& c = cache();
  {
    std::lock_guard<std::mutex> hold(c.mutex);
    const auto it = c.entries.find(name);
    if (it != c.entries.end() && it->second.sources == sources) {
      return it->second.table;
    }
  }
  ++c.loads;
  auto table = std::make_shared<const SharedMessageTable>(map.loadedTable());
  std::lock_guard<std::mutex> hold(c.mutex);
  c.entries[name] = Entry{std::move(sources), table};
  return table;
}

long messageTableLoads() { return cache().loads.load(); }

}  // namespace qel
