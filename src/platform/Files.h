// File-system queries.
#ifndef QEL_PLATFORM_FILES_H_
#define QEL_PLATFORM_FILES_H_

#include <cstdint>

namespace qel::port {

// What tells one version of a file from the next: its size and its time of
// last modification (to the nanosecond where the system keeps it).
struct FileSignature {
  bool exists = false;
  std::int64_t size = 0;
  std::int64_t modified = 0;

  bool operator==(const FileSignature& o) const {
    return exists == o.exists && size == o.size && modified == o.modified;
  }
  bool operator!=(const FileSignature& o) const { return !(*this == o); }
};

// The signature of the file at path, following symbolic links; exists is
// false when nothing can be examined there.
FileSignature fileSignature(const char* path);

// The mode word (type and permission bits, as an unsigned 16-bit value) of
// the file or directory at `path`, following symbolic links; -1 when nothing
// exists there, it cannot be examined, or path is null or empty.
int fileStatMode(const char* path);

// The mode bit that marks a directory in fileStatMode()'s result.
int directoryModeBit();

}  // namespace qel::port

#endif  // QEL_PLATFORM_FILES_H_
