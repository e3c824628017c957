// JNI entry point of com.corvane.core.util.jni.NativeOSEnv.
#include "com_corvane_core_util_jni_NativeOSEnv.h"
#include "foundation/OSEnv.h"
#include "jni/JniSupport.h"

using namespace qel::jni;

extern "C" {

JNIEXPORT jstring JNICALL Java_com_corvane_core_util_jni_NativeOSEnv_getNativeOSEnv(JNIEnv* env,
                                                                                    jclass,
                                                                                    jstring name) {
  static constexpr const char* kWhere = "NativeOSEnv.getNativeOSEnv";
  return guarded(env, kWhere, jstring{}, [&]() -> jstring {
    if (name == nullptr) return nullptr;
    Utf8Arg arg(env, name, kWhere, "name");
    OSEnv osEnv;
    const MString value = osEnv.getEnv(arg.data());
    // Unset and empty both read as null. The value is the system's text in
    // the locale's code set, decoded as System.getenv decodes it: bytes that
    // do not decode become U+FFFD.
    if (osEnv.status() != 0 || value.isEmpty()) return nullptr;
    return newSystemString(env, value);
  });
}

}  // extern "C"
