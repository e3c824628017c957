#include "binding/HandleTable.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <stdexcept>

#include "diagnostics/Debug.h"

namespace qel {

namespace {

// A progress line for the trace: engines opened and closed from Java are the
// library's units of work. Composed only while the trace is on.
void traceEngine(const char* what, EngineFamily family, std::int32_t handle) {
  if (!Debug::isOn()) return;
  char line[96];
  std::snprintf(line, sizeof line, "%s %s engine, handle %d", what, familyClassName(family),
                static_cast<int>(handle));
  Debug::trace(line, 2);
}

constexpr std::uint32_t kLive = 1;
constexpr unsigned kGenerationShift = 4;  // below it: family (3 bits) and live
constexpr unsigned kMaxChunkBits = 10;

std::uint32_t stateOf(std::uint32_t generation, EngineFamily family, bool live) {
  return (generation << kGenerationShift) | (static_cast<std::uint32_t>(family) << 1) |
         (live ? kLive : 0);
}

std::uint32_t generationOf(std::uint32_t state) { return state >> kGenerationShift; }

EngineFamily familyOfState(std::uint32_t state) {
  return static_cast<EngineFamily>((state >> 1) & 0x7);
}

// A handle's bit pattern; handles of the JNI table use the sign bit too.
std::uint32_t bitsOf(std::int32_t handle) { return static_cast<std::uint32_t>(handle); }
std::int32_t handleOf(std::uint32_t bits) {
  std::int32_t handle = 0;
  static_assert(sizeof handle == sizeof bits);
  std::memcpy(&handle, &bits, sizeof bits);
  return handle;
}

unsigned checkedSlotBits(unsigned slotBits, unsigned handleBits) {
  if (slotBits < 2 || slotBits >= handleBits || handleBits > 32 ||
      handleBits - slotBits > 32 - kGenerationShift) {
    throw std::invalid_argument("HandleTable: unusable geometry");
  }
  return slotBits;
}

}  // namespace

const char* familyClassName(EngineFamily family) {
  switch (family) {
    case EngineFamily::kChecksum:
      return "NativeChecksum";
    case EngineFamily::kCypher:
      return "NativeCypher";
    case EngineFamily::kRandNum:
      return "NativeRandNum";
    case EngineFamily::kProcessMgt:
      return "NativeProcessMgt";
  }
  return "native engine";
}

HandleTable::HandleTable() : HandleTable(kSlotBits, kHandleBits) {}

HandleTable::HandleTable(unsigned slotBits, unsigned handleBits)
    : slotBits_(checkedSlotBits(slotBits, handleBits)),
      slotCount_(1u << slotBits),
      generationMask_(static_cast<std::uint32_t>((1ull << (handleBits - slotBits)) - 1)),
      handleLimit_(1ull << handleBits),
      chunkBits_(slotBits < kMaxChunkBits ? slotBits : kMaxChunkBits),
      chunks_(new std::atomic<Slot*>[slotCount_ >> chunkBits_]) {
  for (std::uint32_t i = 0; i < (slotCount_ >> chunkBits_); ++i) chunks_[i].store(nullptr);
}

HandleTable::~HandleTable() {
  // Only tests destroy tables; the global one lives until exit and leaves its
  // engines alone. Here every remaining engine is destroyed with its chunk.
  const std::uint32_t chunkSize = 1u << chunkBits_;
  for (std::uint32_t c = 0; c < (slotCount_ >> chunkBits_); ++c) {
    Slot* chunk = chunks_[c].load();
    if (chunk == nullptr) continue;
    for (std::uint32_t i = 0; i < chunkSize; ++i) {
      if ((chunk[i].state.load() & kLive) != 0) chunk[i].deleter(chunk[i].engine);
    }
    delete[] chunk;
  }
}

HandleTable& HandleTable::global() {
  // Never destroyed: Java may still hold handles while the library unloads.
  static HandleTable* table = new HandleTable();
  return *table;
}

HandleTable::Slot* HandleTable::slotAt(std::uint32_t index) const {
  Slot* chunk = chunks_[index >> chunkBits_].load(std::memory_order_acquire);
  return chunk == nullptr ? nullptr : &chunk[index & ((1u << chunkBits_) - 1)];
}

std::int32_t HandleTable::add(EngineFamily family, void* engine, Deleter deleter) {
  if (engine == nullptr) return 0;
  std::uint32_t index = 0;
  std::uint32_t generation = 0;
  try {
    std::lock_guard<std::mutex> lock(mutex_);
    if (live_ < capacity()) {
      if (nextFresh_ < slotCount_) {
        // Never-used slots are the oldest free ones.
        index = nextFresh_;
        std::atomic<Slot*>& chunk = chunks_[index >> chunkBits_];
        if (chunk.load(std::memory_order_relaxed) == nullptr) {
          chunk.store(new Slot[std::size_t{1} << chunkBits_], std::memory_order_release);
        }
        ++nextFresh_;
      } else {
        // Below capacity with every slot used once: the queue holds at least
        // S / 2 slots.
        index = freeHead_;
        freeHead_ = slotAt(index)->nextFree;
        if (freeHead_ == 0) freeTail_ = 0;
      }
      Slot* slot = slotAt(index);
      generation = generationOf(slot->state.load(std::memory_order_relaxed));
      slot->nextFree = 0;
      slot->engine = engine;
      slot->deleter = deleter;
      slot->state.store(stateOf(generation, family, true), std::memory_order_release);
      ++live_;
    }
  } catch (...) {
    deleter(engine);
    throw;
  }
  if (index == 0) {
    deleter(engine);
    return 0;
  }
  const std::int32_t handle = handleOf((generation << slotBits_) | index);
  traceEngine("Opened", family, handle);
  return handle;
}

HandleTable::Slot* HandleTable::liveSlot(std::int32_t handle, std::uint32_t* state) const {
  const std::uint32_t h = bitsOf(handle);
  const std::uint32_t index = h & (slotCount_ - 1);
  if (index == 0 || h >= handleLimit_) return nullptr;
  Slot* slot = slotAt(index);
  if (slot == nullptr) return nullptr;
  *state = slot->state.load(std::memory_order_acquire);
  if ((*state & kLive) == 0 || generationOf(*state) != (h >> slotBits_)) return nullptr;
  return slot;
}

void* HandleTable::find(std::int32_t handle, EngineFamily family) const {
  std::uint32_t state = 0;
  const Slot* slot = liveSlot(handle, &state);
  if (slot == nullptr || familyOfState(state) != family) return nullptr;
  return slot->engine;
}

std::optional<EngineFamily> HandleTable::familyOf(std::int32_t handle) const {
  std::uint32_t state = 0;
  if (liveSlot(handle, &state) == nullptr) return std::nullopt;
  return familyOfState(state);
}

HandleTable::RemoveResult HandleTable::remove(std::int32_t handle, EngineFamily family) {
  void* engine = nullptr;
  Deleter deleter = nullptr;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    std::uint32_t state = 0;
    Slot* slot = liveSlot(handle, &state);
    if (slot == nullptr) return RemoveResult::kNotLive;
    if (familyOfState(state) != family) return RemoveResult::kOtherFamily;
    const std::uint32_t index = bitsOf(handle) & (slotCount_ - 1);
    engine = slot->engine;
    deleter = slot->deleter;
    slot->engine = nullptr;
    slot->deleter = nullptr;
    const std::uint32_t next = (generationOf(state) + 1) & generationMask_;
    slot->state.store(stateOf(next, EngineFamily{}, false), std::memory_order_release);
    // The newest free slot: taken after every other free one.
    if (freeTail_ == 0) {
      freeHead_ = index;
    } else {
      slotAt(freeTail_)->nextFree = index;
    }
    freeTail_ = index;
    --live_;
  }
  // Destroyed outside the lock: an engine's destructor may take a while
  // (a process manager closing its handles, say).
  deleter(engine);
  traceEngine("Closed", family, handle);
  return RemoveResult::kRemoved;
}

std::size_t HandleTable::liveCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return live_;
}

}  // namespace qel
