// What the current narrow locale's code set is: the one fact about text
// encoding each platform supplies. Walking characters of that code set is
// shared code (platform/CharScan.h).
#ifndef QEL_PLATFORM_CODESET_H_
#define QEL_PLATFORM_CODESET_H_

namespace qel::port {

enum class CodeSetKind : unsigned char {
  kSingleByte,  // every byte is one character
  kUtf8,        // UTF-8, decoded strictly by the shared scanner
  kDoubleByte,  // lead and trail bytes given by byteClass
  kOther        // any other multibyte code set: the C library's mbrlen
};

// byteClass entries for kDoubleByte.
constexpr unsigned char kLeadByte = 1;
constexpr unsigned char kTrailByte = 2;

struct CodeSet {
  CodeSetKind kind = CodeSetKind::kSingleByte;
  // kDoubleByte only: 256 entries, each kLeadByte and/or kTrailByte; valid
  // for the life of the process.
  const unsigned char* byteClass = nullptr;
};

// The code set of the calling thread's current locale (POSIX: LC_CTYPE;
// Windows: the runtime's multibyte code page). Cheap when the locale has
// not changed since the last call; callers still ask once per operation,
// not once per character.
CodeSet currentCodeSet();

}  // namespace qel::port

#endif  // QEL_PLATFORM_CODESET_H_
