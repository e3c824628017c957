// MessageTableCache: one parsed message table per table name, shared by
// every MessageText that loads it, so that opening an engine does not parse
// the message files again.
//
// A cached table is handed out again while everything it came from is as it
// was: the same files looked for (which follow from the installation root
// and the locale), each with the size and modification time it had when it
// was read (a file that appears or disappears counts as a change), and the
// same files carried by the host program. Otherwise the files are read again
// and the new table replaces the cached one; holders of the old one keep it
// until they let go.
//
// Thread safety: every function may be called from any thread. Files are
// read without any lock held (a load that finds no file reports to the
// error log), so two first loads at once may both read.
#ifndef QEL_DIAGNOSTICS_MESSAGETABLECACHE_H_
#define QEL_DIAGNOSTICS_MESSAGETABLECACHE_H_

#include <memory>
#include <mutex>

#include "qelLib/MHashTable.h"
#include "qelLib/MString.h"

namespace qel {

// A table that many holders read at once. Lookups are serialised: the
// table's lookups record a status in it.
class SharedMessageTable {
 public:
  // Adopts table (not null).
  explicit SharedMessageTable(MHashTable<MString, MString>* table);
  SharedMessageTable(const SharedMessageTable&) = delete;
  SharedMessageTable& operator=(const SharedMessageTable&) = delete;

  // Copies the text stored for key into text; false when key is absent.
  bool lookup(const MString& key, MString& text) const;

 private:
  mutable std::mutex mutex_;
  std::unique_ptr<MHashTable<MString, MString>> table_;  // guarded by mutex_
};

// The table for baseName ("InfoStrings") from the installation's Lang
// directory, for the user's locale; never null.
std::shared_ptr<const SharedMessageTable> sharedMessageTable(const char* baseName);

// How many times files were read for sharedMessageTable() in this process.
long messageTableLoads();

}  // namespace qel

#endif  // QEL_DIAGNOSTICS_MESSAGETABLECACHE_H_
