// JNI entry points of NativeProcessMgt's started programs that need no
// engine: the pipes to and from them, and the one wait set on which a
// single daemon thread waits for all of them.
//
// A stream value is a descriptor (a handle on Windows) handed out by
// NativeProcessMgt.start; the Java stream that owns it closes it exactly
// once and never uses it after.
#include <memory>
#include <string>
#include <vector>

#include "com_corvane_core_util_jni_NativeProcessMgt.h"
#include "jni/JniSupport.h"
#include "platform/ChildStreams.h"
#include "platform/ChildWaitSet.h"
#include "platform/SystemError.h"

using namespace qel::jni;

namespace {

constexpr std::size_t kChunk = std::size_t{16} * 1024;

// The process-wide wait set; made at first use, never freed (its thread
// lives as long as the JVM).
qel::port::ChildWaitSet& waitSet() {
  static auto* set = new qel::port::ChildWaitSet();
  return *set;
}

void checkRange(JNIEnv* env, jbyteArray bytes, jint off, jint len, const char* where) {
  if (bytes == nullptr) raiseNull(env, where, "b");
  const jsize n = env->GetArrayLength(bytes);
  if (off < 0 || len < 0 || len > n - off) {
    raise(env, "java/lang/IndexOutOfBoundsException", std::string(where) + ": range outside array");
  }
}

[[noreturn]] void raiseIo(JNIEnv* env, const char* what) {
  const std::string reason = qel::port::systemErrorText(qel::port::lastSystemError());
  // Through a Java string: the system's text is in the locale's code set.
  jstring message = newSystemString(env, (std::string(what) + ": " + reason).c_str(),
                                    std::string(what).size() + 2 + reason.size());
  jclass cls = env->FindClass("java/io/IOException");
  if (cls != nullptr) {
    jmethodID init = env->GetMethodID(cls, "<init>", "(Ljava/lang/String;)V");
    if (init != nullptr) {
      auto* error = static_cast<jthrowable>(env->NewObject(cls, init, message));
      if (error != nullptr) env->Throw(error);
    }
  }
  throw JavaExceptionPending{};
}

}  // namespace

extern "C" {

JNIEXPORT jint JNICALL Java_com_corvane_core_util_jni_NativeProcessMgt_streamRead(
    JNIEnv* env, jclass, jlong stream, jbyteArray b, jint off, jint len) {
  static constexpr const char* kWhere = "NativeProcessMgt.streamRead";
  return guarded(env, kWhere, jint{-1}, [&]() -> jint {
    checkRange(env, b, off, len, kWhere);
    if (len == 0) return 0;
    char buffer[kChunk];
    const std::size_t want = static_cast<std::size_t>(len) < kChunk ? len : kChunk;
    const long long got = qel::port::readStream(static_cast<std::intptr_t>(stream), buffer, want);
    if (got < 0) raiseIo(env, "read failed");
    if (got == 0) return -1;
    env->SetByteArrayRegion(b, off, static_cast<jsize>(got), reinterpret_cast<jbyte*>(buffer));
    return static_cast<jint>(got);
  });
}

JNIEXPORT void JNICALL Java_com_corvane_core_util_jni_NativeProcessMgt_streamWrite(
    JNIEnv* env, jclass, jlong stream, jbyteArray b, jint off, jint len) {
  static constexpr const char* kWhere = "NativeProcessMgt.streamWrite";
  guardedVoid(env, kWhere, [&] {
    checkRange(env, b, off, len, kWhere);
    char buffer[kChunk];
    while (len > 0) {
      const jint n = static_cast<std::size_t>(len) < kChunk ? len : static_cast<jint>(kChunk);
      env->GetByteArrayRegion(b, off, n, reinterpret_cast<jbyte*>(buffer));
      if (!qel::port::writeStream(static_cast<std::intptr_t>(stream), buffer,
                                  static_cast<std::size_t>(n))) {
        raiseIo(env, "write failed");
      }
      off += n;
      len -= n;
    }
  });
}

JNIEXPORT jint JNICALL
Java_com_corvane_core_util_jni_NativeProcessMgt_streamAvailable(JNIEnv*, jclass, jlong stream) {
  const long long n = qel::port::availableInStream(static_cast<std::intptr_t>(stream));
  return n > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<jint>(n);
}

JNIEXPORT void JNICALL Java_com_corvane_core_util_jni_NativeProcessMgt_streamClose(JNIEnv*, jclass,
                                                                                   jlong stream) {
  qel::port::closeStream(static_cast<std::intptr_t>(stream));
}

JNIEXPORT void JNICALL Java_com_corvane_core_util_jni_NativeProcessMgt_waitSetWake(JNIEnv* env,
                                                                                   jclass) {
  guardedVoid(env, "NativeProcessMgt.waitSetWake", [&] { waitSet().wake(); });
}

// ready[i] = 1 for each handle whose program has ended; the count, or -1
// when the wait set cannot be had.
JNIEXPORT jint JNICALL Java_com_corvane_core_util_jni_NativeProcessMgt_waitSetWait(
    JNIEnv* env, jclass, jlongArray handles, jint count, jint timeoutMs, jbyteArray ready) {
  static constexpr const char* kWhere = "NativeProcessMgt.waitSetWait";
  return guarded(env, kWhere, jint{-1}, [&]() -> jint {
    if (handles == nullptr) raiseNull(env, kWhere, "handles");
    if (ready == nullptr) raiseNull(env, kWhere, "ready");
    if (count < 0 || count > env->GetArrayLength(handles) || count > env->GetArrayLength(ready)) {
      raise(env, "java/lang/IndexOutOfBoundsException", std::string(kWhere) + ": bad count");
    }
    qel::port::ChildWaitSet& set = waitSet();
    if (!set.ok()) return -1;
    const auto n = static_cast<std::size_t>(count);
    std::vector<jlong> values(n);
    env->GetLongArrayRegion(handles, 0, count, values.data());
    std::vector<std::intptr_t> native(values.begin(), values.end());
    std::vector<unsigned char> flags(n);
    const int got = set.wait(native.data(), n, timeoutMs, flags.data());
    if (got < 0) return -1;
    env->SetByteArrayRegion(ready, 0, count, reinterpret_cast<const jbyte*>(flags.data()));
    return got;
  });
}

}  // extern "C"
