#include "qelLib/MutexMgt.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <new>
#include <string>
#include <thread>

#include "foundation/GlobalMutexes.h"
#include "foundation/MutexLock.h"

namespace {

std::string report(int line, const char* message) {
  return std::string("Assertion failed: file \"w:\\CPP\\Src\\core\\qelLib\\OS\\MutexMgt\", line ") +
         std::to_string(line) + "\n" + message + "\n";
}

TEST(MutexMgtTest, RecursiveLockingCountsWithoutReports) {
  MutexMgt m;
  EXPECT_EQ(m.isValid(), 1);
  EXPECT_EQ(m.lockCount(), 0);

  testing::internal::CaptureStderr();
  EXPECT_EQ(m.lock(), 0);
  EXPECT_EQ(m.lock(), 0);
  EXPECT_EQ(m.lockCount(), 2);
  EXPECT_EQ(m.unlock(), 0);
  EXPECT_EQ(m.lockCount(), 1);
  EXPECT_EQ(m.unlock(), 0);
  EXPECT_EQ(m.lockCount(), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(MutexMgtTest, UnlockAtZeroCountReportsAndLeavesMutexUsable) {
  MutexMgt m;
  testing::internal::CaptureStderr();
  EXPECT_EQ(m.unlock(), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            report(56, "Attempt to unlock mutex with ZERO lock count."));
  EXPECT_EQ(m.lockCount(), 0);

  // The stray unlock released nothing, so a later lock/unlock pair still
  // balances and another thread can take the lock afterwards.
  testing::internal::CaptureStderr();
  m.lock();
  m.unlock();
  std::thread other([&m] {
    m.lock();
    m.unlock();
  });
  other.join();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(MutexMgtTest, UnlockByThreadNotHoldingReportsAndKeepsHolder) {
  MutexMgt m;
  m.lock();
  testing::internal::CaptureStderr();
  std::thread other([&m] { m.unlock(); });
  other.join();
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            report(56, "Attempt to unlock mutex with ZERO lock count."));
  EXPECT_EQ(m.lockCount(), 1);
  testing::internal::CaptureStderr();
  m.unlock();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(m.lockCount(), 0);
}

TEST(MutexMgtTest, ContendingThreadsLoseNoUpdates) {
  MutexMgt m;
  long counter = 0;
  constexpr int kRounds = 10000;
  auto work = [&] {
    for (int i = 0; i < kRounds; ++i) {
      m.lock();
      m.lock();  // re-entry by the holder must not block
      const long seen = counter;
      std::this_thread::yield();
      counter = seen + 1;
      m.unlock();
      m.unlock();
    }
  };
  // A holder outside C++ takes the lock through its word, as the Java side
  // does: it never sleeps there, and wakes a sleeper when it finds one.
  std::atomic<std::uint32_t>* word = qel::sharedLockWord(m);
  auto wordWork = [&] {
    for (int i = 0; i < kRounds; ++i) {
      std::uint32_t free = 0;
      while (!word->compare_exchange_weak(free, 1, std::memory_order_acquire)) {
        free = 0;
        std::this_thread::yield();
      }
      const long seen = counter;
      std::this_thread::yield();
      counter = seen + 1;
      if (word->exchange(0, std::memory_order_release) == 2) qel::wakeAfterSharedRelease(m);
    }
  };
  std::thread t1(work);
  std::thread t2(work);
  std::thread t3;
  if (word != nullptr) t3 = std::thread(wordWork);
  t1.join();
  t2.join();
  if (t3.joinable()) t3.join();
  EXPECT_EQ(counter, (word != nullptr ? 3L : 2L) * kRounds);
  EXPECT_EQ(m.lockCount(), 0);
}

// Calls on an object that is no longer alive, as a static mutex sees them
// from another static's destructor; the sanitizer's type check would flag the
// calls themselves.
#if defined(__GNUC__) || defined(__clang__)
__attribute__((no_sanitize("vptr")))
#endif
std::string
misuseDestroyedMutex() {
  alignas(MutexMgt) unsigned char storage[sizeof(MutexMgt)];
  auto* m = new (storage) MutexMgt;
  m->~MutexMgt();
  testing::internal::CaptureStderr();
  const int valid = m->isValid();
  const int locked = m->lock();
  const int unlocked = m->unlock();
  std::string out = testing::internal::GetCapturedStderr();
  return std::to_string(valid) + std::to_string(locked) + std::to_string(unlocked) + "\n" + out;
}

TEST(MutexMgtTest, DestroyedMutexReportsInsteadOfLocking) {
  // The flag is cleared on destruction, so neither call touches the released
  // lock.
  EXPECT_EQ(misuseDestroyedMutex(),
            "000\n" + report(44, "Attempt to lock invalid mutex.") +
                report(55, "Attempt to unlock invalid mutex.") +
                report(56, "Attempt to unlock mutex with ZERO lock count."));
}

TEST(MutexMgtTest, GlobalMutexesAreDistinctAndGuardScopes) {
  MutexMgt* all[] = {&qel::randomMutex(), &qel::traceMutex(), &qel::errorLogMutex()};
  EXPECT_NE(all[0], all[1]);
  EXPECT_NE(all[1], all[2]);
  EXPECT_NE(all[0], all[2]);
  for (MutexMgt* m : all) {
    EXPECT_EQ(m->isValid(), 1);
    {
      qel::MutexLock hold(*m);
      EXPECT_EQ(m->lockCount(), 1);
    }
    EXPECT_EQ(m->lockCount(), 0);
  }
}

}  // namespace
