// HandleTable: the process-wide map from Java int handles to native engines.
//
// A 64-bit JVM cannot keep an address in a Java int, so every engine opened
// from Java is registered here and Java holds its handle instead.
//
// Geometry: S = 2^slotBits slots, handles of handleBits bits (the table the
// JNI layer uses: S = 2^20 and all 32 bits of the int, so a handle may be
// negative; only 0 means "no engine"). A handle reads
//   low slotBits bits    slot index, 1 .. S - 1 (slot 0 is never used)
//   high bits            generation of the slot, G = 2^(handleBits - slotBits)
//                        values, advanced each time the slot is freed
// At most S / 2 engines are registered at once (capacity()).
//
// A handle value is issued again only after at least G * S / 2 =
// 2^(handleBits - 1) opens (2^31 for the JNI table), whatever the callers do:
// - Free slots are taken oldest first: slots never used yet, in index order,
//   then freed slots in the order they were freed.
// - When slot s is freed, at most S / 2 - 1 engines remain, so at least
//   (S - 1) - (S / 2 - 1) = S / 2 slots are free, s the newest of them. The
//   S / 2 - 1 older ones are all taken, one per open, before s is: s is issued
//   again no sooner than the (S / 2)-th open after it was freed.
// - The value (s, g) comes back only when s's generation has gone round,
//   after G further issues of s, each at least S / 2 opens after the last.
// A live value is never issued (a live slot is not free), and a closed handle
// is therefore refused until 2^(handleBits - 1) engines have been opened
// since. The price is that every slot circulates: the table's memory grows to
// S slots (24 bytes each, 24 MiB for the JNI table) once S engines have been
// opened, however few are open at a time.
//
// Ownership: add() adopts the engine; remove() destroys it through the
// deleter given to add(). Engines still registered at process exit are not
// reclaimed (the JVM may unload us at any time after its last call).
//
// Thread safety: add() and remove() serialise on a mutex and are O(1) (the
// free slots form an intrusive queue); find() takes no lock and is O(1).
// find() racing with remove() of the *same* handle is the caller's misuse (the
// Java classes serialise calls on one object); find() racing with operations
// on other handles is safe.
#ifndef QEL_BINDING_HANDLETABLE_H_
#define QEL_BINDING_HANDLETABLE_H_

#include <atomic>
#include <cstddef>
#include <cstdint>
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
  // The JNI table's geometry.
  static constexpr unsigned kSlotBits = 20;
  static constexpr unsigned kHandleBits = 32;

  using Deleter = void (*)(void*);

  // The JNI table's geometry.
  HandleTable();
  // A table of 2^slotBits slots issuing handles of handleBits bits; small
  // ones let tests go through a whole reuse cycle. Needs
  // 2 <= slotBits < handleBits <= 32 and handleBits - slotBits <= 28.
  HandleTable(unsigned slotBits, unsigned handleBits);
  ~HandleTable();
  HandleTable(const HandleTable&) = delete;
  HandleTable& operator=(const HandleTable&) = delete;

  // The table used by the JNI layer.
  static HandleTable& global();

  // Registers an engine and returns its handle, or 0 when capacity() engines
  // are registered already (the engine is then destroyed). Throws
  // std::bad_alloc when the table itself cannot grow (the engine is destroyed
  // first).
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

  // The most engines registered at once: half the slots.
  std::size_t capacity() const { return slotCount_ / 2; }

 private:
  struct Slot {
    // generation << 4 | family << 1 | live; the only field find() reads
    // before it knows the slot is live.
    std::atomic<std::uint32_t> state{0};
    std::uint32_t nextFree = 0;  // the free queue's link; guarded by mutex_
    void* engine = nullptr;
    Deleter deleter = nullptr;
  };

  Slot* slotAt(std::uint32_t index) const;
  // The live slot named by handle and its state, or nullptr.
  Slot* liveSlot(std::int32_t handle, std::uint32_t* state) const;

  const unsigned slotBits_;
  const std::uint32_t slotCount_;
  const std::uint32_t generationMask_;
  const std::uint64_t handleLimit_;  // handles are below this
  const unsigned chunkBits_;
  // Chunks are allocated on demand and never move or shrink, so find() can
  // read them without a lock.
  std::unique_ptr<std::atomic<Slot*>[]> chunks_;
  mutable std::mutex mutex_;
  // Freed slots, oldest first (0: none); slots never used start at nextFresh_.
  std::uint32_t freeHead_ = 0;
  std::uint32_t freeTail_ = 0;
  std::uint32_t nextFresh_ = 1;
  std::size_t live_ = 0;
};

}  // namespace qel

#endif  // QEL_BINDING_HANDLETABLE_H_
