// Random identifiers (RFC 4122 version 4) from the kernel's random source.
//
// The source is read a block at a time (one system call for 256
// identifiers); every 16 bytes of a block are handed out once, and a forked
// child throws away what is left of its parent's block.
#include <pthread.h>

#include <cstring>
#include <mutex>

#include "platform/SecureRandom.h"
#include "platform/UuidGenerator.h"

namespace qel::port {

namespace {

constexpr std::size_t kPoolBytes = 4096;
constexpr std::size_t kUuidBytes = 16;

struct RandomPool {
  unsigned char bytes[kPoolBytes];
  std::size_t next;  // kPoolBytes when used up
};

std::mutex gMutex;
RandomPool gPool{{}, kPoolBytes};

void lockForFork() { gMutex.lock(); }
void unlockInParent() { gMutex.unlock(); }
void discardInChild() {
  gPool.next = kPoolBytes;
  gMutex.unlock();
}

// Caller holds gMutex.
bool refill(RandomPool& pool) {
  static const bool forkHandlers =
      pthread_atfork(&lockForFork, &unlockInParent, &discardInChild) == 0;
  (void)forkHandlers;
  if (!secureRandomBytes(pool.bytes, kPoolBytes)) {
    return false;
  }
  pool.next = 0;
  return true;
}

}  // namespace

int createRandomUuid(Uuid* out) {
  unsigned char r[kUuidBytes];
  {
    std::lock_guard<std::mutex> hold(gMutex);
    if (gPool.next == kPoolBytes && !refill(gPool)) {
      return kUuidFailed;
    }
    std::memcpy(r, gPool.bytes + gPool.next, kUuidBytes);
    gPool.next += kUuidBytes;
  }
  // Which random byte lands in which field does not matter; the version and
  // variant bits go where the layout puts them.
  std::memcpy(&out->data1, r, 4);
  std::memcpy(&out->data2, r + 4, 2);
  std::uint16_t hi;
  std::memcpy(&hi, r + 6, 2);
  out->data3 = static_cast<std::uint16_t>((hi & 0x0FFF) | 0x4000);
  std::memcpy(out->data4, r + 8, 8);
  out->data4[0] = static_cast<std::uint8_t>((out->data4[0] & 0x3F) | 0x80);
  return kUuidOk;
}

}  // namespace qel::port
