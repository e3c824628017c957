// The code set of the runtime's multibyte code page (_getmbcp): UTF-8
// (65001), double-byte (932, 936, 949, 950: lead and trail bytes from the
// runtime's _ismbblead and _ismbbtrail) or single-byte.
#include "platform/CodeSet.h"

#include <windows.h>
// After windows.h, which it needs.
#include <mbctype.h>

#include <map>
#include <memory>
#include <mutex>

namespace qel::port {
namespace {

CodeSetKind classify(unsigned number) {
  if (number == CP_UTF8) {
    return CodeSetKind::kUtf8;
  }
  CPINFO info{};
  if (number != 0 && GetCPInfo(number, &info) != FALSE && info.MaxCharSize > 1) {
    return CodeSetKind::kDoubleByte;
  }
  return CodeSetKind::kSingleByte;
}

// The byte classes of a double-byte code page, built the first time it is
// current and kept for the life of the process (a program meets a handful
// of code pages at most).
const unsigned char* byteClasses(unsigned number) {
  static std::mutex mutex;
  static std::map<unsigned, std::unique_ptr<unsigned char[]>> tables;
  const std::lock_guard<std::mutex> lock(mutex);
  std::unique_ptr<unsigned char[]>& table = tables[number];
  if (!table) {
    table = std::make_unique<unsigned char[]>(256);
    for (unsigned b = 0; b < 256; ++b) {
      table[b] = static_cast<unsigned char>((_ismbblead(b) != 0 ? kLeadByte : 0) |
                                            (_ismbbtrail(b) != 0 ? kTrailByte : 0));
    }
  }
  return table.get();
}

}  // namespace

CodeSet currentCodeSet() {
  const auto number = static_cast<unsigned>(_getmbcp());
  // GetCPInfo and the tables are consulted only when the code page changes.
  struct Seen {
    bool valid;
    unsigned number;
    CodeSet cs;
  };
  thread_local Seen seen{false, 0, {}};
  if (seen.valid && seen.number == number) {
    return seen.cs;
  }
  CodeSet cs;
  cs.kind = classify(number);
  if (cs.kind == CodeSetKind::kDoubleByte) {
    cs.byteClass = byteClasses(number);
  }
  seen = {true, number, cs};
  return cs;
}

}  // namespace qel::port
