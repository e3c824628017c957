#include "binding/HandleTable.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

namespace qel {
namespace {

// Counts live instances so that leaks and double frees show up as counts.
struct Tracked {
  static inline std::atomic<int> live{0};  // engines come and go on several threads
  Tracked() { ++live; }
  ~Tracked() { --live; }
};

TEST(HandleTableTest, HandlesNameOneLiveEngineOfOneFamily) {
  HandleTable table;
  auto* raw = new Tracked();
  const std::int32_t h = table.add(EngineFamily::kCypher, std::unique_ptr<Tracked>(raw));
  ASSERT_GT(h, 0);
  EXPECT_EQ(table.find<Tracked>(h, EngineFamily::kCypher), raw);
  EXPECT_EQ(table.find(h, EngineFamily::kChecksum), nullptr);
  EXPECT_EQ(table.familyOf(h), EngineFamily::kCypher);
  EXPECT_EQ(table.find(0, EngineFamily::kCypher), nullptr);
  EXPECT_EQ(table.find(-h, EngineFamily::kCypher), nullptr);
  EXPECT_EQ(table.find(h + 1, EngineFamily::kCypher), nullptr);
  EXPECT_EQ(table.liveCount(), 1u);
}

TEST(HandleTableTest, RemoveDestroysOnceAndIgnoresZeroClosedAndForeignHandles) {
  HandleTable table;
  const int before = Tracked::live;
  const std::int32_t h = table.add(EngineFamily::kRandNum, std::make_unique<Tracked>());
  EXPECT_EQ(table.remove(0, EngineFamily::kRandNum), HandleTable::RemoveResult::kNotLive);
  EXPECT_EQ(table.remove(h, EngineFamily::kCypher), HandleTable::RemoveResult::kOtherFamily);
  EXPECT_EQ(Tracked::live, before + 1);
  EXPECT_EQ(table.remove(h, EngineFamily::kRandNum), HandleTable::RemoveResult::kRemoved);
  EXPECT_EQ(Tracked::live, before);
  EXPECT_EQ(table.remove(h, EngineFamily::kRandNum), HandleTable::RemoveResult::kNotLive);
  EXPECT_EQ(table.find(h, EngineFamily::kRandNum), nullptr);
  EXPECT_FALSE(table.familyOf(h).has_value());
  EXPECT_EQ(table.liveCount(), 0u);
}

TEST(HandleTableTest, ClosedHandleIsNotConfusedWithTheSlotsNextEngine) {
  HandleTable table;
  const std::int32_t first = table.add(EngineFamily::kCypher, std::make_unique<Tracked>());
  table.remove(first, EngineFamily::kCypher);
  // Only one slot was ever freed, so the next engine reuses it.
  const std::int32_t second = table.add(EngineFamily::kCypher, std::make_unique<Tracked>());
  EXPECT_NE(first, second);
  EXPECT_EQ(first & (HandleTable::kMaxSlots - 1), second & (HandleTable::kMaxSlots - 1));
  EXPECT_EQ(table.find(first, EngineFamily::kCypher), nullptr);
  EXPECT_NE(table.find(second, EngineFamily::kCypher), nullptr);
  EXPECT_EQ(table.remove(first, EngineFamily::kCypher), HandleTable::RemoveResult::kNotLive);
  EXPECT_NE(table.find(second, EngineFamily::kCypher), nullptr);
}

TEST(HandleTableTest, FreedSlotsAreReusedOldestFirst) {
  HandleTable table;
  std::vector<std::int32_t> handles;
  for (int i = 0; i < 4; ++i) {
    handles.push_back(table.add(EngineFamily::kChecksum, std::make_unique<Tracked>()));
  }
  table.remove(handles[2], EngineFamily::kChecksum);
  table.remove(handles[0], EngineFamily::kChecksum);
  const std::int32_t next = table.add(EngineFamily::kChecksum, std::make_unique<Tracked>());
  EXPECT_EQ(next & (HandleTable::kMaxSlots - 1), handles[2] & (HandleTable::kMaxSlots - 1));
}

TEST(HandleTableTest, ManyEnginesGetDistinctPositiveHandlesAndTableFreesLeftovers) {
  const int before = Tracked::live;
  {
    HandleTable table;
    std::set<std::int32_t> seen;
    for (int i = 0; i < 5000; ++i) {
      const std::int32_t h = table.add(EngineFamily::kCypher, std::make_unique<Tracked>());
      ASSERT_GT(h, 0);
      ASSERT_TRUE(seen.insert(h).second);
    }
    EXPECT_EQ(Tracked::live, before + 5000);
  }
  EXPECT_EQ(Tracked::live, before);
}

TEST(HandleTableTest, ConcurrentOpenAndCloseKeepCountsRight) {
  HandleTable table;
  const int before = Tracked::live;
  auto worker = [&table] {
    for (int i = 0; i < 2000; ++i) {
      const std::int32_t h = table.add(EngineFamily::kRandNum, std::make_unique<Tracked>());
      EXPECT_NE(table.find(h, EngineFamily::kRandNum), nullptr);
      EXPECT_EQ(table.remove(h, EngineFamily::kRandNum), HandleTable::RemoveResult::kRemoved);
    }
  };
  std::thread a(worker);
  std::thread b(worker);
  a.join();
  b.join();
  EXPECT_EQ(table.liveCount(), 0u);
  EXPECT_EQ(Tracked::live, before);
}

}  // namespace
}  // namespace qel
