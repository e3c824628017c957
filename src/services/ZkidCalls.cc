/*
 * One entry point per identifier operation, each building fresh UuidMgt engines and turning their
 * status into a bool or a blank result. Texts go out as 32-digit UuidText, and GIDs go out as 16
 * raw bytes.
 */
#include "services/ZkidCalls.h"

#include "services/UuidCodec.h"

namespace qel::zkid {

bool getOne(UuidText& out) {
  UuidMgt engine(0);
  engine.toText(out);
  return engine.status() == 0;
}

void getMany(UuidText* out, int n) {
  UuidMgt engine(0);
  for (int i = 0; i < n; ++i) {
    // reset(1) creates anew on every pass. If that fails, the uuid is nil, so toText's call to
    // toGid tries create once more before the text is blanked.
    engine.reset(1);
    engine.toText(out[i]);
    if (engine.status() != 0) {
      out[i].chars[0] = '\0';
    }
  }
}

bool getOneGid(unsigned char* out16) {
  UuidMgt engine(1);
  if (engine.status() != 0) {
    return false;
  }
  engine.toGid(out16);
  return true;
}

void getManyGid(unsigned char* out, int n) {
  for (int i = 0; i < n; ++i) {
    // A fresh engine for each identifier looks up an unresolved generator again. A failed create
    // leaves nil, toGid retries, and zeros are written if that also fails.
    UuidMgt engine(1);
    engine.toGid(out + kGidBytes * static_cast<std::size_t>(i));
  }
}

bool validateUuid(const char* text) {
  if (text == nullptr || isUuidText(text) == 0) {
    return false;
  }
  return UuidMgt(text).status() == 0;
}

bool validateGid(const unsigned char* bytes, std::size_t n) {
  if (bytes == nullptr || n < kGidBytes) {
    return false;
  }
  // fromGid round-trips through the standard text, which any 16 bytes survive, so only the length
  // check can make this false.
  return UuidMgt(bytes).status() == 0;
}

bool stringFromGid(const unsigned char* bytes, std::size_t n, UuidText& out) {
  if (bytes == nullptr || n < kGidBytes) {
    return false;
  }
  gidToText(bytes, out);
  return true;
}

bool gidFromString(const char* text, unsigned char* out16) {
  if (text == nullptr) {
    return false;
  }
  UuidMgt engine(0);
  engine.parse(text);
  if (engine.status() != 0) {
    return false;
  }
  engine.toGid(out16);
  return true;
}

bool hashCode(const unsigned char* bytes, std::size_t n, std::int32_t& out) {
  if (bytes == nullptr || n < kGidBytes) {
    return false;
  }
  out = gidHash(bytes);
  return true;
}

}  // namespace qel::zkid
