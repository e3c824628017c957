#include "binding/HandleTable.h"

#include <cstdio>
#include <new>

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

std::uint32_t stateOf(std::uint32_t generation, EngineFamily family, bool live) {
  return (generation << 8) | (static_cast<std::uint32_t>(family) << 1) | (live ? kLive : 0);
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

HandleTable::HandleTable() : chunks_(new std::atomic<Slot*>[kChunkCount]) {
  for (std::uint32_t i = 0; i < kChunkCount; ++i) chunks_[i].store(nullptr);
}

HandleTable::~HandleTable() {
  // Only tests destroy tables; the global one lives until exit and leaves its
  // engines alone. Here every remaining engine is destroyed with its chunk.
  for (std::uint32_t c = 0; c < kChunkCount; ++c) {
    Slot* chunk = chunks_[c].load();
    if (chunk == nullptr) continue;
    for (std::uint32_t i = 0; i < kChunkSize; ++i) {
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
  Slot* chunk = chunks_[index >> kChunkBits].load(std::memory_order_acquire);
  return chunk == nullptr ? nullptr : &chunk[index & (kChunkSize - 1)];
}

std::int32_t HandleTable::add(EngineFamily family, void* engine, Deleter deleter) {
  if (engine == nullptr) return 0;
  std::uint32_t index = 0;
  Slot* slot = nullptr;
  std::int32_t handle = 0;
  try {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!freeSlots_.empty()) {
      index = freeSlots_.front();
      freeSlots_.pop_front();
    } else if (nextFresh_ < kMaxSlots) {
      index = nextFresh_;
      std::atomic<Slot*>& chunk = chunks_[index >> kChunkBits];
      if (chunk.load(std::memory_order_relaxed) == nullptr) {
        chunk.store(new Slot[kChunkSize], std::memory_order_release);
      }
      ++nextFresh_;
    } else {
      deleter(engine);
      return 0;
    }
    slot = slotAt(index);
    std::uint32_t generation = slot->state.load(std::memory_order_relaxed) >> 8;
    slot->engine = engine;
    slot->deleter = deleter;
    slot->state.store(stateOf(generation, family, true), std::memory_order_release);
    ++live_;
    handle = static_cast<std::int32_t>((generation << kSlotBits) | index);
  } catch (...) {
    deleter(engine);
    throw;
  }
  traceEngine("Opened", family, handle);
  return handle;
}

void* HandleTable::find(std::int32_t handle, EngineFamily family) const {
  if (handle <= 0) return nullptr;
  const auto h = static_cast<std::uint32_t>(handle);
  const std::uint32_t index = h & (kMaxSlots - 1);
  const std::uint32_t generation = h >> kSlotBits;
  if (index == 0) return nullptr;
  const Slot* slot = slotAt(index);
  if (slot == nullptr) return nullptr;
  if (slot->state.load(std::memory_order_acquire) != stateOf(generation, family, true)) {
    return nullptr;
  }
  return slot->engine;
}

std::optional<EngineFamily> HandleTable::familyOf(std::int32_t handle) const {
  if (handle <= 0) return std::nullopt;
  const auto h = static_cast<std::uint32_t>(handle);
  const Slot* slot = (h & (kMaxSlots - 1)) == 0 ? nullptr : slotAt(h & (kMaxSlots - 1));
  if (slot == nullptr) return std::nullopt;
  const std::uint32_t state = slot->state.load(std::memory_order_acquire);
  if ((state & kLive) == 0 || (state >> 8) != (h >> kSlotBits)) return std::nullopt;
  return static_cast<EngineFamily>((state >> 1) & 0x7F);
}

HandleTable::RemoveResult HandleTable::remove(std::int32_t handle, EngineFamily family) {
  if (handle <= 0) return RemoveResult::kNotLive;
  const auto h = static_cast<std::uint32_t>(handle);
  const std::uint32_t index = h & (kMaxSlots - 1);
  const std::uint32_t generation = h >> kSlotBits;
  void* engine = nullptr;
  Deleter deleter = nullptr;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    Slot* slot = index == 0 ? nullptr : slotAt(index);
    if (slot == nullptr) return RemoveResult::kNotLive;
    const std::uint32_t state = slot->state.load(std::memory_order_relaxed);
    if ((state & kLive) == 0 || (state >> 8) != generation) return RemoveResult::kNotLive;
    if (state != stateOf(generation, family, true)) return RemoveResult::kOtherFamily;
    freeSlots_.push_back(index);  // may throw; nothing is changed yet
    engine = slot->engine;
    deleter = slot->deleter;
    slot->engine = nullptr;
    slot->deleter = nullptr;
    const std::uint32_t next = (generation + 1) & kGenerationMask;
    slot->state.store(next << 8, std::memory_order_release);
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
