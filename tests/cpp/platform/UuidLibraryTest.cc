// The platform's generators as the identifier service finds them: each kind
// gives RFC 4122 identifiers of its version with the RFC's variant bits,
// however the system lays them out, and a missing library is reported.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/UuidGenerator.h"

namespace {

using qel::port::Uuid;

TEST(PlatformUuids, EachKindGivesItsVersionAndTheRfcVariant) {
  ASSERT_TRUE(qel::port::loadUuidLibrary());
  const struct {
    bool sequential;
    int version;
  } kinds[] = {{true, 1}, {false, 4}};
  for (const auto& kind : kinds) {
    const qel::port::UuidCreateFn create = qel::port::findUuidGenerator(kind.sequential);
    ASSERT_NE(create, nullptr);
    std::set<std::string> seen;
    for (int i = 0; i < 1000; ++i) {
      Uuid u{};
      ASSERT_EQ(create(&u), qel::port::kUuidOk);
      ASSERT_EQ(u.data3 >> 12, kind.version);
      ASSERT_EQ(u.data4[0] & 0xC0, 0x80) << "variant byte " << int{u.data4[0]};
      ASSERT_TRUE(seen.insert(std::string(reinterpret_cast<const char*>(&u), sizeof u)).second);
    }
  }
}

TEST(PlatformUuids, AMissingLibraryIsReportedAndLoadedLater) {
  qel::port::uuid_testing::simulateMissingLibrary(true);
  EXPECT_FALSE(qel::port::loadUuidLibrary());
  qel::port::uuid_testing::simulateMissingLibrary(false);
  EXPECT_TRUE(qel::port::loadUuidLibrary());
}

}  // namespace
