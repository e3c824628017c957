// OutputRedirector: sends this process's standard output and standard error
// into a file for a while, and back.
//
// redirect() with no file fails (status -1) and changes nothing. Otherwise
// both streams are flushed and their descriptors pointed at the file
// (appended, created private to its owner); restore() points them back at
// what they were before. While active the redirection holds for the whole
// process, the JVM's own output included.
#ifndef QEL_PROCESS_OUTPUTREDIRECTOR_H_
#define QEL_PROCESS_OUTPUTREDIRECTOR_H_

#include "platform/StdStreams.h"
#include "qelLib/MString.h"

class OutputRedirector {
 public:
  OutputRedirector() = default;
  virtual ~OutputRedirector();
  OutputRedirector(const OutputRedirector&) = delete;
  OutputRedirector& operator=(const OutputRedirector&) = delete;

  // 0 when the streams now go to the file, else -1.
  int redirect();
  // Puts the streams back when active; status 0 afterwards.
  void restore();
  int isActive() const { return active_; }
  int status() const { return status_; }

  void setFilePath(const char* path) { filePath_ = MString(path != nullptr ? path : ""); }
  const MString& filePath() const { return filePath_; }

 private:
  int status_ = 0;
  qel::port::SavedStdStreams saved_;
  MString filePath_;
  int active_ = 0;
};

#endif  // QEL_PROCESS_OUTPUTREDIRECTOR_H_
