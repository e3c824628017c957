// Hands the reports the library queued during a call from Java (see
// foundation/ReportRoute.h) to Java's logging, on the calling thread, as the
// call returns.
//
// The receiver is a static method deliverReport(int kind, String text) of a
// Java class, registered once per library copy (NativeLibrary, when the
// logger route is first switched on) and kept by a global reference for the
// library's lifetime. Without a receiver, reports are dropped.
#ifndef QEL_JNI_REPORTDELIVERY_H_
#define QEL_JNI_REPORTDELIVERY_H_

#include <jni.h>

#include "foundation/ReportRoute.h"

namespace qel::jni {

// Registers cls's deliverReport as the receiver unless one is registered.
// Throws JavaExceptionPending when cls has no such method or the reference
// cannot be made.
void setReportReceiver(JNIEnv* env, jclass cls);

// Calls the receiver for every waiting report. A Java exception pending on
// entry is kept and raised again afterwards; one thrown by the receiver is
// cleared (a failing log handler never changes the call's outcome).
void deliverReports(JNIEnv* env) noexcept;

// Wraps one call from Java: reports made during it are delivered when the
// outermost scope of the thread ends.
class CallScope {
 public:
  explicit CallScope(JNIEnv* env) noexcept : env_(env) {}
  ~CallScope() {
    if (call_.outermostWithReports()) deliverReports(env_);
  }
  CallScope(const CallScope&) = delete;
  CallScope& operator=(const CallScope&) = delete;

 private:
  JNIEnv* env_;
  HostCall call_;
};

}  // namespace qel::jni

#endif  // QEL_JNI_REPORTDELIVERY_H_
