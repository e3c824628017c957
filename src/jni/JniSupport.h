// Marshalling and error handling shared by every JNI entry point.
//
// Entry points follow one shape:
//
//   return guarded(env, "NativeCypher.encrypt", nullptr, [&] {
//     auto* cypher = engineOf<Cypher>(env, h, EngineFamily::kCypher, where);
//     Utf8Arg text(env, jtext, where, "text");
//     return newTextBytes(env, cypher->encrypt(...));
//   });
//
// A helper that meets bad input raises the Java exception and throws
// JavaExceptionPending; guarded() turns that, std::bad_alloc and anything else
// into a pending Java exception and the entry point's fallback result, so no
// C++ exception ever unwinds into the JVM.
#ifndef QEL_JNI_JNISUPPORT_H_
#define QEL_JNI_JNISUPPORT_H_

#include <jni.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>

#include "binding/HandleTable.h"
#include "binding/ModifiedUtf8.h"
#include "qelLib/MString.h"

namespace qel::jni {

// Thrown after a Java exception has been raised (or was already pending).
struct JavaExceptionPending {};

// Raises a Java exception of class cls ("java/lang/IllegalStateException").
void throwJava(JNIEnv* env, const char* cls, const std::string& message);
[[noreturn]] void raise(JNIEnv* env, const char* cls, const std::string& message);

// NullPointerException "<where>: <argName> is null".
[[noreturn]] void raiseNull(JNIEnv* env, const char* where, const char* argName);

// Raises the right Java exception for what escaped an entry point.
void reportEscaped(JNIEnv* env, const char* where);

template <class R, class Body>
R guarded(JNIEnv* env, const char* where, R fallback, Body&& body) noexcept {
  try {
    return body();
  } catch (const JavaExceptionPending&) {
  } catch (...) {
    reportEscaped(env, where);
  }
  return fallback;
}

template <class Body>
void guardedVoid(JNIEnv* env, const char* where, Body&& body) noexcept {
  try {
    body();
  } catch (const JavaExceptionPending&) {
  } catch (...) {
    reportEscaped(env, where);
  }
}

// The live engine named by handle, or IllegalStateException naming where.
void* findEngine(JNIEnv* env, jint handle, EngineFamily family, const char* where);

template <class T>
T* engineOf(JNIEnv* env, jint handle, EngineFamily family, const char* where) {
  return static_cast<T*>(findEngine(env, handle, family, where));
}

// open: a default-constructed engine registered under family; 0 when it
// cannot be allocated or the handle table is at capacity (the Java side then
// reclaims engines dropped without close() and retries).
template <class T>
jint openEngine(EngineFamily family) noexcept {
  try {
    T* engine = new (std::nothrow) T();
    if (engine == nullptr) return 0;
    return HandleTable::global().add(family, std::unique_ptr<T>(engine));
  } catch (...) {
    return 0;
  }
}

// close: one implementation for every family. 0 and closed handles are
// ignored; a live handle of another family raises IllegalStateException.
void closeEngine(JNIEnv* env, jint handle, EngineFamily family, const char* where) noexcept;

// A Java String argument's modified UTF-8 bytes for the duration of a call,
// NUL-terminated, identical to what GetStringUTFChars gives. The UTF-16
// units are copied out with GetStringRegion and encoded here: for the JVM's
// Latin-1 strings this is several times faster than its own conversion, and
// short strings need no heap block at all. A null argument raises
// NullPointerException naming it.
class Utf8Arg {
 public:
  Utf8Arg(JNIEnv* env, jstring s, const char* where, const char* argName);
  Utf8Arg(const Utf8Arg&) = delete;
  Utf8Arg& operator=(const Utf8Arg&) = delete;

  const char* data() const { return data_; }
  std::size_t size() const { return size_; }

 private:
  static constexpr std::size_t kInlineUnits = 128;
  char16_t units_[kInlineUnits];
  char inline_[3 * kInlineUnits + 1];
  std::unique_ptr<char16_t[]> heapUnits_;
  std::unique_ptr<char[]> heap_;
  char* data_ = inline_;
  std::size_t size_ = 0;
};

// Streams a Java String argument's modified UTF-8 bytes to sink(const char*,
// std::size_t) in pieces of at most 1536 bytes, with no heap block however
// long the string: for consumers that take text piecewise (digests). A null
// argument raises NullPointerException naming it.
template <class Sink>
void forEachUtf8Piece(JNIEnv* env, jstring s, const char* where, const char* argName, Sink&& sink) {
  if (s == nullptr) raiseNull(env, where, argName);
  constexpr jsize kUnits = 512;
  char16_t units[kUnits];
  char bytes[3 * kUnits];
  const jsize n = env->GetStringLength(s);
  for (jsize at = 0; at < n; at += kUnits) {
    const jsize m = n - at < kUnits ? n - at : kUnits;
    env->GetStringRegion(s, at, m, reinterpret_cast<jchar*>(units));
    sink(static_cast<const char*>(bytes),
         utf16ToModifiedUtf8(units, static_cast<std::size_t>(m), bytes));
  }
}

// The text of a byte[] argument: its bytes up to the first zero byte (or the
// whole array). A null argument raises NullPointerException naming it.
std::string byteArrayText(JNIEnv* env, jbyteArray bytes, const char* where, const char* argName);

// A new Java String from bytes that need not be valid modified UTF-8 (s[n]
// must be readable: s is a NUL-terminated text of n bytes or more); null
// (with OutOfMemoryError pending) when the JVM cannot allocate it.
jstring newString(JNIEnv* env, const char* s, std::size_t n);
jstring newString(JNIEnv* env, const MString& s);

// A new Java String from a NUL-terminated ASCII text the library made itself
// (digests, identifiers): no validation pass needed.
jstring newAsciiString(JNIEnv* env, const char* text);

// A new byte[] of n + 1 bytes: the n bytes and a terminating zero.
jbyteArray newTextBytes(JNIEnv* env, const char* s, std::size_t n);
jbyteArray newTextBytes(JNIEnv* env, const MString& s);

// Byte count of an MString's text (0 for a missing block).
inline std::size_t textSize(const MString& s) { return static_cast<std::size_t>(s.length()); }

}  // namespace qel::jni

#endif  // QEL_JNI_JNISUPPORT_H_
