// JNI entry point of com.corvane.core.util.jni.NativeLibrary: the probe the
// loader calls right after loading a file, to tell this library from any
// other file at the same path and from a build for other Java classes.
#include "com_corvane_core_util_jni_NativeLibrary.h"

namespace {

// "qel" and the generation of the Java/native interface. Must equal
// NativeLibrary.INTERFACE_ID; both change together when a native signature or
// meaning changes.
constexpr jint kInterfaceId = 0x71656C02;

}  // namespace

extern "C" {

JNIEXPORT jint JNICALL Java_com_corvane_core_util_jni_NativeLibrary_interfaceId(JNIEnv*, jclass) {
  return kInterfaceId;
}

}  // extern "C"
