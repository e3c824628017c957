// The representations of an identifier: the standard hyphenated text, the
// 16 bytes in network order (GID), and the nil value.
//
// The in-memory form (port::Uuid) is host order; the GID and both texts are
// the same sixteen bytes most significant first:
//   bytes 0-3 data1, 4-5 data2, 6-7 data3, 8-15 data4 in order.
// Nothing here allocates or fails on a well-formed call; every reader stops
// at the terminator or at the length it is given.
#ifndef QEL_SERVICES_UUIDCODEC_H_
#define QEL_SERVICES_UUIDCODEC_H_

#include <cstddef>

#include "platform/UuidGenerator.h"

namespace qel {

// "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx"
constexpr std::size_t kUuidStringLength = 36;
constexpr std::size_t kGidBytes = 16;

// bytes[0, n) as 2n lowercase hexadecimal digits, high nibble first, written
// to out (no terminator).
void writeHex(const unsigned char* bytes, std::size_t n, char* out);

// The standard text in lower case: 36 characters and a terminating zero
// (out holds kUuidStringLength + 1 bytes).
void uuidToString(const port::Uuid& uuid, char* out);

// Reads the standard text: exactly 36 bytes, hyphens at offsets 8, 13, 18
// and 23, hexadecimal digits of either case everywhere else. False (uuid
// untouched) for anything else, null included.
bool uuidFromString(const char* text, port::Uuid& uuid);

// The GID: the identifier's 16 bytes in network order.
void uuidToGid(const port::Uuid& uuid, unsigned char* out);
port::Uuid uuidFromGid(const unsigned char* gid);

port::Uuid nilUuid();
bool uuidIsNil(const port::Uuid& uuid);
bool uuidEqual(const port::Uuid& a, const port::Uuid& b);

}  // namespace qel

#endif  // QEL_SERVICES_UUIDCODEC_H_
