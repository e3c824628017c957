// ChildWaitSet: one thread waiting for any of many started children at once
// (their ChildProcess::waitHandle()s), and for a wake-up from other threads.
//
// The waiting thread owns the set; wake() may be called from any thread.
// Nothing here reaps a child: ready only means its handle says it ended.
#ifndef QEL_PLATFORM_CHILDWAITSET_H_
#define QEL_PLATFORM_CHILDWAITSET_H_

#include <cstddef>
#include <cstdint>

namespace qel::port {

class ChildWaitSet {
 public:
  ChildWaitSet();
  ~ChildWaitSet();
  ChildWaitSet(const ChildWaitSet&) = delete;
  ChildWaitSet& operator=(const ChildWaitSet&) = delete;

  // False when the wake-up channel could not be made (last system error).
  bool ok() const { return wake_[0] != -1; }

  // Ends a wait() in progress (or the next one) early.
  void wake();

  // Waits until one of the count handles is ready, wake() was called or
  // timeoutMs passes (negative: no limit). ready[i] becomes 1 for each
  // ready handle, else 0. The number of ready handles, or -1 on an error.
  int wait(const std::intptr_t* handles, std::size_t count, int timeoutMs, unsigned char* ready);

 private:
  std::intptr_t wake_[2] = {-1, -1};  // POSIX: a pipe; Windows: an event in [0]
};

}  // namespace qel::port

#endif  // QEL_PLATFORM_CHILDWAITSET_H_
