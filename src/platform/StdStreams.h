// SavedStdStreams: points this process's standard output and error at a
// file and back again.
#ifndef QEL_PLATFORM_STDSTREAMS_H_
#define QEL_PLATFORM_STDSTREAMS_H_

namespace qel::port {

class SavedStdStreams {
 public:
  SavedStdStreams() = default;
  ~SavedStdStreams() { restore(); }
  SavedStdStreams(const SavedStdStreams&) = delete;
  SavedStdStreams& operator=(const SavedStdStreams&) = delete;

  // Flushes both streams, keeps what they were and sends both into path
  // (appended; a new file is private to its owner). False (nothing changed,
  // last system error set) when the file cannot be opened.
  bool redirectTo(const char* path);
  // Flushes both streams and gives them back what they were; nothing when
  // not redirected.
  void restore();
  bool isRedirected() const { return savedOut_ >= 0; }

 private:
  int savedOut_ = -1;
  int savedErr_ = -1;
};

}  // namespace qel::port

#endif  // QEL_PLATFORM_STDSTREAMS_H_
