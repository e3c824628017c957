// The generators are rpcrt4's, found at run time: the library is loaded on
// first use (and again at a later call while it cannot be loaded), so a
// process that never makes an identifier never maps it, and a system
// without it still loads this library.
//
// Both generators hand back the RPC layout, which is Uuid's. The variant
// bits are set here: some implementations of UuidCreateSequential (wine's
// among them) put them in the wrong byte, and the text and GID forms must
// read as RFC 4122 identifiers everywhere.
//
// Time-based identifiers are also kept strictly increasing within the
// process for one node and clock sequence: wine's generator hands out the
// same timestamp twice when two calls straddle a tick of its clock. The
// system's own generator already counts on, so there nothing changes.
#include <windows.h>

#include <atomic>
#include <cstring>
#include <mutex>

#include "platform/UuidGenerator.h"

namespace qel::port {

namespace {

using RpcCreateFn = long(WINAPI*)(Uuid*);

// RPC_S_OK and RPC_S_UUID_LOCAL_ONLY: the second is a usable identifier
// whose node is not a network card's (no card, or not shared), still unique
// for this machine.
constexpr long kRpcOk = 0;
constexpr long kRpcLocalOnly = 1824;

std::atomic<bool> gSimulateMissing{false};
std::atomic<HMODULE> gLibrary{nullptr};
std::atomic<RpcCreateFn> gSequential{nullptr};
std::atomic<RpcCreateFn> gPlain{nullptr};

// The last time-based identifier handed out; guarded by gLastMutex.
struct LastIssued {
  bool valid;
  std::uint64_t timestamp;
  std::uint8_t sequenceAndNode[8];  // clock sequence (variant bits set) and node
};
std::mutex gLastMutex;
LastIssued gLast{};

std::uint64_t timestampOf(const Uuid& u) {
  return (static_cast<std::uint64_t>(u.data3 & 0x0FFF) << 48) |
         (static_cast<std::uint64_t>(u.data2) << 32) | u.data1;
}

// Moves u past the last identifier when they share node and clock sequence
// and u's timestamp does not come after it.
void keepIncreasing(Uuid* u) {
  std::uint64_t ts = timestampOf(*u);
  std::lock_guard<std::mutex> hold(gLastMutex);
  if (gLast.valid && ts <= gLast.timestamp &&
      std::memcmp(gLast.sequenceAndNode, u->data4, sizeof u->data4) == 0) {
    ts = gLast.timestamp + 1;
    u->data1 = static_cast<std::uint32_t>(ts);
    u->data2 = static_cast<std::uint16_t>(ts >> 32);
    u->data3 = static_cast<std::uint16_t>((u->data3 & 0xF000) | ((ts >> 48) & 0x0FFF));
  }
  gLast.valid = true;
  gLast.timestamp = ts;
  std::memcpy(gLast.sequenceAndNode, u->data4, sizeof u->data4);
}

int callGenerator(const std::atomic<RpcCreateFn>& slot, Uuid* out) {
  const RpcCreateFn fn = slot.load(std::memory_order_acquire);
  if (fn == nullptr) {
    return kUuidFailed;
  }
  const long rc = fn(out);
  if (rc != kRpcOk && rc != kRpcLocalOnly) {
    return kUuidFailed;
  }
  out->data4[0] = static_cast<std::uint8_t>((out->data4[0] & 0x3F) | 0x80);
  return kUuidOk;
}

int createSequential(Uuid* out) {
  const int rc = callGenerator(gSequential, out);
  if (rc == kUuidOk) keepIncreasing(out);
  return rc;
}
int createPlain(Uuid* out) { return callGenerator(gPlain, out); }

}  // namespace

bool loadUuidLibrary() {
  if (gSimulateMissing.load(std::memory_order_relaxed)) {
    return false;
  }
  if (gLibrary.load(std::memory_order_acquire) != nullptr) {
    return true;
  }
  // From the system directory only, never a planted copy beside the program.
  HMODULE library = LoadLibraryExA("rpcrt4.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (library == nullptr && GetLastError() == ERROR_INVALID_PARAMETER) {
    // Systems before the search flags existed: the plain search.
    library = LoadLibraryA("rpcrt4.dll");
  }
  if (library == nullptr) {
    return false;
  }
  // Never unloaded; a racing thread's extra reference is harmless.
  HMODULE expected = nullptr;
  gLibrary.compare_exchange_strong(expected, library, std::memory_order_acq_rel);
  return true;
}

UuidCreateFn findUuidGenerator(bool sequential) {
  const HMODULE library = gLibrary.load(std::memory_order_acquire);
  if (library == nullptr) {
    return nullptr;
  }
  std::atomic<RpcCreateFn>& slot = sequential ? gSequential : gPlain;
  if (slot.load(std::memory_order_acquire) == nullptr) {
    const FARPROC proc =
        GetProcAddress(library, sequential ? "UuidCreateSequential" : "UuidCreate");
    if (proc == nullptr) {
      return nullptr;
    }
    slot.store(reinterpret_cast<RpcCreateFn>(reinterpret_cast<void*>(proc)),
               std::memory_order_release);
  }
  return sequential ? &createSequential : &createPlain;
}

namespace uuid_testing {

void simulateMissingLibrary(bool missing) {
  gSimulateMissing.store(missing, std::memory_order_relaxed);
}

}  // namespace uuid_testing

}  // namespace qel::port
