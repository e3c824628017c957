/*
 * Glue for JNI entry points: it turns native failures into pending Java exceptions and moves texts
 * and byte arrays between Java and native form. A failure first sets the Java exception and then
 * throws JavaExceptionPending to unwind the native frames. Engine handles are checked in
 * HandleTable::global(). Strings bound for Java are kept within the jsize limit.
 */
#include "jni/JniSupport.h"

#include <cstdio>
#include <exception>
#include <string>

#include "binding/ModifiedUtf8.h"
#include "binding/SystemText.h"

namespace qel::jni {

// When an exception is already pending, nothing is thrown, so the first failure of a call is the
// one Java sees.
void throwJava(JNIEnv* env, const char* cls, const std::string& message) {
  if (env->ExceptionCheck()) return;  // keep the first exception
  jclass c = env->FindClass(cls);
  if (c == nullptr) return;  // FindClass left NoClassDefFoundError pending
  env->ThrowNew(c, message.c_str());
  env->DeleteLocalRef(c);
}

// Both steps are needed: the Java exception carries the message, and the C++ one stops the native
// work at once.
void raise(JNIEnv* env, const char* cls, const std::string& message) {
  throwJava(env, cls, message);
  throw JavaExceptionPending{};
}

// Must run inside a catch handler, since the bare throw rethrows the exception being handled. If a
// Java exception is already pending, as after raise, it is kept and the escaped one adds nothing.
void reportEscaped(JNIEnv* env, const char* where) {
  try {
    throw;
  } catch (const std::bad_alloc&) {
    throwJava(env, "java/lang/OutOfMemoryError", std::string(where) + ": native allocation failed");
  } catch (const std::exception& e) {
    throwJava(env, "java/lang/RuntimeException", std::string(where) + ": " + e.what());
  } catch (...) {
    throwJava(env, "java/lang/RuntimeException", std::string(where) + ": native failure");
  }
}

namespace {

// Sixteen bytes hold any 32-bit value in decimal, sign included.
std::string handleText(jint handle) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%d", static_cast<int>(handle));
  return buf;
}

// Handle 0 means no engine. A handle the table knows under another family gets a message naming
// both families. Any other handle is reported as closed or never opened.
[[noreturn]] void raiseBadHandle(JNIEnv* env, jint handle, EngineFamily family, const char* where) {
  std::string msg = std::string(where) + ": ";
  if (handle == 0) {
    msg += "no engine (handle 0)";
  } else if (auto owner = HandleTable::global().familyOf(handle)) {
    msg += "handle " + handleText(handle) + " belongs to " + familyClassName(*owner) + ", not " +
           familyClassName(family);
  } else {
    msg += "handle " + handleText(handle) + " is closed or was never opened";
  }
  raise(env, "java/lang/IllegalStateException", msg);
}

}  // namespace

// Never returns null: a missing engine raises IllegalStateException instead.
void* findEngine(JNIEnv* env, jint handle, EngineFamily family, const char* where) {
  void* engine = HandleTable::global().find(handle, family);
  if (engine == nullptr) raiseBadHandle(env, handle, family, where);
  return engine;
}

void closeEngine(JNIEnv* env, jint handle, EngineFamily family, const char* where) noexcept {
  guardedVoid(env, where, [&] {
    // Only a handle of the other family is an error; every other result of remove, an unknown
    // handle included, passes without a report.
    if (HandleTable::global().remove(handle, family) == HandleTable::RemoveResult::kOtherFamily) {
      raiseBadHandle(env, handle, family, where);
    }
  });
}

std::size_t stringUnits(JNIEnv* env, jstring s) {
  const jsize n = env->GetStringLength(s);
  // A negative length is clamped to zero so the size_t cannot wrap.
  return n > 0 ? static_cast<std::size_t>(n) : 0;
}

Utf8Arg::Utf8Arg(JNIEnv* env, jstring s, const char* where, const char* argName) {
  if (s == nullptr) raiseNull(env, where, argName);
  const std::size_t n = stringUnits(env, s);
  // Longer texts get a heap buffer of modifiedUtf8Capacity(n) bytes, since each UTF-16 unit
  // becomes at most three bytes.
  if (n > kInlineUnits) {
    // Not value-initialised: only the pages the text reaches are touched,
    // so a mostly ASCII text costs about n bytes, not 3 * n.
    heap_.reset(new char[modifiedUtf8Capacity(n)]);
    data_ = heap_.get();
  }
  char16_t units[kPieceUnits];
  // After the pieces up to unit at, size_ <= 3 * at: the next piece's
  // 3 * m bytes and the terminator still fit.
  forEachUnitPiece(0, n, units, kPieceUnits, StringRegion{env, s},
                   [&](const char16_t* piece, std::size_t m) {
                     size_ += utf16ToModifiedUtf8(piece, m, data_ + size_);
                   });
  data_[size_] = '\0';
}

std::string byteArrayText(JNIEnv* env, jbyteArray bytes, const char* where, const char* argName) {
  if (bytes == nullptr) raiseNull(env, where, argName);
  const jsize length = env->GetArrayLength(bytes);
  const std::size_t n = length > 0 ? static_cast<std::size_t>(length) : 0;
  std::string text(n, '\0');
  if (n > 0) {
    env->GetByteArrayRegion(bytes, 0, length, reinterpret_cast<jbyte*>(text.data()));
    if (env->ExceptionCheck()) throw JavaExceptionPending{};
  }
  // The text ends at the first zero byte: the bytes a, b, 0, c give "ab".
  const std::size_t end = text.find('\0');
  if (end != std::string::npos) text.resize(end);
  return text;
}

void checkByteRange(JNIEnv* env, jbyteArray bytes, jint offset, jint length, const char* where,
                    const char* argName) {
  if (bytes == nullptr) raiseNull(env, where, argName);
  const jsize size = env->GetArrayLength(bytes);
  // In 64 bits: offset + length cannot overflow.
  if (offset < 0 || length < 0 ||
      static_cast<std::int64_t>(offset) + length > static_cast<std::int64_t>(size)) {
    // For offset 5, length 10 and an array of 12 bytes, 15 > 12, and the message reads "range [5,
    // 15) outside ... of length 12".
    raise(env, "java/lang/ArrayIndexOutOfBoundsException",
          std::string(where) + ": range [" + std::to_string(offset) + ", " +
              std::to_string(static_cast<std::int64_t>(offset) + length) + ") outside " + argName +
              " of length " + std::to_string(size));
  }
}

void raiseNull(JNIEnv* env, const char* where, const char* argName) {
  raise(env, "java/lang/NullPointerException", std::string(where) + ": " + argName + " is null");
}

jstring newAsciiString(JNIEnv* env, const char* text) {
  // NewStringUTF gives null only with an exception pending, and the throw passes that on.
  jstring s = env->NewStringUTF(text);
  if (s == nullptr) throw JavaExceptionPending{};
  return s;
}

namespace {

// No Java string holds more than 2^31 - 1 units, and modified UTF-8 or
// system text of n bytes never decodes to more than n units; the JVM's own
// arithmetic on the bytes handed to NewStringUTF is in jsize too.
constexpr std::size_t kMaxJavaTextBytes = 0x7FFFFFFF;

void checkJavaTextSize(JNIEnv* env, std::size_t n) {
  if (n > kMaxJavaTextBytes) {
    raise(env, "java/lang/OutOfMemoryError",
          "native text of " + std::to_string(n) + " bytes is too long for a Java string");
  }
}

// An MString without text gives "", so the converters never read a null pointer.
const char* textOrEmpty(const MString& s) {
  const char* text = s.cStr();
  return text == nullptr ? "" : text;
}

}  // namespace

jstring newSystemString(JNIEnv* env, const char* s, std::size_t n) {
  checkJavaTextSize(env, n);
  const std::u16string units = systemTextToUtf16(s, n);
  // units.size() <= n <= kMaxJavaTextBytes: fits a jsize.
  jstring result = env->NewString(reinterpret_cast<const jchar*>(units.data()),
                                  static_cast<jsize>(units.size()));
  if (result == nullptr) throw JavaExceptionPending{};
  return result;
}

jstring newSystemString(JNIEnv* env, const MString& s) {
  return newSystemString(env, textOrEmpty(s), textSize(s));
}

jstring newString(JNIEnv* env, const char* s, std::size_t n) {
  checkJavaTextSize(env, n);
  // Bytes that are not modified UTF-8 are decoded as system text instead.
  if (!isModifiedUtf8(s, n)) return newSystemString(env, s, n);
  // NewStringUTF reads up to a terminator, so when byte n is not zero the first n bytes are copied
  // into a terminated string. This reads s[n], so one byte past the text must be readable.
  jstring result =
      s[n] == '\0' ? env->NewStringUTF(s) : env->NewStringUTF(std::string(s, n).c_str());
  if (result == nullptr) throw JavaExceptionPending{};
  return result;
}

jstring newString(JNIEnv* env, const MString& s) {
  return newString(env, textOrEmpty(s), textSize(s));
}

jbyteArray newTextBytes(JNIEnv* env, const char* s, std::size_t n) {
  // The limit keeps n + 1, the array length with its terminator, within jsize.
  if (n >= 0x7FFFFFFF) raise(env, "java/lang/OutOfMemoryError", "scrambled text too long");
  jbyteArray array = env->NewByteArray(static_cast<jsize>(n + 1));
  if (array == nullptr) throw JavaExceptionPending{};
  if (n > 0)
    env->SetByteArrayRegion(array, 0, static_cast<jsize>(n), reinterpret_cast<const jbyte*>(s));
  return array;  // the last byte is the terminator: new arrays are zeroed
}

jbyteArray newTextBytes(JNIEnv* env, const MString& s) {
  return newTextBytes(env, textOrEmpty(s), textSize(s));
}

}  // namespace qel::jni
