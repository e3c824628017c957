// HandleTable: the process-wide map from Java int handles to native engines.
//
// A 64-bit JVM cannot keep an address in a Java int, so every engine opened
// from Java is registered here and Java holds its handle instead.
//
// Handle layout (always a positive int; 0 means "no engine"):
//   bits  0-19  slot index, 1 .. kMaxSlots - 1 (slot 0 is never used)
//   bits 20-30  generation of the slot, bumped each time the slot is freed
// A closed handle therefore names a dead generation and is never mistaken
// for a later engine in the same slot until the slot has been reused 2048
// times; freed slots are reused oldest first to make that as late as possible.
//
// Ownership: add() adopts the engine; remove() destroys it through the
// deleter given to add(). Engines still registered at process exit are not
// reclaimed (the JVM may unload us at any time after its last call).
//
// Thread safety: add() and remove() serialise on a mutex; find() takes no
// lock. find() racing with remove() of the *same* handle is the caller's
// misuse (the Java classes serialise calls on one object); find() racing with
// operations on other handles is safe.
#ifndef QEL_BINDING_HANDLETABLE_H_
#define QEL_BINDING_HANDLETABLE_H_

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>

namespace qel {

// The four kinds of engine a Java object can own.
enum class EngineFamily : std::uint8_t {
  kChecksum = 1,
  kCypher = 2,
  kRandNum = 3,
  kProcessMgt = 4,
};

// Display name of a family's Java class, for messages.
const char* familyClassName(EngineFamily family);

class HandleTable {
 public:
  static constexpr std::uint32_t kSlotBits = 20;
  static constexpr std::uint32_t kMaxSlots = 1u << kSlotBits;
  static constexpr std::uint32_t kGenerationMask = 0x7FF;  // 11 bits

  using Deleter = void (*)(void*);

  HandleTable();
  ~HandleTable();
  HandleTable(const HandleTable&) = delete;
  HandleTable& operator=(const HandleTable&) = delete;

  // The table used by the JNI layer.
  static HandleTable& global();

  // Registers an engine and returns its handle, or 0 when every slot is in
  // use (the engine is then destroyed). Throws std::bad_alloc when the table
  // itself cannot grow (the engine is destroyed first).
  std::int32_t add(EngineFamily family, void* engine, Deleter deleter);

  template <class T>
  std::int32_t add(EngineFamily family, std::unique_ptr<T> engine) {
    return add(family, engine.release(), [](void* p) { delete static_cast<T*>(p); });
  }

  // The live engine of that family named by handle, or nullptr when the
  // handle is 0, closed, unknown or of another family.
  void* find(std::int32_t handle, EngineFamily family) const;

  template <class T>
  T* find(std::int32_t handle, EngineFamily family) const {
    return static_cast<T*>(find(handle, family));
  }

  // The family of the live engine named by handle, if any (for messages).
  std::optional<EngineFamily> familyOf(std::int32_t handle) const;

  enum class RemoveResult {
    kRemoved,      // the engine was destroyed
    kNotLive,      // 0, closed or never issued: nothing to do
    kOtherFamily,  // a live engine of another family: left alone
  };

  // Unregisters and destroys the engine of that family named by handle.
  RemoveResult remove(std::int32_t handle, EngineFamily family);

  // Engines currently registered (for tests and diagnostics).
  std::size_t liveCount() const;

 private:
  struct Slot {
    // generation << 8 | family << 1 | live
    std::atomic<std::uint32_t> state{0};
    void* engine = nullptr;
    Deleter deleter = nullptr;
  };
  static constexpr std::uint32_t kChunkBits = 10;
  static constexpr std::uint32_t kChunkSize = 1u << kChunkBits;
  static constexpr std::uint32_t kChunkCount = kMaxSlots / kChunkSize;

  Slot* slotAt(std::uint32_t index) const;

  // Chunks are allocated on demand and never move or shrink, so find() can
  // read them without a lock.
  std::unique_ptr<std::atomic<Slot*>[]> chunks_;
  mutable std::mutex mutex_;
  std::deque<std::uint32_t> freeSlots_;  // oldest freed first
  std::uint32_t nextFresh_ = 1;          // slots never used yet start here
  std::size_t live_ = 0;
};

}  // namespace qel

#endif  // QEL_BINDING_HANDLETABLE_H_
