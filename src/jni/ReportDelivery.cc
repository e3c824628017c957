#include "jni/ReportDelivery.h"

#include <mutex>
#include <vector>

#include "jni/JniSupport.h"

namespace qel::jni {

namespace {

// Reports made by the receiver's own calls into the library are delivered
// in further rounds, up to this many, then left for the next call.
constexpr int kRounds = 4;

struct Receiver {
  std::mutex mutex;
  jclass cls = nullptr;  // global reference, never released
  jmethodID method = nullptr;
};

Receiver& receiver() {
  static auto* r = new Receiver();
  return *r;
}

}  // namespace

void setReportReceiver(JNIEnv* env, jclass cls) {
  Receiver& r = receiver();
  std::lock_guard<std::mutex> hold(r.mutex);
  if (r.cls != nullptr) return;
  jmethodID method = env->GetStaticMethodID(cls, "deliverReport", "(ILjava/lang/String;)V");
  if (method == nullptr) throw JavaExceptionPending{};
  auto global = static_cast<jclass>(env->NewGlobalRef(cls));
  if (global == nullptr) raise(env, "java/lang/OutOfMemoryError", "no global reference left");
  r.cls = global;
  r.method = method;
}

void deliverReports(JNIEnv* env) noexcept {
  jclass cls;
  jmethodID method;
  {
    Receiver& r = receiver();
    std::lock_guard<std::mutex> hold(r.mutex);
    cls = r.cls;
    method = r.method;
  }
  jthrowable pending = env->ExceptionOccurred();
  if (pending != nullptr) env->ExceptionClear();
  try {
    for (int round = 0; round < kRounds; ++round) {
      const std::vector<Report> reports = takeReports();
      if (reports.empty()) break;
      for (const Report& report : reports) {
        if (cls == nullptr) break;
        jstring text = newString(env, report.text.c_str(), report.text.size());
        env->CallStaticVoidMethod(cls, method, static_cast<jint>(report.kind), text);
        if (env->ExceptionCheck()) env->ExceptionClear();
        env->DeleteLocalRef(text);
      }
    }
  } catch (...) {
    // Out of memory building a text: the rest is lost.
    if (env->ExceptionCheck()) env->ExceptionClear();
  }
  if (pending != nullptr) {
    env->Throw(pending);
    env->DeleteLocalRef(pending);
  }
}

}  // namespace qel::jni
