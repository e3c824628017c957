// File-system queries.
#ifndef QEL_PLATFORM_FILES_H_
#define QEL_PLATFORM_FILES_H_

namespace qel::port {

// The mode word (type and permission bits, as an unsigned 16-bit value) of
// the file or directory at `path`, following symbolic links; -1 when nothing
// exists there, it cannot be examined, or path is null or empty.
int fileStatMode(const char* path);

// The mode bit that marks a directory in fileStatMode()'s result.
int directoryModeBit();

}  // namespace qel::port

#endif  // QEL_PLATFORM_FILES_H_
