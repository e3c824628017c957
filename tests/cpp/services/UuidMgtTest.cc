/*
 * Tests UuidMgt, the engine that holds one identifier and converts it between 32-digit lower-case
 * text, hyphenated input text and 16-byte gids, together with isUuidText, gidToText and gidHash.
 * Generation goes through a creator function kept in uuid_internal and resolved from the platform
 * generator. The fixture below clears that creator and simulates a missing library, so each of its
 * tests resolves the creator again. Parsing and conversion work without any generator, and an
 * all-zero value given to an engine is replaced rather than handed out.
 */
#include "services/UuidMgt.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "platform/UuidGenerator.h"

namespace {

using qel::UuidMgt;

// This is the shape every toText result is expected to have: exactly 32 lower-case hex digits and
// no hyphens.
bool isLowerHex32(const std::string& s) {
  return s.size() == 32 && s.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// isUuidText checks only the length against the number of hyphens: 36 hyphens pass, while 36
// letters and a 32-character text starting with a hyphen fail, so digits and hyphen positions are
// not judged here.
TEST(IsUuidText, LengthDependsOnHyphens) {
  const std::string hex32(32, 'a');
  EXPECT_EQ(qel::isUuidText(hex32.c_str()), 1);
  EXPECT_EQ(qel::isUuidText("00112233-4455-6677-8899-aabbccddeeff"), 1);
  EXPECT_EQ(qel::isUuidText(std::string(36, '-').c_str()), 1);
  EXPECT_EQ(qel::isUuidText(std::string(31, 'a').c_str()), 0);
  EXPECT_EQ(qel::isUuidText(std::string(33, 'a').c_str()), 0);
  EXPECT_EQ(qel::isUuidText(std::string(36, 'a').c_str()), 0);
  EXPECT_EQ(qel::isUuidText("00112233-4455-6677-8899-aabbccddeef"), 0);
  EXPECT_EQ(qel::isUuidText(("-" + std::string(31, 'a')).c_str()), 0);
  EXPECT_EQ(qel::isUuidText(""), 0);
  EXPECT_EQ(qel::isUuidText(nullptr), 0);
}

TEST(UuidMgtParse, AcceptsBothFormsInEitherCase) {
  const char* good[] = {
      "00112233-4455-6677-8899-aabbccddeeff",
      "00112233-4455-6677-8899-AABBCCDDEEFF",
      "00112233445566778899aabbccddeeff",
      "00112233445566778899AaBbCcDdEeFf",
  };
  for (const char* text : good) {
    UuidMgt engine(text);
    EXPECT_EQ(engine.status(), 0) << text;
    // Both forms, in any mix of cases, give the same canonical text.
    EXPECT_STREQ(engine.toText().cStr(), "00112233445566778899aabbccddeeff") << text;
  }
}

TEST(UuidMgtParse, RejectsWrongLengthsHyphensAndDigits) {
  const std::string multibyte = "001122334455667788\xc3\xa9" + std::string("9aabbccddeef");
  const char* bad[] = {
      "00112233-4455-6677-8899-aabbccddeef",   // 35
      "00112233-4455-6677-8899aabbccddeeff0",  // 36, one hyphen short
      "00112233-4455-6677-88-99aabbccddeeff",  // hyphen moved
      "0011223344556677-899aabbccddeeff",      // 32 with a hyphen
      "0011223344556677-8899aabbccddeeff---",  // 36, hyphens misplaced
      "00112233445566778899aabbccddeef",       // 31
      "00112233445566778899aabbccddeeff0",     // 33
      "00112233445566778899aabbccddeefg",      // not a digit
      "0011223344556677 899aabbccddeeff",      // space
      multibyte.c_str(),                       // 32 bytes, one multibyte character
      "",
  };
  for (const char* text : bad) {
    UuidMgt engine(text);
    EXPECT_EQ(engine.status(), -1) << text;
  }
  // UuidMgt(1) generates an identifier; a failed parse then sets the status to -1 but keeps the
  // value the engine held.
  UuidMgt keeps(1);
  const std::string before = keeps.toText().cStr();
  keeps.parse("not a uuid");
  EXPECT_EQ(keeps.status(), -1);
  EXPECT_EQ(keeps.toText().cStr(), before);
  keeps.parse(nullptr);
  EXPECT_EQ(keeps.status(), -1);
}

TEST(UuidMgtGid, EveryValueRoundTrips) {
  std::vector<std::vector<unsigned char>> values = {
      std::vector<unsigned char>(16, 0x00),
      std::vector<unsigned char>(16, 0xFF),
      {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE,
       0xFF},
  };
  // A hundred generated gids are added to the fixed edge values: all zeros, all ones and the 0x11
  // * i pattern.
  for (int i = 0; i < 100; ++i) {
    unsigned char made[16];
    UuidMgt(1).toGid(made);
    values.emplace_back(made, made + 16);
  }
  for (const auto& gid : values) {
    UuidMgt fromBytes(gid.data());
    ASSERT_EQ(fromBytes.status(), 0);
    const std::string text = qel::gidToText(gid.data()).cStr();
    ASSERT_TRUE(isLowerHex32(text)) << text;
    // The all-zero gid is accepted with status 0, but the engine then holds some other value, so
    // its text and bytes are not compared.
    if (text == std::string(32, '0')) {
      continue;  // the nil value is never handed out, see below
    }
    EXPECT_STREQ(fromBytes.toText().cStr(), text.c_str());
    UuidMgt fromText(text.c_str());
    ASSERT_EQ(fromText.status(), 0);
    unsigned char back[16];
    fromText.toGid(back);
    EXPECT_EQ(std::memcmp(back, gid.data(), 16), 0) << text;
    // operator== and operator!= yield 1 or 0, compared here as ints.
    EXPECT_EQ(fromText == fromBytes, 1);
    EXPECT_EQ(fromText != fromBytes, 0);
  }
}

// gidToText alone renders zero bytes as 32 zeros, while an engine built from zero bytes or from
// the nil text holds a nonzero value.
TEST(UuidMgtGid, NilIsNeverHandedOut) {
  const unsigned char zeros[16] = {};
  EXPECT_STREQ(qel::gidToText(zeros).cStr(), std::string(32, '0').c_str());
  UuidMgt engine(zeros);
  EXPECT_EQ(engine.status(), 0);
  const std::string text = engine.toText().cStr();
  EXPECT_NE(text, std::string(32, '0'));
  EXPECT_TRUE(isLowerHex32(text));

  UuidMgt parsed("00000000-0000-0000-0000-000000000000");
  EXPECT_EQ(parsed.status(), 0);
  unsigned char gid[16];
  parsed.toGid(gid);
  EXPECT_NE(std::memcmp(gid, zeros, 16), 0);
}

TEST(UuidMgt, ResetAndEquality) {
  UuidMgt a(1);
  UuidMgt b(1);
  EXPECT_EQ(a.status(), 0);
  // Two separately generated identifiers differ, while a copy made through the text equals its
  // source.
  EXPECT_EQ(a == b, 0);
  EXPECT_EQ(a != b, 1);
  UuidMgt c(a.toText().cStr());
  EXPECT_EQ(a == c, 1);
  a.reset(0);
  // reset(0) gives the same value as UuidMgt(0), and reset(1) gives a different one.
  EXPECT_EQ(a == UuidMgt(0), 1);
  a.reset(1);
  EXPECT_EQ(a != UuidMgt(0), 1);
}

// All zeros hash to 0; a last byte of 1 gives 1 and of 0x80 gives 128, so the byte is not
// sign-extended; byte 14 set to 1 gives 256, so the last two bytes weigh as a big-endian number.
// The larger values are fixed results of the same function, and ZkidCallsTest expects the 0x11 * i
// one again from hashCode.
TEST(GidHash, ValuesOfTheSixteenBytes) {
  unsigned char gid[16] = {};
  EXPECT_EQ(qel::gidHash(gid), 0);
  gid[15] = 1;
  EXPECT_EQ(qel::gidHash(gid), 1);
  gid[15] = 0x80;
  EXPECT_EQ(qel::gidHash(gid), 128);
  gid[14] = 1;
  gid[15] = 0;
  EXPECT_EQ(qel::gidHash(gid), 256);
  std::memset(gid, 0xFF, 16);
  EXPECT_EQ(qel::gidHash(gid), 1925840383);
  for (int i = 0; i < 16; ++i) {
    gid[i] = static_cast<unsigned char>(0x80 + i);
  }
  EXPECT_EQ(qel::gidHash(gid), 192081039);
  for (int i = 0; i < 16; ++i) {
    gid[i] = static_cast<unsigned char>(0x11 * i);
  }
  EXPECT_EQ(qel::gidHash(gid), 1577567743);
}

// Time-based (version 1) on every system, whatever its version number says.
TEST(UuidMgtGenerator, ThousandsAreUniqueWithTheRightBits) {
  std::set<std::string> seen;
  UuidMgt engine(0);
  // Constructing the first engine resolves the creator, which must be the generator that
  // findUuidGenerator(true) returns.
  EXPECT_EQ(qel::uuid_internal::creator(), qel::port::findUuidGenerator(true));
  for (int i = 0; i < 20000; ++i) {
    engine.reset(1);
    const std::string text = engine.toText().cStr();
    ASSERT_TRUE(isLowerHex32(text)) << text;
    // In the 32-digit text, index 12 is the version digit and must be 1; index 16 carries the RFC
    // 4122 variant bits, so it must be 8, 9, a or b.
    EXPECT_EQ(text[12], '1') << text;
    EXPECT_NE(std::string("89ab").find(text[16]), std::string::npos) << text;
    // insert().second is false for a repeat, so any duplicate among the 20000 fails the test.
    EXPECT_TRUE(seen.insert(text).second) << text;
  }
}

// Every test here leaves the generator to be resolved afresh.
class UuidMgtWithoutGenerator : public ::testing::Test {
 protected:
  void SetUp() override {
    // The library is marked missing before the creator is cleared, so the next lookup sees no
    // library.
    qel::port::uuid_testing::simulateMissingLibrary(true);
    qel::uuid_internal::setCreator(nullptr);
  }
  void TearDown() override {
    qel::port::uuid_testing::simulateMissingLibrary(false);
    qel::uuid_internal::setCreator(nullptr);
  }
};

TEST_F(UuidMgtWithoutGenerator, CreationFailsAndNothingIsHandedOut) {
  UuidMgt engine(1);
  EXPECT_EQ(engine.status(), -1);
  EXPECT_EQ(qel::uuid_internal::creator(), nullptr);
  // With no generator the engine holds the nil value, so its text is 32 zeros, and reading the
  // text leaves the status at -1.
  EXPECT_STREQ(engine.toText().cStr(), std::string(32, '0').c_str());
  EXPECT_EQ(engine.status(), -1);
  // Reading identifiers still works: no generator is needed for that.
  UuidMgt parsed("00112233445566778899aabbccddeeff");
  EXPECT_EQ(parsed.status(), 0);
  EXPECT_STREQ(parsed.toText().cStr(), "00112233445566778899aabbccddeeff");
}

TEST_F(UuidMgtWithoutGenerator, TheNextEngineFindsALibraryThatAppears) {
  // A failed lookup is not kept: once the library is available again, the next engine resolves it.
  EXPECT_EQ(UuidMgt(1).status(), -1);
  qel::port::uuid_testing::simulateMissingLibrary(false);
  UuidMgt engine(1);
  EXPECT_EQ(engine.status(), 0);
  EXPECT_NE(qel::uuid_internal::creator(), nullptr);
  // Once found, it stays, whatever the loader says later.
  qel::port::uuid_testing::simulateMissingLibrary(true);
  EXPECT_EQ(UuidMgt(1).status(), 0);
}

// This fills the output with 0x5A bytes yet reports kUuidFailed, to show that the engine discards
// whatever a failing generator wrote.
int failingGenerator(qel::port::Uuid* out) {
  std::memset(out, 0x5A, sizeof *out);
  return qel::port::kUuidFailed;
}

TEST_F(UuidMgtWithoutGenerator, AGeneratorReportingFailureLeavesNil) {
  // The creator is installed directly, after SetUp cleared it, so the engine calls this function.
  qel::uuid_internal::setCreator(&failingGenerator);
  UuidMgt engine(1);
  EXPECT_EQ(engine.status(), -1);
  EXPECT_EQ(engine == UuidMgt(0), 1);
  unsigned char gid[16];
  std::memset(gid, 0x77, 16);
  // gid is prefilled with 0x77, so an all-zero result proves that toGid writes all 16 bytes.
  engine.toGid(gid);
  const unsigned char zeros[16] = {};
  EXPECT_EQ(std::memcmp(gid, zeros, 16), 0);
}

}  // namespace
