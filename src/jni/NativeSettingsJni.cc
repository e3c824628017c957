// JNI entry points of com.corvane.core.util.jni.NativeSettings: the
// process-wide diagnostic switches and the default installation root.
#include "binding/JavaText.h"
#include "com_corvane_core_util_jni_NativeSettings.h"
#include "diagnostics/Debug.h"
#include "diagnostics/LogError.h"
#include "foundation/InstallDirs.h"
#include "jni/JniSupport.h"

using namespace qel::jni;

namespace {

// Any nonzero setting maps to JNI_TRUE, so a stored 2 reads as true.
jboolean toJboolean(int on) { return on != 0 ? JNI_TRUE : JNI_FALSE; }

}  // namespace

extern "C" {

JNIEXPORT void JNICALL Java_com_corvane_core_util_jni_NativeSettings_nativeSetTrace(JNIEnv* env,
                                                                                    jclass,
                                                                                    jboolean on) {
  // Each setter in this file maps the jboolean to exactly 0 or 1 before calling its switch. The
  // where text names setTrace, not the native nativeSetTrace.
  guardedVoid(env, "NativeSettings.setTrace", [&] { Debug::setTraceOn(on != JNI_FALSE ? 1 : 0); });
}

JNIEXPORT jboolean JNICALL
Java_com_corvane_core_util_jni_NativeSettings_nativeIsTraceOn(JNIEnv* env, jclass) {
  // Reads the trace switch through Debug::isOn and toJboolean; the other getters follow the same
  // pattern, each with its own switch.
  return guarded(env, "NativeSettings.isTraceOn", jboolean{JNI_FALSE},
                 [] { return toJboolean(Debug::isOn()); });
}

JNIEXPORT void JNICALL Java_com_corvane_core_util_jni_NativeSettings_nativeSetTraceToFile(
    JNIEnv* env, jclass, jboolean on) {
  guardedVoid(env, "NativeSettings.setTraceToFile",
              [&] { Debug::setTraceToFile(on != JNI_FALSE ? 1 : 0); });
}

JNIEXPORT jboolean JNICALL
Java_com_corvane_core_util_jni_NativeSettings_nativeIsTraceToFile(JNIEnv* env, jclass) {
  // Reports the file switch for trace output, which is read apart from the trace switch itself.
  return guarded(env, "NativeSettings.isTraceToFile", jboolean{JNI_FALSE},
                 [] { return toJboolean(Debug::traceToFile()); });
}

JNIEXPORT void JNICALL
Java_com_corvane_core_util_jni_NativeSettings_nativeSetLogToFile(JNIEnv* env, jclass, jboolean on) {
  guardedVoid(env, "NativeSettings.setLogToFile",
              [&] { LogError::setLogToFile(on != JNI_FALSE ? 1 : 0); });
}

JNIEXPORT jboolean JNICALL
Java_com_corvane_core_util_jni_NativeSettings_nativeIsLogToFile(JNIEnv* env, jclass) {
  // Reads the log-to-file switch from LogError, not from Debug.
  return guarded(env, "NativeSettings.isLogToFile", jboolean{JNI_FALSE},
                 [] { return toJboolean(LogError::logToFile()); });
}

JNIEXPORT void JNICALL Java_com_corvane_core_util_jni_NativeSettings_nativeSetBriefConsole(
    JNIEnv* env, jclass, jboolean on) {
  guardedVoid(env, "NativeSettings.setBriefConsole",
              [&] { LogError::setBriefConsole(on != JNI_FALSE ? 1 : 0); });
}

JNIEXPORT jboolean JNICALL
Java_com_corvane_core_util_jni_NativeSettings_nativeIsBriefConsole(JNIEnv* env, jclass) {
  return guarded(env, "NativeSettings.isBriefConsole", jboolean{JNI_FALSE},
                 [] { return toJboolean(LogError::briefConsole()); });
}

JNIEXPORT void JNICALL Java_com_corvane_core_util_jni_NativeSettings_nativeSetApplicationName(
    JNIEnv* env, jclass, jstring name) {
  static constexpr const char* kWhere = "NativeSettings.setApplicationName";
  guardedVoid(env, kWhere, [&] {
    Utf8Arg arg(env, name, kWhere, "name");
    // A part of a file name: the system's text, not Java's.
    LogError::setApplicationName(qel::javaTextToNative(arg.data(), arg.size()).c_str());
  });
}

JNIEXPORT jstring JNICALL
Java_com_corvane_core_util_jni_NativeSettings_nativeApplicationName(JNIEnv* env, jclass) {
  return guarded(env, "NativeSettings.getApplicationName", jstring{},
                 [&] { return newString(env, LogError::applicationName()); });
}

JNIEXPORT void JNICALL Java_com_corvane_core_util_jni_NativeSettings_nativeSetInstallRoot(
    JNIEnv* env, jclass, jstring root) {
  static constexpr const char* kWhere = "NativeSettings.setInstallRoot";
  guardedVoid(env, kWhere, [&] {
    Utf8Arg arg(env, root, kWhere, "root");
    // The root is converted to the native code set in the same way as the application name, and
    // the temporary string lasts through the setDefaultHome call.
    InstallDirs::setDefaultHome(qel::javaTextToNative(arg.data(), arg.size()).c_str());
  });
}

// Empty when no root is set; the Java side turns that into null.
JNIEXPORT jstring JNICALL
Java_com_corvane_core_util_jni_NativeSettings_nativeInstallRoot(JNIEnv* env, jclass) {
  return guarded(env, "NativeSettings.getInstallRoot", jstring{},
                 [&] { return newString(env, InstallDirs::defaultHome()); });
}

}  // extern "C"
