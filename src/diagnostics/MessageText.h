// MessageText: a message key and its arguments turned into a finished text
// from a loaded table.
//
// buildText(): the table's text for the key with %1 .. %9 replaced by the
// arguments in the order added; a placeholder without an argument stays, and
// surplus arguments are ignored. "%" takes one digit, so with ten arguments
// "%10" is the first argument followed by "0". Arguments are inserted as they
// are: a "%2" inside the first argument is not replaced. An empty key gives
// an empty text; a key missing from the table (or no table) gives the key
// itself. Key and arguments are consumed: every text starts from a clean
// slate.
//
// Ownership: a loaded table is shared with every other MessageText on the
// same table name (see MessageTableCache.h); an adopted one is owned. Either
// is let go by releaseTable(), the next load or adoption and the destructor.
//
// Thread safety: every member serialises on the object's own lock.
#ifndef QEL_DIAGNOSTICS_MESSAGETEXT_H_
#define QEL_DIAGNOSTICS_MESSAGETEXT_H_

#include <cstdint>
#include <memory>

#include "diagnostics/MessageTableCache.h"
#include "qelLib/LinkedList.h"
#include "qelLib/MHashTable.h"
#include "qelLib/MString.h"
#include "qelLib/MutexMgt.h"

class MessageText {
 public:
  // No table, status 0, empty key and arguments.
  MessageText();
  // Then loadTable(tableName).
  explicit MessageText(const char* tableName);
  virtual ~MessageText();
  MessageText(const MessageText&) = delete;
  MessageText& operator=(const MessageText&) = delete;

  // Replaces the held table by the one StringMap loads for tableName (read
  // once and shared while its files stay the same); status 0 when a table
  // came back, -1 when none did.
  MessageText& loadTable(const char* tableName);
  // Takes over a table made elsewhere (null releases): tests and tools.
  MessageText& adoptTable(MHashTable<MString, MString>* table);
  MessageText& releaseTable();

  MessageText& setKey(const char* key);
  MessageText& addArgument(const char* argument);
  MString buildText();

  int status() const { return status_; }
  // 1 when a table is held.
  int hasTable();

 private:
  std::shared_ptr<const qel::SharedMessageTable> table_;
  LinkedList<MString> arguments_;
  MString key_;
  std::int32_t status_;
  MutexMgt lock_;
};

#endif  // QEL_DIAGNOSTICS_MESSAGETEXT_H_
