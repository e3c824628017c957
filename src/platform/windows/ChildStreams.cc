// Handles opened here are not inheritable: a start hands one over only as
// an inheritable duplicate in the child's handle list.
#include "platform/ChildStreams.h"

#include <windows.h>

namespace qel::port {

namespace {

HANDLE asHandle(std::intptr_t value) {
  return reinterpret_cast<HANDLE>(value);  // NOLINT(performance-no-int-to-ptr)
}
std::intptr_t asValue(HANDLE handle) { return reinterpret_cast<std::intptr_t>(handle); }

}  // namespace

// kWrite creates or truncates, kAppend creates if missing and sends every write to the end, and
// any other mode opens an existing file for reading. A failure returns kNoStream with the system's
// last error set.
std::intptr_t openStreamFile(const char* path, StreamFileMode mode) {
  if (path == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return kNoStream;
  }
  DWORD access = GENERIC_READ;
  DWORD disposition = OPEN_EXISTING;
  if (mode == StreamFileMode::kWrite) {
    access = GENERIC_WRITE;
    disposition = CREATE_ALWAYS;
  } else if (mode == StreamFileMode::kAppend) {
    access = FILE_APPEND_DATA;
    disposition = OPEN_ALWAYS;
  }
  const HANDLE h = CreateFileA(path, access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  return h == INVALID_HANDLE_VALUE ? kNoStream : asValue(h);
}

bool openStreamPipe(std::intptr_t* readEnd, std::intptr_t* writeEnd) {
  HANDLE r = nullptr;
  HANDLE w = nullptr;
  // A zero size asks for the system's default pipe buffer; on failure readEnd and writeEnd are
  // left untouched.
  if (CreatePipe(&r, &w, nullptr, 0) == FALSE) return false;
  *readEnd = asValue(r);
  *writeEnd = asValue(w);
  return true;
}

void closeStream(std::intptr_t stream) {
  // kNoStream is skipped, so a failed open can be closed without a check.
  if (stream != kNoStream) CloseHandle(asHandle(stream));
}

long long readStream(std::intptr_t stream, void* buffer, std::size_t n) {
  DWORD got = 0;
  // ReadFile counts in a DWORD, so a larger request reads at most 0x7FFFFFFF bytes and the caller
  // sees a short read.
  const DWORD want = n > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<DWORD>(n);
  if (ReadFile(asHandle(stream), buffer, want, &got, nullptr) == FALSE) {
    // The writer closed its end: the end of the stream.
    return GetLastError() == ERROR_BROKEN_PIPE ? 0 : -1;
  }
  return got;
}

bool writeStream(std::intptr_t stream, const void* buffer, std::size_t n) {
  const auto* bytes = static_cast<const char*>(buffer);
  // WriteFile may take fewer bytes than asked, so the loop goes on from where it stopped; 3 GiB
  // goes as 0x7FFFFFFF bytes, then the rest.
  while (n > 0) {
    DWORD put = 0;
    const DWORD want = n > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<DWORD>(n);
    if (WriteFile(asHandle(stream), bytes, want, &put, nullptr) == FALSE) return false;
    bytes += put;
    n -= put;
  }
  return true;
}

long long availableInStream(std::intptr_t stream) {
  DWORD available = 0;
  // A failure, as on a closed pipe or a handle that is not a pipe, reports 0, the same as an empty
  // pipe.
  if (PeekNamedPipe(asHandle(stream), nullptr, 0, nullptr, &available, nullptr) == FALSE) return 0;
  return available;
}

}  // namespace qel::port
