// UuidMgt: one 128-bit unique identifier, made, read and written.
//
// Identifiers come from the platform's time-based (RFC 4122 version 1)
// generator, found once per process at the first construction that can find
// it and then shared by every engine. While none is found (the library is
// missing or offers no time-based generator), each construction looks again,
// and creating fails: identifiers are never silently of another version.
//
// Forms: the UUID text handed out is 32 lowercase hexadecimal digits (the
// standard text without its hyphens); the GID is the same 16 bytes in
// network order. A nil (all-zero) uuid means the engine holds no identifier
// yet: toText() and toGid() create one first, so a nil identifier is never
// handed out.
//
// status() is 0 after the last operation succeeded and -1 after it failed.
// An engine belongs to one thread; any number of engines may run at once.
#ifndef QEL_SERVICES_UUIDMGT_H_
#define QEL_SERVICES_UUIDMGT_H_

#include <cstdint>

#include "platform/UuidGenerator.h"
#include "qelLib/MString.h"

namespace qel {

constexpr int kUuidTextLength = 32;

// An output text without allocation: 32 digits and a terminating zero.
struct UuidText {
  char chars[kUuidTextLength + 1];
};

class UuidMgt {
 public:
  // Nil, status 0; create() at once when createNow is non-zero.
  explicit UuidMgt(int createNow);
  // From 16 GID bytes (network order); status 0. Reads exactly 16 bytes.
  explicit UuidMgt(const unsigned char* gid);
  // parse(text).
  explicit UuidMgt(const char* text);
  virtual ~UuidMgt();
  UuidMgt(const UuidMgt&) = default;
  UuidMgt& operator=(const UuidMgt&) = default;

  // 1 when both hold the same identifier, else 0.
  virtual int operator==(const UuidMgt& other) const;
  virtual int operator!=(const UuidMgt& other) const;

  // A new identifier from the generator; on failure (no generator, or it
  // reports one) status -1 and uuid nil.
  UuidMgt& create();
  // create() when flag is non-zero, else nil (status unchanged).
  UuidMgt& reset(int flag);
  // Reads a UUID text: 32 hexadecimal digits, or the 36-character standard
  // text with its four hyphens; either case. Status 0 and the value on
  // success; status -1 (uuid unchanged) otherwise.
  UuidMgt& parse(const char* text);

  // The 32-digit text of the identifier, created first when nil. The text of
  // a failed creation is 32 zeros with status -1.
  MString toText();
  void toText(UuidText& out);
  // The 16 GID bytes, created first when nil (zeros when that fails).
  void toGid(unsigned char* out);

  int status() const { return status_; }
  const port::Uuid& uuid() const { return uuid_; }

 private:
  // Nil, status 0, the generator looked up if still unknown.
  void init();
  void fromGid(const unsigned char* gid);

  std::int32_t status_;
  port::Uuid uuid_;
};

// 1 when text has the length of a UUID text: 36 bytes when it holds a
// hyphen anywhere, else 32. 0 for null.
int isUuidText(const char* text);

// The 16 bytes as 32 lowercase hexadecimal digits, unchecked.
MString gidToText(const unsigned char* gid);
void gidToText(const unsigned char* gid, UuidText& out);

// A 31-bit hash of the 16 bytes: h = (h mod 8388593) * 256 + byte, over the
// bytes in order, read unsigned.
std::int32_t gidHash(const unsigned char* gid);

namespace uuid_internal {

// The generator every engine uses; null while it is not resolved.
port::UuidCreateFn creator();
// Installs a generator (tests: one that fails); null makes the next engine
// resolve it again.
void setCreator(port::UuidCreateFn fn);

}  // namespace uuid_internal

}  // namespace qel

#endif  // QEL_SERVICES_UUIDMGT_H_
