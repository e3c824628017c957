/*
 * Tests an MD5 implementation that offers both a one-shot compute and a streaming
 * update/finish/reset interface. Known digests cover the RFC 1321 suite, the padding boundaries,
 * all 256 byte values and a million-byte stream. Random chunking checks that streaming gives the
 * same digest as one call for every length up to 200.
 */
#include "services/Md5.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

// Prints lowercase hex, high nibble first, over kDigestSize bytes.
std::string hex(const unsigned char* d) {
  static const char kHex[] = "0123456789abcdef";
  std::string s;
  for (std::size_t i = 0; i < qel::Md5::kDigestSize; ++i) {
    s += kHex[d[i] >> 4];
    s += kHex[d[i] & 15];
  }
  return s;
}

std::string md5Hex(const std::string& data) {
  unsigned char d[qel::Md5::kDigestSize];
  qel::Md5::compute(data.data(), data.size(), d);
  return hex(d);
}

TEST(Md5Test, RfcTestSuite) {
  EXPECT_EQ(md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(md5Hex("a"), "0cc175b9c0f1b6a831c399e269772661");
  EXPECT_EQ(md5Hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(md5Hex("message digest"), "f96b697d7cb7938d525a2f31aaf161d0");
  EXPECT_EQ(md5Hex("abcdefghijklmnopqrstuvwxyz"), "c3fcd3d76192e4007dfb496cca67e13b");
  EXPECT_EQ(md5Hex("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"),
            "d174ab98d277d9f5a5611c2c9f419d9f");
  EXPECT_EQ(md5Hex("1234567890123456789012345678901234567890"
                   "1234567890123456789012345678901234567890"),
            "57edf4a22be3c955ac49da2e2107b67a");
}

TEST(Md5Test, PaddingBoundaries) {
  // One padding block fits up to 55 bytes; 56..63 need a second block.
  const struct {
    std::size_t n;
    const char* md5;
  } cases[] = {
      {55, "ef1772b6dff9a122358552954ad0df65"},  {56, "3b0c8ac703f828b04c6c197006d17218"},
      {57, "652b906d60af96844ebd21b674f35e93"},  {63, "b06521f39153d618550606be297466d5"},
      {64, "014842d480b571495a4a0363793f7367"},  {65, "c743a45e0d2e6a95cb859adae0248435"},
      {119, "8a7bd0732ed6a28ce75f6dabc90e1613"}, {120, "5f61c0ccad4cac44c75ff505e1f1e537"},
      {128, "e510683b3f5ffe4093d021808bc6ff70"},
  };
  // Padding adds 0x80 and an 8-byte length. At 55 bytes this fills exactly one 64-byte block, and
  // from 56 bytes a further block is needed; 64, 119, 120 and 128 sit on the next boundaries.
  for (const auto& c : cases) EXPECT_EQ(md5Hex(std::string(c.n, 'a')), c.md5) << c.n;
}

TEST(Md5Test, AllByteValues) {
  std::string data;
  for (int i = 0; i < 256; ++i) data += static_cast<char>(i);
  EXPECT_EQ(md5Hex(data), "e2c865db4162bed963bfaa9ef6ac18f0");
}

TEST(Md5Test, StreamedInRandomChunksEqualsOneShot) {
  std::mt19937 rng(12345);
  std::vector<unsigned char> data(200);
  // Each generator output is cut to its low byte.
  for (auto& b : data) b = static_cast<unsigned char>(rng());
  for (std::size_t n = 0; n <= data.size(); ++n) {
    unsigned char once[qel::Md5::kDigestSize];
    qel::Md5::compute(data.data(), n, once);
    for (int trial = 0; trial < 4; ++trial) {
      qel::Md5 md5;
      std::size_t at = 0;
      while (at < n) {
        // Chunks of 0 to 70 bytes include empty updates as well as chunks that span a whole
        // 64-byte block.
        std::size_t chunk = std::uniform_int_distribution<std::size_t>(0, 70)(rng);
        if (chunk > n - at) chunk = n - at;
        md5.update(data.data() + at, chunk);
        at += chunk;
      }
      unsigned char streamed[qel::Md5::kDigestSize];
      md5.finish(streamed);
      ASSERT_EQ(hex(streamed), hex(once)) << "length " << n << " trial " << trial;
    }
  }
}

TEST(Md5Test, MillionBytesInOddChunks) {
  // Chunks of 997 bytes never line up with 64-byte blocks; the last chunk is 1000000 - 997 × 1003
  // = 9 bytes.
  const std::string chunk(997, 'a');
  qel::Md5 md5;
  std::size_t left = 1000000;
  while (left > 0) {
    const std::size_t n = left < chunk.size() ? left : chunk.size();
    md5.update(chunk.data(), n);
    left -= n;
  }
  unsigned char d[qel::Md5::kDigestSize];
  md5.finish(d);
  EXPECT_EQ(hex(d), "7707d6ae4e027c70eea2a935c2296f21");
}

TEST(Md5Test, ResetAfterFinishStartsOver) {
  qel::Md5 md5;
  md5.update("xyz", 3);
  unsigned char d[qel::Md5::kDigestSize];
  md5.finish(d);
  // Reset is needed before reuse after finish; an empty update with a null pointer adds nothing.
  md5.reset();
  md5.update(nullptr, 0);
  md5.update("abc", 3);
  md5.finish(d);
  EXPECT_EQ(hex(d), "900150983cd24fb0d6963f7d28e17f72");
}

}  // namespace
