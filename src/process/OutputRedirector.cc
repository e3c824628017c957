/*
 * Keeps, beside SavedStdStreams, whether output currently goes to filePath_; active_ is set only
 * once redirectTo succeeds.
 */
#include "process/OutputRedirector.h"

OutputRedirector::~OutputRedirector() { restore(); }

int OutputRedirector::redirect() {
  if (filePath_.isEmpty() != 0 || !saved_.redirectTo(filePath_.cStr())) {
    status_ = -1;
    restore();
    return status_;
  }
  status_ = 0;
  active_ = 1;
  return status_;
}

void OutputRedirector::restore() {
  if (active_ == 0) return;
  saved_.restore();
  active_ = 0;
  status_ = 0;
}
