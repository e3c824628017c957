/*
 * Implements the streaming MD5 digest declared in the header. update() splits its input into
 * 64-byte blocks. Whole blocks go straight to md5Blocks, and any remainder waits in buffer_.
 * finish() appends the padding and the bit length, compresses the last one or two blocks and
 * writes the four state words out as the digest. byteCount_ alone records how much of buffer_ is
 * filled. finish() zeroes state and count, so reset() has to come before the object is fed again.
 */
#include "services/Md5.h"

#include <cstring>

namespace qel {

namespace {

// memcpy lets p have any alignment. On a big-endian host the swap gives the same value as on a
// little-endian one, so bytes 01 02 03 04 always load as 0x04030201.
inline std::uint32_t load32le(const unsigned char* p) {
  std::uint32_t v;
  std::memcpy(&v, p, sizeof v);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  v = __builtin_bswap32(v);
#endif
  return v;
}

// Writing byte by byte needs no byte-order test: 0x04030201 is stored as 01 02 03 04.
inline void store32le(unsigned char* p, std::uint32_t v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
  p[2] = static_cast<unsigned char>(v >> 16);
  p[3] = static_cast<unsigned char>(v >> 24);
}

#if defined(__GNUC__) || defined(__clang__)
#define QEL_MD5_INLINE inline __attribute__((always_inline))
#else
#define QEL_MD5_INLINE inline
#endif

// Every call below passes an s between 4 and 23, so neither shift amount is 0 or 32 (a 32-bit
// shift by 32 is undefined).
QEL_MD5_INLINE std::uint32_t rotl(std::uint32_t v, int s) { return (v << s) | (v >> (32 - s)); }

// One step of each round. The sum a + x + k does not depend on b, so it is
// formed first and only the last few operations sit on the chain through b:
//   F = ((c ^ d) & b) ^ d         (the same as (b & c) | (~b & d))
//   G = (c & ~d) + (b & d)        (the two terms share no bit)
//   H = (c ^ d) ^ b
//   I = (b | ~d) ^ c
QEL_MD5_INLINE void stepF(std::uint32_t& a, std::uint32_t b, std::uint32_t c, std::uint32_t d,
                          std::uint32_t x, int s, std::uint32_t k) {
  a += x + k;
  a += ((c ^ d) & b) ^ d;
  a = rotl(a, s) + b;
}

QEL_MD5_INLINE void stepG(std::uint32_t& a, std::uint32_t b, std::uint32_t c, std::uint32_t d,
                          std::uint32_t x, int s, std::uint32_t k) {
  a += x + k;
  a += c & ~d;
  a += b & d;
  a = rotl(a, s) + b;
}

QEL_MD5_INLINE void stepH(std::uint32_t& a, std::uint32_t b, std::uint32_t c, std::uint32_t d,
                          std::uint32_t x, int s, std::uint32_t k) {
  a += x + k;
  a += (c ^ d) ^ b;
  a = rotl(a, s) + b;
}

QEL_MD5_INLINE void stepI(std::uint32_t& a, std::uint32_t b, std::uint32_t c, std::uint32_t d,
                          std::uint32_t x, int s, std::uint32_t k) {
  a += x + k;
  a += (b | ~d) ^ c;
  a = rotl(a, s) + b;
}

// Runs the compression function over `blocks` consecutive 64-byte blocks.
void md5Blocks(std::uint32_t state[4], const unsigned char* p, std::size_t blocks) {
  std::uint32_t a = state[0];
  std::uint32_t b = state[1];
  std::uint32_t c = state[2];
  std::uint32_t d = state[3];

  // Each pass consumes 64 bytes of p. A count of 0 leaves state unchanged.
  for (; blocks != 0; --blocks, p += 64) {
    const std::uint32_t x0 = load32le(p + 0);
    const std::uint32_t x1 = load32le(p + 4);
    const std::uint32_t x2 = load32le(p + 8);
    const std::uint32_t x3 = load32le(p + 12);
    const std::uint32_t x4 = load32le(p + 16);
    const std::uint32_t x5 = load32le(p + 20);
    const std::uint32_t x6 = load32le(p + 24);
    const std::uint32_t x7 = load32le(p + 28);
    const std::uint32_t x8 = load32le(p + 32);
    const std::uint32_t x9 = load32le(p + 36);
    const std::uint32_t x10 = load32le(p + 40);
    const std::uint32_t x11 = load32le(p + 44);
    const std::uint32_t x12 = load32le(p + 48);
    const std::uint32_t x13 = load32le(p + 52);
    const std::uint32_t x14 = load32le(p + 56);
    const std::uint32_t x15 = load32le(p + 60);

    // Copies of the block's input state, added back once all 64 steps are done.
    const std::uint32_t aa = a;
    const std::uint32_t bb = b;
    const std::uint32_t cc = c;
    const std::uint32_t dd = d;

    // The register arguments rotate (a, d, c, b) so that each step updates the word the previous
    // step read as d, and its result becomes the next step's b.
    stepF(a, b, c, d, x0, 7, 0xd76aa478u);
    stepF(d, a, b, c, x1, 12, 0xe8c7b756u);
    stepF(c, d, a, b, x2, 17, 0x242070dbu);
    stepF(b, c, d, a, x3, 22, 0xc1bdceeeu);
    stepF(a, b, c, d, x4, 7, 0xf57c0fafu);
    stepF(d, a, b, c, x5, 12, 0x4787c62au);
    stepF(c, d, a, b, x6, 17, 0xa8304613u);
    stepF(b, c, d, a, x7, 22, 0xfd469501u);
    stepF(a, b, c, d, x8, 7, 0x698098d8u);
    stepF(d, a, b, c, x9, 12, 0x8b44f7afu);
    stepF(c, d, a, b, x10, 17, 0xffff5bb1u);
    stepF(b, c, d, a, x11, 22, 0x895cd7beu);
    stepF(a, b, c, d, x12, 7, 0x6b901122u);
    stepF(d, a, b, c, x13, 12, 0xfd987193u);
    stepF(c, d, a, b, x14, 17, 0xa679438eu);
    stepF(b, c, d, a, x15, 22, 0x49b40821u);

    stepG(a, b, c, d, x1, 5, 0xf61e2562u);
    stepG(d, a, b, c, x6, 9, 0xc040b340u);
    stepG(c, d, a, b, x11, 14, 0x265e5a51u);
    stepG(b, c, d, a, x0, 20, 0xe9b6c7aau);
    stepG(a, b, c, d, x5, 5, 0xd62f105du);
    stepG(d, a, b, c, x10, 9, 0x02441453u);
    stepG(c, d, a, b, x15, 14, 0xd8a1e681u);
    stepG(b, c, d, a, x4, 20, 0xe7d3fbc8u);
    stepG(a, b, c, d, x9, 5, 0x21e1cde6u);
    stepG(d, a, b, c, x14, 9, 0xc33707d6u);
    stepG(c, d, a, b, x3, 14, 0xf4d50d87u);
    stepG(b, c, d, a, x8, 20, 0x455a14edu);
    stepG(a, b, c, d, x13, 5, 0xa9e3e905u);
    stepG(d, a, b, c, x2, 9, 0xfcefa3f8u);
    stepG(c, d, a, b, x7, 14, 0x676f02d9u);
    stepG(b, c, d, a, x12, 20, 0x8d2a4c8au);

    stepH(a, b, c, d, x5, 4, 0xfffa3942u);
    stepH(d, a, b, c, x8, 11, 0x8771f681u);
    stepH(c, d, a, b, x11, 16, 0x6d9d6122u);
    stepH(b, c, d, a, x14, 23, 0xfde5380cu);
    stepH(a, b, c, d, x1, 4, 0xa4beea44u);
    stepH(d, a, b, c, x4, 11, 0x4bdecfa9u);
    stepH(c, d, a, b, x7, 16, 0xf6bb4b60u);
    stepH(b, c, d, a, x10, 23, 0xbebfbc70u);
    stepH(a, b, c, d, x13, 4, 0x289b7ec6u);
    stepH(d, a, b, c, x0, 11, 0xeaa127fau);
    stepH(c, d, a, b, x3, 16, 0xd4ef3085u);
    stepH(b, c, d, a, x6, 23, 0x04881d05u);
    stepH(a, b, c, d, x9, 4, 0xd9d4d039u);
    stepH(d, a, b, c, x12, 11, 0xe6db99e5u);
    stepH(c, d, a, b, x15, 16, 0x1fa27cf8u);
    stepH(b, c, d, a, x2, 23, 0xc4ac5665u);

    stepI(a, b, c, d, x0, 6, 0xf4292244u);
    stepI(d, a, b, c, x7, 10, 0x432aff97u);
    stepI(c, d, a, b, x14, 15, 0xab9423a7u);
    stepI(b, c, d, a, x5, 21, 0xfc93a039u);
    stepI(a, b, c, d, x12, 6, 0x655b59c3u);
    stepI(d, a, b, c, x3, 10, 0x8f0ccc92u);
    stepI(c, d, a, b, x10, 15, 0xffeff47du);
    stepI(b, c, d, a, x1, 21, 0x85845dd1u);
    stepI(a, b, c, d, x8, 6, 0x6fa87e4fu);
    stepI(d, a, b, c, x15, 10, 0xfe2ce6e0u);
    stepI(c, d, a, b, x6, 15, 0xa3014314u);
    stepI(b, c, d, a, x13, 21, 0x4e0811a1u);
    stepI(a, b, c, d, x4, 6, 0xf7537e82u);
    stepI(d, a, b, c, x11, 10, 0xbd3af235u);
    stepI(c, d, a, b, x2, 15, 0x2ad7d2bbu);
    stepI(b, c, d, a, x9, 21, 0xeb86d391u);

    // Feed-forward: the new state is the block's output plus its input, modulo 2^32.
    a += aa;
    b += bb;
    c += cc;
    d += dd;
  }

  // The registers stay local across all blocks and are written back once.
  state[0] = a;
  state[1] = b;
  state[2] = c;
  state[3] = d;
}

#undef QEL_MD5_INLINE

}  // namespace

void secureZero(void* p, std::size_t n) {
  // Returning here means p may be null when n is 0.
  if (n == 0) return;
#if defined(__GNUC__) || defined(__clang__)
  std::memset(p, 0, n);
  // The empty statement claims to read the memory, so the stores stay.
  __asm__ __volatile__("" : : "r"(p) : "memory");
#else
  // Volatile stores, one byte at a time, on compilers without the barrier.
  volatile unsigned char* v = static_cast<volatile unsigned char*>(p);
  while (n-- != 0) *v++ = 0;
#endif
}

// A zero byteCount_ marks buffer_ as holding no pending bytes, so its stale contents are never
// read.
void Md5::reset() {
  state_[0] = 0x67452301u;
  state_[1] = 0xefcdab89u;
  state_[2] = 0x98badcfeu;
  state_[3] = 0x10325476u;
  byteCount_ = 0;
}

void Md5::update(const void* data, std::size_t n) {
  if (n == 0) return;
  const auto* p = static_cast<const unsigned char*>(data);
  // After 70 bytes have been fed, used is 6: six bytes of a partial block wait in buffer_.
  const std::size_t used = static_cast<std::size_t>(byteCount_ % kBlockSize);
  // The count is updated before any early return, so buffer_ and byteCount_ stay in step.
  byteCount_ += n;
  if (used != 0) {
    const std::size_t room = kBlockSize - used;
    // With used = 60: n = 3 leaves room = 4 and only buffers. n = 4 completes the block and
    // compresses it, leaving n = 0.
    if (n < room) {
      std::memcpy(buffer_ + used, p, n);
      return;
    }
    std::memcpy(buffer_ + used, p, room);
    md5Blocks(state_, buffer_, 1);
    p += room;
    n -= room;
  }
  const std::size_t blocks = n / kBlockSize;
  if (blocks != 0) {
    // Whole blocks are hashed in place from the caller's memory without copying.
    md5Blocks(state_, p, blocks);
    p += blocks * kBlockSize;
    n -= blocks * kBlockSize;
  }
  // The tail of fewer than 64 bytes goes to the start of buffer_, which is empty at this point or
  // has just been compressed.
  if (n != 0) std::memcpy(buffer_, p, n);
}

void Md5::finish(unsigned char digest[kDigestSize]) {
  std::size_t used = static_cast<std::size_t>(byteCount_ % kBlockSize);
  const std::uint64_t bits = byteCount_ << 3;
  // used is at most 63 here, so the marker byte always fits and used becomes 1 to 64.
  buffer_[used++] = 0x80;
  // The length needs the last 8 bytes. With 60 bytes pending, used is 61 > 56: the block is
  // zero-filled and compressed, and a second block carries only zeros and the length. With 55
  // pending, used is 56 and nothing is zero-filled before the length.
  if (used > kBlockSize - 8) {
    std::memset(buffer_ + used, 0, kBlockSize - used);
    md5Blocks(state_, buffer_, 1);
    used = 0;
  }
  std::memset(buffer_ + used, 0, kBlockSize - 8 - used);
  // The bit count is written low word first. Shifting byteCount_ by 3 drops its top three bits, so
  // the length is taken modulo 2^64.
  store32le(buffer_ + 56, static_cast<std::uint32_t>(bits));
  store32le(buffer_ + 60, static_cast<std::uint32_t>(bits >> 32));
  md5Blocks(state_, buffer_, 1);
  // Each state word becomes four digest bytes, least significant byte first.
  for (std::size_t i = 0; i < 4; ++i) store32le(digest + 4 * i, state_[i]);
  // Leaves state and count at zero; reset() restores the starting values.
  wipe();
}

void Md5::wipe() {
  secureZero(state_, sizeof state_);
  secureZero(&byteCount_, sizeof byteCount_);
  secureZero(buffer_, sizeof buffer_);
}

void Md5::compute(const void* data, std::size_t n, unsigned char digest[kDigestSize]) {
  // The temporary's destructor wipes it again after finish().
  Md5 md5;
  md5.update(data, n);
  md5.finish(digest);
}

}  // namespace qel
