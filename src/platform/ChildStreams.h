// ChildStreams: the descriptors (handles on Windows) that become a child's
// standard input, output and error, and the parent's ends of its pipes.
//
// Everything opened here is private to this process: never inherited by a
// child except as one of the three standard streams a start hands over.
// Handles are integers (a descriptor, or a HANDLE's value); kNoStream means
// none. Failures set the calling thread's last system error and return
// kNoStream, false or -1.
#ifndef QEL_PLATFORM_CHILDSTREAMS_H_
#define QEL_PLATFORM_CHILDSTREAMS_H_

#include <cstddef>
#include <cstdint>

namespace qel::port {

constexpr std::intptr_t kNoStream = -1;

enum class StreamFileMode { kRead, kWrite, kAppend };

// A file for a child's standard stream: read, written from its start
// (created or truncated) or appended to. The name is the caller's own
// choice, opened as given, as a shell redirection would.
std::intptr_t openStreamFile(const char* path, StreamFileMode mode);

// A pipe: what is written to writeEnd is read from readEnd.
bool openStreamPipe(std::intptr_t* readEnd, std::intptr_t* writeEnd);

void closeStream(std::intptr_t stream);

// Up to n bytes into buffer, blocking until some arrive: the count, 0 at
// the end of the stream, -1 on an error.
long long readStream(std::intptr_t stream, void* buffer, std::size_t n);

// All n bytes, blocking as needed; false on an error (a pipe whose reader
// has gone is EPIPE, never a signal to this process).
bool writeStream(std::intptr_t stream, const void* buffer, std::size_t n);

// Bytes that can be read without blocking; 0 when unknown.
long long availableInStream(std::intptr_t stream);

}  // namespace qel::port

#endif  // QEL_PLATFORM_CHILDSTREAMS_H_
