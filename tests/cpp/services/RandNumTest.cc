/*
 * Tests RandNum, whose engines all draw from one shared subtractive generator guarded by a global
 * mutex. The generator is seeded from the whole seconds of a clock that tests can replace. The
 * fixture pins that clock, so sequences repeat exactly. Tests cover the seed value, pinned words,
 * repair of shared indexes left out of range, reseeding that needs a force argument of exactly 1,
 * engines interleaving on one sequence, unsigned limits with reports for inverted ones, and draws
 * from several threads.
 */
#include "services/RandNum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "foundation/GlobalMutexes.h"

namespace {

using qel::RandNum;
namespace internal = qel::randnum_internal;

// 1700000000 s gives x = 999074560 and the seed 225191.
constexpr double kSecond = 1700000000.0;

// fixedClock reads this value; tests move it within or past a second to control reseeding.
double gNow = kSecond;
double fixedClock() { return gNow; }

std::string report(int line) {
  return "Assertion failed: file \"w:\\CPP\\Src\\core\\qelLib\\RandNum\", line " +
         std::to_string(line) + "\nUpper limit must exceed lower limit\n";
}

std::vector<std::int32_t> draw(RandNum& r, int n) {
  std::vector<std::int32_t> out;
  out.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    out.push_back(r.rVal());
  }
  return out;
}

class RandNumTest : public ::testing::Test {
 protected:
  // Every test starts at kSecond on the fixed clock; TearDown passes null to restore the default
  // source.
  void SetUp() override {
    gNow = kSecond;
    internal::setSecondsSource(&fixedClock);
  }
  void TearDown() override { internal::setSecondsSource(nullptr); }
};

TEST(RandNumSeedValue, DependsOnWholeSecondsOnly) {
  EXPECT_EQ(internal::seedValue(1700000000.0), 225191u);
  // Fractions of a second do not change the seed.
  EXPECT_EQ(internal::seedValue(1700000000.999), 225191u);
  EXPECT_EQ(internal::seedValue(1234567890.5), 18283u);
  EXPECT_EQ(internal::seedValue(1.0), 1u);
  // x = 0 has no logarithm; unusable readings must not overflow.
  EXPECT_EQ(internal::seedValue(0.0), 0u);
  EXPECT_EQ(internal::seedValue(-5.0), 0u);
  EXPECT_EQ(internal::seedValue(1e300), 0u);
}

TEST(RandNumSeedValue, StaysSmallComparedWithItsBase) {
  for (std::uint32_t t = 1600000000u; t < 1600000000u + 5000u; t += 7) {
    // x is a 32-bit product, so it wraps modulo 2^32; the seed must stay within x / 4300 + 1.
    const std::uint32_t x = 5723u * t;
    EXPECT_LE(internal::seedValue(t), x / 4300u + 1u) << t;
  }
}

TEST_F(RandNumTest, FollowsTheSubtractiveGenerator) {
  // Expected words from an independent model of the generator for seed 225191.
  RandNum r;
  r.seed(1);
  const std::vector<std::int32_t> words = draw(r, 1000);
  EXPECT_EQ(static_cast<std::uint32_t>(words[0]), 0xd04162dau);
  EXPECT_EQ(static_cast<std::uint32_t>(words[1]), 0x01d6a869u);
  EXPECT_EQ(static_cast<std::uint32_t>(words[2]), 0xb8a118b7u);
  EXPECT_EQ(static_cast<std::uint32_t>(words[5]), 0x88921502u);
  EXPECT_EQ(static_cast<std::uint32_t>(words[999]), 0xab63f201u);

  // The upper limit is exclusive: limit(10, 20) yields values 10 to 19.
  r.seed(1).limit(10, 20);
  EXPECT_EQ(draw(r, 6), (std::vector<std::int32_t>{14, 13, 17, 15, 10, 10}));
}

TEST_F(RandNumTest, SharedIndexesOutsideTheTableRestartAtZero) {
  // Code outside C++ writes the indexes too; whatever it leaves there, a draw
  // stays inside the table (the sanitizers watch) and reseeding repairs it.
  RandNum r;
  // The shared generator's words are reachable directly; kNextWord and kPartnerWord index its two
  // position slots.
  const RandNum::SharedGenerator g = RandNum::sharedGenerator();
  for (const std::uint32_t bad : {55u, 1000u, 0xFFFFFFFFu, 0x80000000u}) {
    g.words[RandNum::kNextWord] = bad;
    g.words[RandNum::kPartnerWord] = bad;
    // A draw with either index out of range resets both to zero and stays within the table.
    RandNum::nextShared();
    EXPECT_EQ(g.words[RandNum::kNextWord], 0u);
    EXPECT_EQ(g.words[RandNum::kPartnerWord], 0u);
  }
  r.seed(1);
  // Reseeding restores the pinned first word, whatever the indexes held before.
  EXPECT_EQ(static_cast<std::uint32_t>(r.rVal()), 0xd04162dau);
}

TEST_F(RandNumTest, ReseedWithinOneSecondRepeatsTheSequence) {
  RandNum r;
  gNow = kSecond + 0.1;
  const std::vector<std::int32_t> first = draw(r.seed(1), 200);
  gNow = kSecond + 0.9;
  // Reseeding within the same whole second restarts the same sequence; one second later, the
  // sequence differs.
  EXPECT_EQ(draw(r.seed(1), 200), first);
  gNow = kSecond + 1.0;
  EXPECT_NE(draw(r.seed(1), 200), first);
}

TEST_F(RandNumTest, OnlyForceOneReseeds) {
  RandNum r;
  r.seed(1);
  const std::vector<std::int32_t> expected = draw(r, 30);
  r.seed(1);
  std::vector<std::int32_t> got = draw(r, 10);
  RandNum another;  // constructing does not reseed a seeded generator
  // Neither seed(0), seed(2) nor constructing a second engine reseeds, so the draws continue the
  // 30 words of a single seeding.
  r.seed(0);
  r.seed(2);  // a boolean is true only as 1
  const std::vector<std::int32_t> rest = draw(r, 20);
  got.insert(got.end(), rest.begin(), rest.end());
  EXPECT_EQ(got, expected);
}

TEST_F(RandNumTest, EnginesInterleaveOnOneSequence) {
  RandNum a;
  RandNum b;
  a.limit(100, 100000);
  b.limit(100, 100000);
  a.seed(1);
  std::vector<std::int32_t> alternating;
  for (int i = 0; i < 50; ++i) {
    alternating.push_back(a.rVal());
    alternating.push_back(b.rVal());
  }
  b.seed(1);
  // Both engines share one sequence and the same limits, so 100 draws after reseeding reproduce
  // the alternating draws.
  EXPECT_EQ(draw(b, 100), alternating);
}

TEST_F(RandNumTest, DrawsStayWithinTheLimits) {
  RandNum r;
  r.seed(1);
  for (int i = 0; i < 20000; ++i) {
    // Without limits, no draw returns -1.
    ASSERT_NE(r.rVal(), -1);
  }
  r.limit(10, 20);
  std::vector<int> seen(10);
  for (int i = 0; i < 5000; ++i) {
    const std::int32_t v = r.rVal();
    ASSERT_GE(v, 10);
    ASSERT_LE(v, 19);
    ++seen[static_cast<std::size_t>(v - 10)];
  }
  EXPECT_EQ(std::count(seen.begin(), seen.end(), 0), 0);

  // Limits above 2^31 are compared unsigned.
  ::testing::internal::CaptureStderr();
  // Setting upper first keeps every intermediate pair in order when compared unsigned, so nothing
  // is reported.
  r.upper(0x80000003u).lower(0x80000000u);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  for (int i = 0; i < 1000; ++i) {
    const auto v = static_cast<std::uint32_t>(r.rVal());
    ASSERT_GE(v, 0x80000000u);
    ASSERT_LE(v, 0x80000002u);
  }
}

TEST_F(RandNumTest, InvertedLimitsAreReportedAndKept) {
  RandNum r;
  r.seed(1);
  ::testing::internal::CaptureStderr();
  // Inverted limits are reported but kept; read as signed, the draws run from -5 to 4.
  r.limit(static_cast<std::uint32_t>(-5), 5);  // -5 read unsigned lies above 5
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), report(70));
  for (int i = 0; i < 2000; ++i) {
    const std::int32_t v = r.rVal();
    ASSERT_GE(v, -5);
    ASSERT_LE(v, 4);
  }

  r.limit(10, 20);
  ::testing::internal::CaptureStderr();
  r.lower(20);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), report(82));
  ::testing::internal::CaptureStderr();
  r.upper(20);  // equal to the lower limit
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), report(93));

  ::testing::internal::CaptureStderr();
  // In this order, no intermediate pair of limits is inverted, so nothing is reported.
  r.limit(1, 2).lower(0).upper(50);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

TEST_F(RandNumTest, EqualLimitsYieldTheLimitAndDrawNothing) {
  RandNum a;
  RandNum b;
  a.seed(1);
  const std::vector<std::int32_t> expected = draw(a, 4);
  a.seed(1);
  std::vector<std::int32_t> got = draw(a, 2);
  ::testing::internal::CaptureStderr();
  b.limit(7, 7);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), report(70));
  // Equal limits are reported, and drawing returns the limit without consuming a shared word, so
  // a's sequence goes on unbroken.
  EXPECT_EQ(b.rVal(), 7);
  EXPECT_EQ(b.rVal(), 7);
  const std::vector<std::int32_t> rest = draw(a, 2);
  got.insert(got.end(), rest.begin(), rest.end());
  EXPECT_EQ(got, expected);
}

TEST_F(RandNumTest, ConcurrentDrawsLoseNoUpdate) {
  constexpr int kThreads = 4;
  constexpr int kDraws = 50000;
  RandNum seeder;
  seeder.seed(1);
  std::vector<std::vector<std::int32_t>> perThread(kThreads);
  std::vector<std::thread> threads;
  threads.reserve(kThreads);
  std::atomic<int> ready{0};
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&perThread, &ready, t] {
      // Each thread has its own engine, but all of them draw from the shared generator seeded
      // above.
      RandNum own;
      // Start together so that the draws really overlap.
      ready.fetch_add(1);
      while (ready.load() < kThreads) {
        std::this_thread::yield();
      }
      perThread[static_cast<std::size_t>(t)] = draw(own, kDraws);
    });
  }
  for (std::thread& t : threads) {
    t.join();
  }
  std::vector<std::int32_t> all;
  for (const auto& v : perThread) {
    all.insert(all.end(), v.begin(), v.end());
  }
  // A lost or doubled update would change the multiset of words drawn.
  std::vector<std::int32_t> replay = draw(seeder.seed(1), kThreads * kDraws);
  std::sort(all.begin(), all.end());
  std::sort(replay.begin(), replay.end());
  EXPECT_EQ(all, replay);
}

TEST_F(RandNumTest, DrawWaitsForTheSharedLock) {
  RandNum r;
  std::atomic<bool> drawn{false};
  // Holding the shared mutex must block the draw; after 50 ms it has not finished, and it
  // completes once the mutex is released.
  qel::randomMutex().lock();
  std::thread t([&r, &drawn] {
    r.rVal();
    drawn.store(true);
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(drawn.load());
  qel::randomMutex().unlock();
  t.join();
  EXPECT_TRUE(drawn.load());
}

}  // namespace
