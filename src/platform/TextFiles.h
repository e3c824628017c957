// Plain files for the library's own texts: message files read in, logs and
// traces written out.
#ifndef QEL_PLATFORM_TEXTFILES_H_
#define QEL_PLATFORM_TEXTFILES_H_

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace qel::port {

// The end of a line in the platform's text files ("\n" on POSIX, "\r\n" on
// Windows).
const char* textLineEnd();

// A regular file opened for reading. Anything else (a directory, a device, a
// missing file) does not open. Closed by the destructor.
class InputFile {
 public:
  InputFile() = default;
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  bool open(const char* path);
  bool isOpen() const { return fd_ >= 0; }
  // Bytes read into buf (at most n); 0 at the end of the file; -1 on a read
  // error.
  long read(char* buf, std::size_t n);

 private:
  int fd_ = -1;
};

// A diagnostics file (log, trace) created new, in a directory other accounts
// may share: created exclusively with access for its owner only, never
// through a symbolic link, never inherited by child processes. An existing
// name, whatever sits there (a file, a FIFO, a link), is never opened, so
// nothing is truncated, followed or waited for. Closed (and flushed) by the
// destructor.
class OutputFile {
 public:
  enum class Created {
    kYes,
    kNameTaken,  // something already has the name
    kFailed      // createError() tells why
  };

  OutputFile() = default;
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  Created create(const char* path);
  // The system error of the last create() that failed.
  std::uint32_t createError() const { return createError_; }
  bool isOpen() const { return stream_ != nullptr; }
  void close();
  // False once any write, seek or flush has failed since open().
  bool good() const { return stream_ != nullptr && good_; }
  void write(const char* data, std::size_t n);
  void write(const char* text);
  // The current write position; -1 on failure.
  std::int64_t position();
  void seek(std::int64_t pos);
  void flush();

 private:
  void* stream_ = nullptr;  // the runtime's FILE
  bool good_ = false;
  std::uint32_t createError_ = 0;
};

// What each platform provides; the classes above are built on these
// (TextFiles.cc) and share everything done through the runtime's FILE.

// A descriptor for reading the regular file at `path` (not null, not empty);
// -1 when it does not open or is not a regular file.
int openRegularFile(const char* path);
void closeDescriptor(int fd);

// What readDescriptor() returns when a signal interrupted the read before any
// byte arrived; the caller simply reads again.
constexpr long kReadInterrupted = -2;

// One read of at most n bytes: the count, 0 at the end, -1 on an error or
// kReadInterrupted.
long readDescriptor(int fd, char* buf, std::size_t n);

// Creates `path` as OutputFile::create() describes and returns it as a
// runtime FILE opened for binary writing (in `stream`); on failure `error`
// holds the system error.
OutputFile::Created createPrivateStream(const char* path, std::FILE*& stream, std::uint32_t& error);

// 64-bit position and absolute seek of a runtime FILE; -1 and false on
// failure.
std::int64_t tellStream(std::FILE* stream);
bool seekStream(std::FILE* stream, std::int64_t pos);

}  // namespace qel::port

#endif  // QEL_PLATFORM_TEXTFILES_H_
