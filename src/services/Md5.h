// Md5: the MD5 message digest of RFC 1321, streamed.
//
// update() may be called any number of times with any split of the data;
// finish() pads, writes the 16-byte digest and wipes the working state, after
// which the object must be reset() before it is fed again.
//
// The state holds data derived from whatever was fed (in secure mode a key),
// so it is wiped on finish() and on destruction.
#ifndef QEL_SERVICES_MD5_H_
#define QEL_SERVICES_MD5_H_

#include <cstddef>
#include <cstdint>

namespace qel {

class Md5 {
 public:
  static constexpr std::size_t kDigestSize = 16;
  static constexpr std::size_t kBlockSize = 64;

  // Starts at the initial state (as reset()).
  Md5() { reset(); }
  ~Md5() { wipe(); }
  Md5(const Md5&) = default;
  Md5& operator=(const Md5&) = default;

  // The initial chaining values and an empty message.
  void reset();
  // Feeds n bytes; data may be null when n is 0.
  void update(const void* data, std::size_t n);
  // Pads, writes the digest of everything fed since reset() and wipes.
  void finish(unsigned char digest[kDigestSize]);
  // Sets every byte of the working state to zero.
  void wipe();

  // The digest of n bytes in one call.
  static void compute(const void* data, std::size_t n, unsigned char digest[kDigestSize]);

 private:
  std::uint32_t state_[4];
  // Bytes fed since reset(); the padding carries it as a bit count modulo
  // 2^64.
  std::uint64_t byteCount_;
  // The partial block: byteCount_ % 64 bytes are pending.
  unsigned char buffer_[kBlockSize];
};

// Overwrites n bytes with zeros in a way the compiler may not drop.
void secureZero(void* p, std::size_t n);

}  // namespace qel

#endif  // QEL_SERVICES_MD5_H_
