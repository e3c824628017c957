/*
 * Tests the zkid call layer: functions that fill UuidText buffers or raw 16-byte gids with new
 * identifiers, convert between the two, validate texts and gids, and hash gids. Single calls
 * return a success flag, and batch calls fill caller-owned arrays. Inputs passed with a byte count
 * must be non-null and at least 16 bytes long, and longer arrays are read only for their first
 * sixteen. The fixture simulates a missing generator library, showing that creating calls fail
 * while conversions still work.
 */
#include "services/ZkidCalls.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/UuidGenerator.h"

namespace {

namespace zkid = qel::zkid;
using qel::UuidText;

TEST(ZkidCalls, OneAndManyTexts) {
  UuidText one{};
  ASSERT_TRUE(zkid::getOne(one));
  // UuidText holds the 32-digit form followed by its terminator.
  EXPECT_EQ(std::strlen(one.chars), 32u);

  std::vector<UuidText> many(5000);
  // getMany returns nothing, so its output is checked directly for length and for uniqueness,
  // including against the single one.
  zkid::getMany(many.data(), static_cast<int>(many.size()));
  std::set<std::string> seen{one.chars};
  for (const UuidText& t : many) {
    EXPECT_EQ(std::strlen(t.chars), 32u);
    EXPECT_TRUE(seen.insert(t.chars).second) << t.chars;
  }
  // A null array with a zero or negative count must do nothing.
  zkid::getMany(nullptr, 0);
  zkid::getMany(nullptr, -3);
}

TEST(ZkidCalls, GidsAndTheirTexts) {
  unsigned char gid[16];
  ASSERT_TRUE(zkid::getOneGid(gid));
  UuidText text{};
  ASSERT_TRUE(zkid::stringFromGid(gid, 16, text));
  unsigned char back[16];
  ASSERT_TRUE(zkid::gidFromString(text.chars, back));
  EXPECT_EQ(std::memcmp(gid, back, 16), 0);
  EXPECT_TRUE(zkid::validateUuid(text.chars));
  EXPECT_TRUE(zkid::validateGid(gid, 16));

  constexpr std::size_t kCount = 300;
  // getManyGid writes 16 bytes per identifier back to back, so the buffer holds 16 * kCount bytes.
  std::vector<unsigned char> many(16 * kCount);
  zkid::getManyGid(many.data(), static_cast<int>(kCount));
  std::set<std::string> seen;
  for (std::size_t i = 0; i < kCount; ++i) {
    const unsigned char* gid = many.data() + 16 * i;
    EXPECT_TRUE(seen.insert(std::string(gid, gid + 16)).second);
  }
  zkid::getManyGid(nullptr, 0);
}

TEST(ZkidCalls, ShortOrMissingInputGivesTheSafeAnswer) {
  // Exact-size blocks: a read of a 16th byte would leave the block.
  auto fifteen = std::make_unique<unsigned char[]>(15);
  std::memset(fifteen.get(), 0xAB, 15);
  UuidText text{};
  // hash is set to 42 beforehand, so an unchanged value shows that hashCode leaves its output
  // alone on failure.
  std::int32_t hash = 42;
  EXPECT_FALSE(zkid::validateGid(fifteen.get(), 15));
  EXPECT_FALSE(zkid::stringFromGid(fifteen.get(), 15, text));
  EXPECT_FALSE(zkid::hashCode(fifteen.get(), 15, hash));
  EXPECT_EQ(hash, 42);
  EXPECT_FALSE(zkid::validateGid(nullptr, 16));
  EXPECT_FALSE(zkid::stringFromGid(nullptr, 16, text));
  EXPECT_FALSE(zkid::hashCode(nullptr, 16, hash));
  EXPECT_FALSE(zkid::validateUuid(nullptr));
  unsigned char gid[16];
  EXPECT_FALSE(zkid::gidFromString(nullptr, gid));
  // A four-digit text is too short for gidFromString.
  EXPECT_FALSE(zkid::gidFromString("0011", gid));
  EXPECT_FALSE(zkid::validateUuid("00112233-4455-6677-8899-aabbccddeef"));
}

TEST(ZkidCalls, LongerArraysUseTheirFirstSixteenBytes) {
  unsigned char bytes[20];
  for (int i = 0; i < 20; ++i) {
    bytes[i] = static_cast<unsigned char>(0x11 * i);
  }
  UuidText text{};
  ASSERT_TRUE(zkid::stringFromGid(bytes, 20, text));
  EXPECT_STREQ(text.chars, "00112233445566778899aabbccddeeff");
  std::int32_t hash = 0;
  ASSERT_TRUE(zkid::hashCode(bytes, 20, hash));
  // This is the same value gidHash gives for the 0x11 * i bytes in UuidMgtTest, so the four extra
  // bytes do not affect the hash.
  EXPECT_EQ(hash, 1577567743);
  EXPECT_TRUE(zkid::validateGid(bytes, 20));
  const unsigned char zeros[16] = {};
  // Unlike a UuidMgt engine, validateGid and stringFromGid take the all-zero gid as it is,
  // rendering it as 32 zeros.
  EXPECT_TRUE(zkid::validateGid(zeros, 16));
  ASSERT_TRUE(zkid::stringFromGid(zeros, 16, text));
  EXPECT_STREQ(text.chars, std::string(32, '0').c_str());
}

class ZkidCallsWithoutGenerator : public ::testing::Test {
 protected:
  void SetUp() override {
    qel::port::uuid_testing::simulateMissingLibrary(true);
    qel::uuid_internal::setCreator(nullptr);
  }
  void TearDown() override {
    qel::port::uuid_testing::simulateMissingLibrary(false);
    qel::uuid_internal::setCreator(nullptr);
  }
};

TEST_F(ZkidCallsWithoutGenerator, CreatingCallsGiveNullOrZeros) {
  UuidText one{};
  EXPECT_FALSE(zkid::getOne(one));
  UuidText many[3];
  // The entries are prefilled with 'x', so an empty first character shows that getMany cleared
  // every entry when it could not generate.
  std::memset(many, 'x', sizeof many);
  zkid::getMany(many, 3);
  for (const UuidText& t : many) {
    EXPECT_EQ(t.chars[0], '\0');
  }
  unsigned char gid[16];
  EXPECT_FALSE(zkid::getOneGid(gid));
  unsigned char gids[32];
  // The gids are prefilled with 0x77, and every one of the 32 bytes must come back zero.
  std::memset(gids, 0x77, sizeof gids);
  zkid::getManyGid(gids, 2);
  for (const unsigned char b : gids) {
    EXPECT_EQ(b, 0);
  }
  // Conversions need no generator.
  EXPECT_TRUE(zkid::validateUuid("00112233445566778899aabbccddeeff"));
  ASSERT_TRUE(zkid::gidFromString("00112233-4455-6677-8899-aabbccddeeff", gid));
  // The hyphenated form is accepted, and its last digits ff land in byte 15.
  EXPECT_EQ(gid[15], 0xFF);
}

}  // namespace
