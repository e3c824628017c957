// The platform's generators as the identifier service finds them: each kind
// gives RFC 4122 identifiers of its version with the RFC's variant bits,
// however the system lays them out, and a missing library is reported.
#include <gtest/gtest.h>

#include <cstdint>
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
    std::uint64_t previous = 0;
    for (int i = 0; i < 3000; ++i) {
      Uuid u{};
      ASSERT_EQ(create(&u), qel::port::kUuidOk);
      ASSERT_EQ(u.data3 >> 12, kind.version);
      ASSERT_EQ(u.data4[0] & 0xC0, 0x80) << "variant byte " << int{u.data4[0]};
      ASSERT_TRUE(seen.insert(std::string(reinterpret_cast<const char*>(&u), sizeof u)).second);
      // One process's time-based identifiers count on, whatever the clock.
      const std::uint64_t timestamp = (static_cast<std::uint64_t>(u.data3 & 0x0FFF) << 48) |
                                      (static_cast<std::uint64_t>(u.data2) << 32) | u.data1;
      if (kind.sequential) {
        ASSERT_GT(timestamp, previous) << i;
      }
      previous = timestamp;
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
