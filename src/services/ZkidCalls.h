// The identifier operations behind the Java class ZKID, one function per
// native method, each building its own UuidMgt engine(s).
//
// Texts come in as NUL-terminated bytes (the JVM's modified UTF-8, used as
// is) and go out as UuidText: 32 lowercase hexadecimal digits, always plain
// ASCII. Byte arrays come in with their length, so that a short array is
// refused instead of read past its end; GIDs go out as 16 bytes.
//
// The many-forms fill a caller's buffer and allocate nothing per
// identifier; callers may fill a large result in chunks.
#ifndef QEL_SERVICES_ZKIDCALLS_H_
#define QEL_SERVICES_ZKIDCALLS_H_

#include <cstddef>
#include <cstdint>

#include "services/UuidMgt.h"

namespace qel::zkid {

// A new identifier's text; false when none could be created (Java: null).
bool getOne(UuidText& out);

// out[0, n): a new identifier's text each, or an empty text (chars[0] is 0)
// where creation failed twice (Java: a null element). n <= 0 writes nothing
// (the Java method answers null for a count below 1 itself).
void getMany(UuidText* out, int n);

// A new identifier's 16 GID bytes; false when none could be created.
bool getOneGid(unsigned char* out16);

// out[0, 16 n): n new identifiers' GID bytes, 16 zero bytes for one that
// could not be created. Never fails.
void getManyGid(unsigned char* out, int n);

// True when text is a UUID text (32 digits, or 36 with the standard
// hyphens; either case); false for null.
bool validateUuid(const char* text);

// True when n >= 16 (the first 16 bytes are read); false for null or short.
bool validateGid(const unsigned char* bytes, std::size_t n);

// The 32-digit text of the first 16 bytes, unchecked (zeros give zeros);
// false for null or fewer than 16 bytes (Java: null).
bool stringFromGid(const unsigned char* bytes, std::size_t n, UuidText& out);

// The 16 GID bytes of a UUID text; false for null or a text that is not one
// (Java: null). The all-zero text yields a newly created identifier.
bool gidFromString(const char* text, unsigned char* out16);

// The 31-bit hash of the first 16 bytes; false (out untouched) for null or
// fewer than 16 bytes (Java: IllegalArgumentException).
bool hashCode(const unsigned char* bytes, std::size_t n, std::int32_t& out);

}  // namespace qel::zkid

#endif  // QEL_SERVICES_ZKIDCALLS_H_
