/*
 * Tests the codec between the port Uuid structure, its 16-byte gid in network order and its
 * 36-character hyphenated text, along with the nil and equality checks. The tests compare against
 * one fixed sample value, and rejected texts are checked to leave their output untouched.
 */
#include "services/UuidCodec.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using qel::port::Uuid;

// The fields are chosen so that, written most significant byte first, the sixteen bytes run 00,
// 11, 22 up to FF: byte i equals 0x11 * i.
Uuid sample() {
  Uuid u{};
  u.data1 = 0x00112233u;
  u.data2 = 0x4455u;
  u.data3 = 0x6677u;
  const unsigned char tail[8] = {0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};
  std::memcpy(u.data4, tail, 8);
  return u;
}

TEST(UuidCodec, GidIsNetworkOrder) {
  unsigned char gid[16];
  qel::uuidToGid(sample(), gid);
  for (int i = 0; i < 16; ++i) {
    // data1 0x00112233 must come out as bytes 00 11 22 33, so each field is written big-endian
    // whatever the host's byte order.
    EXPECT_EQ(gid[i], static_cast<unsigned char>(0x11 * i)) << i;
  }
  EXPECT_TRUE(qel::uuidEqual(qel::uuidFromGid(gid), sample()));
}

TEST(UuidCodec, StandardTextBothWays) {
  char text[qel::kUuidStringLength + 1];
  // The buffer is filled with 'x' first, so the STREQ also proves that uuidToString writes the
  // terminator after the 36 characters.
  std::memset(text, 'x', sizeof text);
  qel::uuidToString(sample(), text);
  EXPECT_STREQ(text, "00112233-4455-6677-8899-aabbccddeeff");

  Uuid back{};
  // Upper-case digits are accepted on input, although the output above is lower case.
  ASSERT_TRUE(qel::uuidFromString("00112233-4455-6677-8899-AABBCCDDEEFF", back));
  EXPECT_TRUE(qel::uuidEqual(back, sample()));
  ASSERT_TRUE(qel::uuidFromString("00000000-0000-0000-0000-000000000000", back));
  EXPECT_TRUE(qel::uuidIsNil(back));
}

TEST(UuidCodec, RejectsAnythingButTheStandardText) {
  const char* bad[] = {
      "",
      "00112233-4455-6677-8899-aabbccddeef",    // 35
      "00112233-4455-6677-8899-aabbccddeeff0",  // 37
      "001122334-455-6677-8899-aabbccddeeff",   // hyphen moved
      "00112233-4455-6677-8899_aabbccddeeff",
      "00112233-4455-6677-8899-aabbccddeefg",
      "0x112233-4455-6677-8899-aabbccddeeff",
      "00112233-4455-6677-8899-aabbccddee\xff\xff",
      "00112233445566778899aabbccddeeff",
      "-0112233-4455-6677-8899-aabbccddeeff",
      " 0112233-4455-6677-8899-aabbccddeeff",
  };
  for (const char* text : bad) {
    Uuid u = sample();
    EXPECT_FALSE(qel::uuidFromString(text, u)) << text;
    // A rejected text must leave the target as it was, so each pass starts from the sample and
    // checks it afterwards.
    EXPECT_TRUE(qel::uuidEqual(u, sample())) << text;
  }
  Uuid u{};
  EXPECT_FALSE(qel::uuidFromString(nullptr, u));
}

TEST(UuidCodec, StopsAtTheTerminatorOfAShortText) {
  // Each prefix of a valid text sits at the end of its own exact-size block,
  // so a read past the terminator would leave the block (ASan reports it).
  const std::string valid = "00112233-4455-6677-8899-aabbccddeeff";
  for (std::size_t n = 0; n < valid.size(); ++n) {
    auto block = std::make_unique<char[]>(n + 1);
    std::memcpy(block.get(), valid.data(), n);
    block[n] = '\0';
    Uuid u{};
    EXPECT_FALSE(qel::uuidFromString(block.get(), u)) << n;
  }
}

TEST(UuidCodec, NilAndEquality) {
  EXPECT_TRUE(qel::uuidIsNil(qel::nilUuid()));
  EXPECT_FALSE(qel::uuidIsNil(sample()));
  Uuid u = qel::nilUuid();
  // Only the last byte of data4 is set, so that byte is shown to be examined by both uuidIsNil and
  // uuidEqual.
  u.data4[7] = 1;
  EXPECT_FALSE(qel::uuidIsNil(u));
  EXPECT_FALSE(qel::uuidEqual(u, qel::nilUuid()));
  EXPECT_TRUE(qel::uuidEqual(sample(), sample()));
}

}  // namespace
