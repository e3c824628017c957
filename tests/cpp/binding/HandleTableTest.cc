/*
 * Exercises HandleTable, which owns engines behind integer handles tagged with an engine family.
 * Lookups and removals must match both handle and family. A closed handle must not reach its
 * slot's next engine, and freed slots are reused oldest first. A full table refuses and destroys
 * the engine, and a handle value repeats only after many opens. Tracked's live counter turns leaks
 * and double frees into count mismatches, including when the table is destroyed or shared by two
 * threads.
 */
#include "binding/HandleTable.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <random>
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
  // The table takes ownership; raw is kept only to compare with what find returns.
  const std::int32_t h = table.add(EngineFamily::kCypher, std::unique_ptr<Tracked>(raw));
  ASSERT_GT(h, 0);
  EXPECT_EQ(table.find<Tracked>(h, EngineFamily::kCypher), raw);
  EXPECT_EQ(table.find(h, EngineFamily::kChecksum), nullptr);
  EXPECT_EQ(table.familyOf(h), EngineFamily::kCypher);
  // With one engine open, neither 0, nor -h, nor h+1 may reach it.
  EXPECT_EQ(table.find(0, EngineFamily::kCypher), nullptr);
  EXPECT_EQ(table.find(-h, EngineFamily::kCypher), nullptr);
  EXPECT_EQ(table.find(h + 1, EngineFamily::kCypher), nullptr);
  EXPECT_EQ(table.liveCount(), 1u);
}

TEST(HandleTableTest, RemoveDestroysOnceAndIgnoresZeroClosedAndForeignHandles) {
  HandleTable table;
  const int before = Tracked::live;
  const std::int32_t h = table.add(EngineFamily::kRandNum, std::make_unique<Tracked>());
  // Neither a zero handle nor the right handle with the wrong family may destroy the engine; the
  // count check after them shows it survived both.
  EXPECT_EQ(table.remove(0, EngineFamily::kRandNum), HandleTable::RemoveResult::kNotLive);
  EXPECT_EQ(table.remove(h, EngineFamily::kCypher), HandleTable::RemoveResult::kOtherFamily);
  EXPECT_EQ(Tracked::live, before + 1);
  EXPECT_EQ(table.remove(h, EngineFamily::kRandNum), HandleTable::RemoveResult::kRemoved);
  EXPECT_EQ(Tracked::live, before);
  // A second remove of the same handle reports kNotLive instead of destroying the engine again.
  EXPECT_EQ(table.remove(h, EngineFamily::kRandNum), HandleTable::RemoveResult::kNotLive);
  EXPECT_EQ(table.find(h, EngineFamily::kRandNum), nullptr);
  EXPECT_FALSE(table.familyOf(h).has_value());
  EXPECT_EQ(table.liveCount(), 0u);
}

// The slot index of a handle of a table with slotBits slot bits.
std::uint32_t slotOf(std::int32_t handle, unsigned slotBits) {
  // Keeps the low slotBits bits: with 3 slot bits, handle 42 (binary 101010) gives slot 42 & 7 =
  // 2.
  return static_cast<std::uint32_t>(handle) & ((1u << slotBits) - 1);
}

TEST(HandleTableTest, ClosedHandleIsNotConfusedWithTheSlotsNextEngine) {
  HandleTable table(3, 12);
  const std::int32_t first = table.add(EngineFamily::kCypher, std::make_unique<Tracked>());
  table.remove(first, EngineFamily::kCypher);
  std::int32_t second = 0;
  // Opens and closes engines until one lands in first's slot. The two handles must still differ,
  // so a handle holds more than its slot index.
  while (second == 0 || slotOf(second, 3) != slotOf(first, 3)) {
    if (second != 0) table.remove(second, EngineFamily::kCypher);
    second = table.add(EngineFamily::kCypher, std::make_unique<Tracked>());
  }
  EXPECT_NE(first, second);
  EXPECT_EQ(table.find(first, EngineFamily::kCypher), nullptr);
  EXPECT_NE(table.find(second, EngineFamily::kCypher), nullptr);
  // The stale handle is refused and leaves the slot's current engine in place.
  EXPECT_EQ(table.remove(first, EngineFamily::kCypher), HandleTable::RemoveResult::kNotLive);
  EXPECT_NE(table.find(second, EngineFamily::kCypher), nullptr);
}

TEST(HandleTableTest, FreedSlotsAreReusedOldestFirstAfterTheNeverUsedOnes) {
  HandleTable table(3, 12);  // slots 1..7
  const std::int32_t a = table.add(EngineFamily::kChecksum, std::make_unique<Tracked>());
  const std::int32_t b = table.add(EngineFamily::kChecksum, std::make_unique<Tracked>());
  table.remove(b, EngineFamily::kChecksum);
  table.remove(a, EngineFamily::kChecksum);
  std::vector<std::uint32_t> order;
  // Each open is closed at once, so its slot goes to the back of the free queue. The never-used
  // slots 3..7 come first, then b's slot (freed before a's), then a's.
  for (int i = 0; i < 7; ++i) {
    const std::int32_t h = table.add(EngineFamily::kChecksum, std::make_unique<Tracked>());
    order.push_back(slotOf(h, 3));
    table.remove(h, EngineFamily::kChecksum);
  }
  const std::vector<std::uint32_t> expected = {3, 4, 5, 6, 7, slotOf(b, 3), slotOf(a, 3)};
  EXPECT_EQ(order, expected);
}

TEST(HandleTableTest, AtCapacityAddRefusesAndDestroysTheEngine) {
  HandleTable table(4, 10);
  ASSERT_EQ(table.capacity(), 8u);
  std::vector<std::int32_t> handles;
  for (std::size_t i = 0; i < table.capacity(); ++i) {
    handles.push_back(table.add(EngineFamily::kRandNum, std::make_unique<Tracked>()));
    ASSERT_NE(handles.back(), 0);
  }
  const int before = Tracked::live;
  // Refused with handle 0, and live staying at before shows the passed engine was destroyed, not
  // leaked.
  EXPECT_EQ(table.add(EngineFamily::kRandNum, std::make_unique<Tracked>()), 0);
  EXPECT_EQ(Tracked::live, before);
  table.remove(handles[3], EngineFamily::kRandNum);
  EXPECT_NE(table.add(EngineFamily::kRandNum, std::make_unique<Tracked>()), 0);
}

// Drives a small table (16 slots, 10-bit handles, bound 2^9 opens) through
// several turns of its handle space under the caller behaviours that reuse
// slots fastest, and checks every reissued value against the bound.
TEST(HandleTableTest, HandleValueRepeatsOnlyAfterHalfTheHandleSpaceInOpens) {
  constexpr unsigned kSlotBits = 4;
  constexpr unsigned kHandleBits = 10;
  // kBound is 2^9 = 512 opens and kOpens is 8 * 2^10 = 8192, enough to cycle the 10-bit handle
  // space several times.
  constexpr std::uint64_t kBound = 1u << (kHandleBits - 1);
  constexpr std::uint64_t kOpens = 8u << kHandleBits;
  struct Pattern {
    const char* name;
    std::size_t held;  // engines kept open throughout
    bool randomClose;  // else each engine is closed right after its open
  };
  const Pattern patterns[] = {
      {"one at a time", 0, false},
      {"capacity minus one held", 7, false},
      {"random churn at capacity", 0, true},
  };
  for (const Pattern& p : patterns) {
    SCOPED_TRACE(p.name);
    HandleTable table(kSlotBits, kHandleBits);
    std::vector<std::int32_t> live;
    for (std::size_t i = 0; i < p.held; ++i) {
      live.push_back(table.add(EngineFamily::kCypher, std::make_unique<Tracked>()));
    }
    std::map<std::int32_t, std::uint64_t> issuedAt;
    std::mt19937 random(7);
    std::uint64_t repeats = 0;
    for (std::uint64_t open = 1; open <= kOpens; ++open) {
      // Only the random-churn pattern reaches capacity; it first closes a random live engine so
      // that add always finds a slot.
      if (live.size() == table.capacity()) {
        const std::size_t victim = random() % live.size();
        table.remove(live[victim], EngineFamily::kCypher);
        live.erase(live.begin() + static_cast<std::ptrdiff_t>(victim));
      }
      const std::int32_t h = table.add(EngineFamily::kCypher, std::make_unique<Tracked>());
      ASSERT_NE(h, 0);
      // issuedAt holds the open number at which each handle value was last issued. A repeat must
      // come at least kBound opens later, and then its entry moves forward.
      auto [at, fresh] = issuedAt.emplace(h, open);
      if (!fresh) {
        ASSERT_GE(open - at->second, kBound) << "handle " << h;
        at->second = open;
        ++repeats;
      }
      if (p.randomClose) {
        live.push_back(h);
      } else {
        table.remove(h, EngineFamily::kCypher);
      }
    }
    // More than 4096 repeats in 8192 opens shows values really were reissued, so the bound check
    // above was exercised.
    EXPECT_GT(repeats, kOpens / 2);  // the handle space went round several times
  }
}

TEST(HandleTableTest, ManyEnginesGetDistinctHandlesAndTableFreesLeftovers) {
  const int before = Tracked::live;
  {
    // A default table must hold 5000 engines at once with distinct handles. Leaving the block
    // destroys the table, which must free every one of them.
    HandleTable table;
    std::set<std::int32_t> seen;
    for (int i = 0; i < 5000; ++i) {
      const std::int32_t h = table.add(EngineFamily::kCypher, std::make_unique<Tracked>());
      ASSERT_NE(h, 0);
      ASSERT_TRUE(seen.insert(h).second);
    }
    EXPECT_EQ(Tracked::live, before + 5000);
  }
  EXPECT_EQ(Tracked::live, before);
}

TEST(HandleTableTest, ConcurrentOpenAndCloseKeepCountsRight) {
  HandleTable table(5, 32);  // 32 slots: the threads keep reusing each other's
  const int before = Tracked::live;
  auto worker = [&table] {
    for (int i = 0; i < 2000; ++i) {
      const std::int32_t h = table.add(EngineFamily::kRandNum, std::make_unique<Tracked>());
      EXPECT_NE(table.find(h, EngineFamily::kRandNum), nullptr);
      // Each thread removes only its own handle, so every remove must succeed even while the other
      // thread keeps reusing slots.
      EXPECT_EQ(table.remove(h, EngineFamily::kRandNum), HandleTable::RemoveResult::kRemoved);
      EXPECT_EQ(table.find(h, EngineFamily::kRandNum), nullptr);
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
