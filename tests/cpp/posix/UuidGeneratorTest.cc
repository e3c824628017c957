/*
 * Tests the time-based and random UUID generators. The helpers pull the 60-bit timestamp, 14-bit
 * clock sequence and 6-byte node back out of the fields. The TimeUuid fixture restarts the
 * generator before each test and removes any fake tick source afterwards; tests that install
 * fakeTicks steer the clock by changing gTicks between calls. The fork, thread and library tests
 * check uniqueness across processes and threads and the lookup of a generator by kind.
 */
#include "platform/UuidGenerator.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using qel::port::Uuid;
namespace testing_hooks = qel::port::uuid_testing;

// Offset added to Unix time counted in 100-ns units to give the expected timestamp, as the first
// test computes it.
constexpr std::uint64_t kGregorianToUnix = 0x01B21DD213814000ull;

std::uint64_t timestampOf(const Uuid& u) {
  // Rebuilds the timestamp from the low 12 bits of data3 (the top four hold the version), all of
  // data2, and data1. For example, data3 0x1ABC, data2 0x0001 and data1 0x2 give
  // 0xABC000100000002.
  return (static_cast<std::uint64_t>(u.data3 & 0x0FFF) << 48) |
         (static_cast<std::uint64_t>(u.data2) << 32) | u.data1;
}
// Takes the low six bits of data4[0] (the top two are the variant) together with all of data4[1],
// giving 14 bits in the range 0 to 0x3FFF.
int sequenceOf(const Uuid& u) { return ((u.data4[0] & 0x3F) << 8) | u.data4[1]; }
std::string nodeOf(const Uuid& u) { return std::string(u.data4 + 2, u.data4 + 8); }
std::string bytesOf(const Uuid& u) {
  return std::string(reinterpret_cast<const char*>(&u), sizeof u);
}

Uuid timeUuid() {
  Uuid u{};
  EXPECT_EQ(qel::port::createTimeUuid(&u), qel::port::kUuidOk);
  return u;
}

std::uint64_t gTicks = 0;
std::uint64_t fakeTicks() { return gTicks; }

class TimeUuid : public ::testing::Test {
 protected:
  void SetUp() override { testing_hooks::restartTimeGenerator(); }
  void TearDown() override {
    testing_hooks::setTickSource(nullptr);
    testing_hooks::restartTimeGenerator();
  }
};

TEST_F(TimeUuid, Version1WithVariantAndMulticastNode) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  const Uuid u = timeUuid();
  // Checks version 1 in the top four bits of data3, variant bits 10 in data4[0], and the low bit
  // of the first node byte set.
  EXPECT_EQ(u.data3 >> 12, 1);
  EXPECT_EQ(u.data4[0] & 0xC0, 0x80);
  EXPECT_EQ(u.data4[2] & 0x01, 0x01);
  // The timestamp is the current time in 100-ns units since 1582-10-15,
  // from a clock that may tick every few milliseconds.
  const std::uint64_t expected =
      kGregorianToUnix + static_cast<std::uint64_t>(now.tv_sec) * 10000000u + now.tv_nsec / 100;
  const std::uint64_t ts = timestampOf(u);
  const std::uint64_t second = 10000000u;
  // A margin of one second either way allows for the coarse clock and the time between the two
  // readings.
  EXPECT_GT(ts, expected - second);
  EXPECT_LT(ts, expected + second);
}

TEST_F(TimeUuid, StrictlyIncreasingWithOneNodeAndSequence) {
  Uuid prev = timeUuid();
  for (int i = 0; i < 10000; ++i) {
    const Uuid u = timeUuid();
    ASSERT_GT(timestampOf(u), timestampOf(prev));
    ASSERT_EQ(sequenceOf(u), sequenceOf(prev));
    ASSERT_EQ(nodeOf(u), nodeOf(prev));
    prev = u;
  }
}

TEST_F(TimeUuid, CountsOnWithinOneTick) {
  gTicks = kGregorianToUnix + 1000;
  testing_hooks::setTickSource(&fakeTicks);
  // With the tick frozen, each call counts one past the last timestamp: 1000, 1001, 1002 above the
  // base. Once the fake clock moves ten ahead, it passes the counter and the timestamp equals it
  // again, with no change of sequence.
  EXPECT_EQ(timestampOf(timeUuid()), gTicks);
  EXPECT_EQ(timestampOf(timeUuid()), gTicks + 1);
  EXPECT_EQ(timestampOf(timeUuid()), gTicks + 2);
  // The clock catches up past the counted ticks.
  gTicks += 10;
  EXPECT_EQ(timestampOf(timeUuid()), gTicks);
  EXPECT_EQ(testing_hooks::clockSequenceChanges(), 0);
}

TEST_F(TimeUuid, ClockGoingBackChangesTheSequence) {
  gTicks = kGregorianToUnix + 5000;
  testing_hooks::setTickSource(&fakeTicks);
  const Uuid before = timeUuid();
  gTicks -= 100;
  const Uuid after = timeUuid();
  EXPECT_EQ(timestampOf(after), gTicks);
  // The sequence rises by one, wrapping from 0x3FFF to 0, while the node stays the same.
  EXPECT_EQ(sequenceOf(after), (sequenceOf(before) + 1) & 0x3FFF);
  EXPECT_EQ(nodeOf(after), nodeOf(before));
  EXPECT_EQ(testing_hooks::clockSequenceChanges(), 1);
}

TEST_F(TimeUuid, NeverRepeatsEvenWhenEverySequenceHasBeenUsed) {
  gTicks = kGregorianToUnix + 1000000;
  testing_hooks::setTickSource(&fakeTicks);
  std::set<std::string> seen;
  // The clock jumps back by one tick before each identifier, so every jump
  // changes the sequence until all 16384 values have been used.
  const int jumps = 0x4000 + 50;
  for (int i = 0; i < jumps; ++i) {
    ASSERT_TRUE(seen.insert(bytesOf(timeUuid())).second) << i;
    ASSERT_TRUE(seen.insert(bytesOf(timeUuid())).second) << i;
    --gTicks;
  }
  // The starting value plus 0x3FFF changes covers all 16384 sequences; the remaining 50 jumps must
  // still yield unseen identifiers without any further change.
  EXPECT_EQ(testing_hooks::clockSequenceChanges(), 0x3FFF);
}

TEST_F(TimeUuid, ThreadsNeverGetTheSameIdentifier) {
  constexpr int kPerThread = 20000;
  std::vector<std::string> a;
  std::vector<std::string> b;
  auto run = [](std::vector<std::string>* out) {
    out->reserve(kPerThread);
    for (int i = 0; i < kPerThread; ++i) {
      Uuid u{};
      qel::port::createTimeUuid(&u);
      out->push_back(bytesOf(u));
    }
  };
  std::thread t1(run, &a);
  std::thread t2(run, &b);
  t1.join();
  t2.join();
  std::set<std::string> all(a.begin(), a.end());
  all.insert(b.begin(), b.end());
  // Any identifier produced by both threads would leave the set with fewer than 40000 entries.
  EXPECT_EQ(all.size(), 2u * kPerThread);
}

TEST_F(TimeUuid, ARestartChoosesANewNode) {
  const Uuid first = timeUuid();
  testing_hooks::restartTimeGenerator();
  const Uuid second = timeUuid();
  // A restart draws a fresh node, which still has the multicast bit set.
  EXPECT_NE(nodeOf(first), nodeOf(second));
  EXPECT_EQ(second.data4[2] & 0x01, 0x01);
}

// The child writes its identifiers to a pipe; it must not share the parent's
// node or the parent's buffered random bytes.
TEST(UuidGeneratorFork, ChildDoesNotRepeatTheParent) {
  Uuid parentTime = timeUuid();
  Uuid parentRandom{};
  ASSERT_EQ(qel::port::createRandomUuid(&parentRandom), qel::port::kUuidOk);
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    Uuid both[2] = {};
    const bool ok = qel::port::createTimeUuid(&both[0]) == qel::port::kUuidOk &&
                    qel::port::createRandomUuid(&both[1]) == qel::port::kUuidOk;
    const bool written = write(fds[1], both, sizeof both) == static_cast<ssize_t>(sizeof both);
    _exit(ok && written ? 0 : 1);
  }
  // Closing the parent's write end lets read return instead of blocking if the child exits without
  // writing.
  close(fds[1]);
  Uuid child[2] = {};
  EXPECT_EQ(read(fds[0], child, sizeof child), static_cast<ssize_t>(sizeof child));
  close(fds[0]);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_NE(nodeOf(child[0]), nodeOf(parentTime));
  Uuid nextRandom{};
  ASSERT_EQ(qel::port::createRandomUuid(&nextRandom), qel::port::kUuidOk);
  // If the child shared the parent's buffered random bytes, its first random identifier would
  // equal the parent's next one, which is why this pair is compared.
  EXPECT_NE(bytesOf(child[1]), bytesOf(nextRandom));
}

TEST(RandomUuid, Version4WithVariantAndUnique) {
  std::set<std::string> seen;
  // Several blocks of the random pool.
  for (int i = 0; i < 3000; ++i) {
    Uuid u{};
    ASSERT_EQ(qel::port::createRandomUuid(&u), qel::port::kUuidOk);
    ASSERT_EQ(u.data3 >> 12, 4);
    ASSERT_EQ(u.data4[0] & 0xC0, 0x80);
    ASSERT_TRUE(seen.insert(bytesOf(u)).second);
  }
}

TEST(UuidLibrary, GeneratorsByKindAndASimulatedFailure) {
  EXPECT_TRUE(qel::port::loadUuidLibrary());
  // Asking for a time-based generator yields createTimeUuid; otherwise createRandomUuid is
  // returned.
  EXPECT_EQ(qel::port::findUuidGenerator(true), &qel::port::createTimeUuid);
  EXPECT_EQ(qel::port::findUuidGenerator(false), &qel::port::createRandomUuid);
  // Simulating a missing library makes loading fail; turning the simulation off again restores
  // loading for later tests.
  testing_hooks::simulateMissingLibrary(true);
  EXPECT_FALSE(qel::port::loadUuidLibrary());
  testing_hooks::simulateMissingLibrary(false);
  EXPECT_TRUE(qel::port::loadUuidLibrary());
}

}  // namespace
