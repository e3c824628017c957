#include "jni/JniSupport.h"

#include <cstdio>
#include <exception>
#include <string>

#include "binding/ModifiedUtf8.h"

namespace qel::jni {

void throwJava(JNIEnv* env, const char* cls, const std::string& message) {
  if (env->ExceptionCheck()) return;  // keep the first exception
  jclass c = env->FindClass(cls);
  if (c == nullptr) return;  // FindClass left NoClassDefFoundError pending
  env->ThrowNew(c, message.c_str());
  env->DeleteLocalRef(c);
}

void raise(JNIEnv* env, const char* cls, const std::string& message) {
  throwJava(env, cls, message);
  throw JavaExceptionPending{};
}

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

std::string handleText(jint handle) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%d", static_cast<int>(handle));
  return buf;
}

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

void* findEngine(JNIEnv* env, jint handle, EngineFamily family, const char* where) {
  void* engine = HandleTable::global().find(handle, family);
  if (engine == nullptr) raiseBadHandle(env, handle, family, where);
  return engine;
}

void closeEngine(JNIEnv* env, jint handle, EngineFamily family, const char* where) noexcept {
  guardedVoid(env, where, [&] {
    if (HandleTable::global().remove(handle, family) == HandleTable::RemoveResult::kOtherFamily) {
      raiseBadHandle(env, handle, family, where);
    }
  });
}

Utf8Arg::Utf8Arg(JNIEnv* env, jstring s, const char* where, const char* argName) {
  static_assert(sizeof(jchar) == sizeof(char16_t), "UTF-16 code units");
  if (s == nullptr) raiseNull(env, where, argName);
  const auto n = static_cast<std::size_t>(env->GetStringLength(s));
  char16_t* units = units_;
  if (n > kInlineUnits) {
    heapUnits_.reset(new char16_t[n]);
    heap_.reset(new char[3 * n + 1]);
    units = heapUnits_.get();
    data_ = heap_.get();
  }
  // The region is the whole string, so it cannot be out of bounds: no
  // exception check needed (it costs a VM transition per call).
  env->GetStringRegion(s, 0, static_cast<jsize>(n), reinterpret_cast<jchar*>(units));
  size_ = utf16ToModifiedUtf8(units, n, data_);
  data_[size_] = '\0';
}

std::string byteArrayText(JNIEnv* env, jbyteArray bytes, const char* where, const char* argName) {
  if (bytes == nullptr) raiseNull(env, where, argName);
  const jsize n = env->GetArrayLength(bytes);
  std::string text(static_cast<std::size_t>(n), '\0');
  if (n > 0) {
    env->GetByteArrayRegion(bytes, 0, n, reinterpret_cast<jbyte*>(text.data()));
    if (env->ExceptionCheck()) throw JavaExceptionPending{};
  }
  text.resize(text.find('\0') == std::string::npos ? text.size() : text.find('\0'));
  return text;
}

void raiseNull(JNIEnv* env, const char* where, const char* argName) {
  raise(env, "java/lang/NullPointerException", std::string(where) + ": " + argName + " is null");
}

jstring newAsciiString(JNIEnv* env, const char* text) {
  jstring s = env->NewStringUTF(text);
  if (s == nullptr) throw JavaExceptionPending{};
  return s;
}

jstring newString(JNIEnv* env, const char* s, std::size_t n) {
  jstring result = nullptr;
  if (isModifiedUtf8(s, n)) {
    if (s[n] == '\0') {
      result = env->NewStringUTF(s);
    } else {
      result = env->NewStringUTF(std::string(s, n).c_str());
    }
  } else {
    result = env->NewStringUTF(toModifiedUtf8(s, n).c_str());
  }
  if (result == nullptr) throw JavaExceptionPending{};
  return result;
}

jstring newString(JNIEnv* env, const MString& s) {
  const char* text = s.cStr();
  return newString(env, text == nullptr ? "" : text, textSize(s));
}

jbyteArray newTextBytes(JNIEnv* env, const char* s, std::size_t n) {
  if (n >= 0x7FFFFFFF) raise(env, "java/lang/OutOfMemoryError", "scrambled text too long");
  jbyteArray array = env->NewByteArray(static_cast<jsize>(n + 1));
  if (array == nullptr) throw JavaExceptionPending{};
  if (n > 0)
    env->SetByteArrayRegion(array, 0, static_cast<jsize>(n), reinterpret_cast<const jbyte*>(s));
  return array;  // the last byte is the terminator: new arrays are zeroed
}

jbyteArray newTextBytes(JNIEnv* env, const MString& s) {
  const char* text = s.cStr();
  return newTextBytes(env, text == nullptr ? "" : text, textSize(s));
}

}  // namespace qel::jni
