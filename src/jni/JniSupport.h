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
// C++ exception ever unwinds into the JVM. guarded() also delivers the
// reports the call made while reports go to Java's logging
// (ReportDelivery.h).
#ifndef QEL_JNI_JNISUPPORT_H_
#define QEL_JNI_JNISUPPORT_H_

#include <jni.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>

#include "binding/HandleTable.h"
#include "binding/ModifiedUtf8.h"
#include "binding/Utf16Pieces.h"
#include "jni/ReportDelivery.h"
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
  CallScope scope(env);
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
  CallScope scope(env);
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
jint openEngine(JNIEnv* env, EngineFamily family) noexcept {
  CallScope scope(env);  // a constructor may report (a message table that cannot load)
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

// Text from Java
// --------------
// A String argument arrives as the modified UTF-8 GetStringUTFChars would
// give, encoded here from UTF-16 units copied out with GetStringRegion in
// pieces of kPieceUnits (binding/Utf16Pieces.h): for the JVM's Latin-1
// strings this is several times faster than its own conversion, and no
// copy of the whole string's units is ever made. Lengths are std::size_t
// from the first step; every buffer size goes through an overflow check.

// The number of UTF-16 units of a non-null String.
std::size_t stringUnits(JNIEnv* env, jstring s);

// copy(at, m, units) for binding/Utf16Pieces.h: units [at, at + m) of a
// String. The pieces lie inside the string (at + m <= its length, which fits
// a jsize), so the region cannot be out of bounds and needs no exception
// check (that costs a VM transition per call).
struct StringRegion {
  JNIEnv* env;
  jstring s;
  void operator()(std::size_t at, std::size_t m, char16_t* units) const {
    static_assert(sizeof(jchar) == sizeof(char16_t), "UTF-16 code units");
    env->GetStringRegion(s, static_cast<jsize>(at), static_cast<jsize>(m),
                         reinterpret_cast<jchar*>(units));
  }
};

// A Java String argument's modified UTF-8 bytes for the duration of a call,
// NUL-terminated, identical to what GetStringUTFChars gives. Short strings
// need no heap block at all. A null argument raises NullPointerException
// naming it; a string whose encoding cannot be sized raises
// OutOfMemoryError.
class Utf8Arg {
 public:
  Utf8Arg(JNIEnv* env, jstring s, const char* where, const char* argName);
  Utf8Arg(const Utf8Arg&) = delete;
  Utf8Arg& operator=(const Utf8Arg&) = delete;

  const char* data() const { return data_; }
  std::size_t size() const { return size_; }

 private:
  static constexpr std::size_t kInlineUnits = 128;
  char inline_[3 * kInlineUnits + 1];
  std::unique_ptr<char[]> heap_;
  char* data_ = inline_;
  std::size_t size_ = 0;
};

// Streams a Java String argument's modified UTF-8 bytes to sink(const char*,
// std::size_t) in pieces of at most 3 * kPieceUnits bytes, with no heap
// block however long the string: for consumers that take text piecewise
// (digests). A null argument raises NullPointerException naming it.
template <class Sink>
void forEachUtf8Piece(JNIEnv* env, jstring s, const char* where, const char* argName, Sink&& sink) {
  if (s == nullptr) raiseNull(env, where, argName);
  forEachModifiedUtf8Piece(0, stringUnits(env, s), StringRegion{env, s}, sink);
}

// The same for a String whose length the Java side passed along
// (String.length()), which saves asking the JVM for it on a hot path. A
// length up to one piece is taken as given: the one region copy is checked
// by the JVM, which raises StringIndexOutOfBoundsException for a length past
// the end (the piece is zeroed first, so nothing unread is ever used), and a
// shorter one gives a prefix. Callers make no further JVM call after it. A
// longer or negative length is asked for.
template <class Sink>
void forEachUtf8Piece(JNIEnv* env, jstring s, jint length, const char* where, const char* argName,
                      Sink&& sink) {
  if (s == nullptr) raiseNull(env, where, argName);
  if (length < 0 || static_cast<std::size_t>(length) > kPieceUnits) {
    forEachModifiedUtf8Piece(0, stringUnits(env, s), StringRegion{env, s}, sink);
    return;
  }
  forEachModifiedUtf8Piece(
      0, static_cast<std::size_t>(length),
      [&](std::size_t at, std::size_t m, char16_t* units) {
        std::fill(units, units + m, u'\0');
        StringRegion{env, s}(at, m, units);
      },
      sink);
}

// Streams bytes [offset, offset + length) of a byte[] argument to
// sink(const void*, std::size_t) in pieces copied out with GetByteArrayRegion
// into a buffer on the stack: no heap block, and the array is never pinned,
// however large. A null array raises NullPointerException naming it, a range
// outside it ArrayIndexOutOfBoundsException.
void checkByteRange(JNIEnv* env, jbyteArray bytes, jint offset, jint length, const char* where,
                    const char* argName);

template <class Sink>
void forEachBytePiece(JNIEnv* env, jbyteArray bytes, jint offset, jint length, const char* where,
                      const char* argName, Sink&& sink) {
  checkByteRange(env, bytes, offset, length, where, argName);
  constexpr jint kPiece = 16384;
  jbyte buf[kPiece];
  for (jint done = 0; done < length;) {
    const jint n = length - done < kPiece ? length - done : kPiece;
    // Inside the array (checked above): no exception check needed.
    env->GetByteArrayRegion(bytes, offset + done, n, buf);
    sink(static_cast<const void*>(buf), static_cast<std::size_t>(n));
    done += n;
  }
}

// The text of a byte[] argument: its bytes up to the first zero byte (or the
// whole array). A null argument raises NullPointerException naming it.
std::string byteArrayText(JNIEnv* env, jbyteArray bytes, const char* where, const char* argName);

// Text for Java
// -------------
// Which bytes become which characters depends on where the text came from,
// so each entry point picks one of three rules:
//
// newSystemString: text from the operating system or built from it. Read as
//   the JDK reads the system's bytes (binding/SystemText.h): strict UTF-8 in
//   a UTF-8 locale, the locale's code set elsewhere, U+FFFD for whatever
//   does not decode. Bytes that only modified UTF-8 allows (C0 80, encoded
//   surrogates) are not text here and become U+FFFD. Used for
//     NativeOSEnv.getNativeOSEnv     (environment values)
//     NativeProcessMgt.report        (program names in the locale's code
//                                     set, system messages, user names)
//
// newString: text that may be Java's own text coming back. Valid modified
//   UTF-8 is kept byte for byte, so every Java string round-trips exactly
//   (U+0000, supplementary characters, even lone surrogates); bytes that are
//   not valid modified UTF-8 cannot be Java's and take the system rule as a
//   whole. Used for
//     NativeCypher.decrypt, decryptPw, userName, password, erasePw
//                                    (the forms hold the modified UTF-8 that
//                                     the encrypt calls took from Java)
//     NativeSettings.getApplicationName, getInstallRoot
//                                    (set from Java; an application name
//                                     from QEL_APP_NAME takes the system rule
//                                     unless its bytes are valid modified
//                                     UTF-8, which cannot be told apart)
//
// newAsciiString: ASCII the library made itself (digests, identifiers).
//
// A text of more than 2^31 - 1 bytes raises OutOfMemoryError: no Java
// string is that long, and the JVM's own length arithmetic is in jsize. A
// null result from the JVM (OutOfMemoryError pending) throws
// JavaExceptionPending.

// s[0, n) by the system rule. s need not be NUL-terminated.
jstring newSystemString(JNIEnv* env, const char* s, std::size_t n);
jstring newSystemString(JNIEnv* env, const MString& s);

// s[0, n) kept as Java's text when it is valid modified UTF-8, otherwise by
// the system rule. s[n] must be readable (s is a NUL-terminated text of n
// bytes or more).
jstring newString(JNIEnv* env, const char* s, std::size_t n);
jstring newString(JNIEnv* env, const MString& s);

// A NUL-terminated ASCII text the library made itself: no validation pass.
jstring newAsciiString(JNIEnv* env, const char* text);

// A new byte[] of n + 1 bytes: the n bytes and a terminating zero.
jbyteArray newTextBytes(JNIEnv* env, const char* s, std::size_t n);
jbyteArray newTextBytes(JNIEnv* env, const MString& s);

// Byte count of an MString's text (0 for a missing block).
inline std::size_t textSize(const MString& s) { return static_cast<std::size_t>(s.length()); }

}  // namespace qel::jni

#endif  // QEL_JNI_JNISUPPORT_H_
