// WaitForMultipleObjects over the children's process handles and an event
// for wake-ups. One call takes at most 64 handles: with more children the
// first 63 and the event are waited on in short slices and the rest polled
// between them.
#include "platform/ChildWaitSet.h"

#include <windows.h>

#include <vector>

namespace qel::port {

namespace {

HANDLE asHandle(std::intptr_t value) {
  return reinterpret_cast<HANDLE>(value);  // NOLINT(performance-no-int-to-ptr)
}

constexpr DWORD kSliceMs = 20;

}  // namespace

ChildWaitSet::ChildWaitSet() {
  const HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);  // auto-reset
  if (event != nullptr) wake_[0] = reinterpret_cast<std::intptr_t>(event);
}

ChildWaitSet::~ChildWaitSet() {
  if (wake_[0] != -1) CloseHandle(asHandle(wake_[0]));
}

void ChildWaitSet::wake() { SetEvent(asHandle(wake_[0])); }

int ChildWaitSet::wait(const std::intptr_t* handles, std::size_t count, int timeoutMs,
                       unsigned char* ready) {
  const std::size_t first = count < MAXIMUM_WAIT_OBJECTS - 1 ? count : MAXIMUM_WAIT_OBJECTS - 1;
  std::vector<HANDLE> waited;
  waited.reserve(first + 1);
  for (std::size_t i = 0; i < first; ++i) waited.push_back(asHandle(handles[i]));
  waited.push_back(asHandle(wake_[0]));
  const ULONGLONG deadline = timeoutMs < 0 ? 0 : GetTickCount64() + timeoutMs;
  for (;;) {
    int n = 0;
    for (std::size_t i = 0; i < count; ++i) {
      ready[i] = WaitForSingleObject(asHandle(handles[i]), 0) == WAIT_OBJECT_0 ? 1 : 0;
      n += ready[i];
    }
    if (n > 0) return n;
    DWORD slice = INFINITE;
    if (timeoutMs >= 0) {
      const ULONGLONG now = GetTickCount64();
      if (now >= deadline) return 0;
      slice = static_cast<DWORD>(deadline - now);
    }
    if (count > first && slice > kSliceMs) slice = kSliceMs;
    const DWORD rc =
        WaitForMultipleObjects(static_cast<DWORD>(waited.size()), waited.data(), FALSE, slice);
    if (rc == WAIT_FAILED) return -1;
    if (rc == WAIT_OBJECT_0 + first) return 0;  // woken
  }
}

}  // namespace qel::port
