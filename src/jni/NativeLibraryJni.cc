// JNI entry points of com.corvane.core.util.jni.NativeLibrary: the probe the
// loader calls right after loading a file, to tell this library from any
// other file at the same path and from a build for other Java classes; the
// message files the jar carries; the route of reports to Java's logging.
#include <string>
#include <utility>

#include "com_corvane_core_util_jni_NativeLibrary.h"
#include "diagnostics/BundledMessages.h"
#include "foundation/ReportRoute.h"
#include "jni/JniSupport.h"
#include "jni/ReportDelivery.h"

using namespace qel::jni;

namespace {

// "qel" and the generation of the Java/native interface. Must equal
// NativeLibrary.INTERFACE_ID; both change together when a native signature or
// meaning changes.
constexpr jint kInterfaceId = 0x71656C03;

}  // namespace

extern "C" {

JNIEXPORT jint JNICALL Java_com_corvane_core_util_jni_NativeLibrary_interfaceId(JNIEnv*, jclass) {
  return kInterfaceId;
}

// cls (NativeLibrary) receives the reports through its deliverReport.
JNIEXPORT void JNICALL Java_com_corvane_core_util_jni_NativeLibrary_setReportsToLogger(
    JNIEnv* env, jclass cls, jboolean on) {
  guardedVoid(env, "NativeSettings.setReportsToLogger", [&] {
    if (on != JNI_FALSE) setReportReceiver(env, cls);
    qel::setReportsToHost(on != JNI_FALSE);
  });
}

JNIEXPORT jboolean JNICALL Java_com_corvane_core_util_jni_NativeLibrary_isReportsToLogger(JNIEnv*,
                                                                                          jclass) {
  return qel::reportsToHost() ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jboolean JNICALL Java_com_corvane_core_util_jni_NativeLibrary_addMessageFile(
    JNIEnv* env, jclass, jstring name, jbyteArray content) {
  static constexpr const char* kWhere = "NativeLibrary.addMessageFile";
  return guarded(env, kWhere, jboolean{JNI_FALSE}, [&] {
    Utf8Arg fileName(env, name, kWhere, "name");
    const jsize size = content != nullptr ? env->GetArrayLength(content) : 0;
    if (static_cast<std::size_t>(size) > qel::kMaxBundledFileBytes) return jboolean{JNI_FALSE};
    std::string text;
    forEachBytePiece(
        env, content, 0, size, kWhere, "content",
        [&](const void* bytes, std::size_t n) { text.append(static_cast<const char*>(bytes), n); });
    return qel::addBundledMessageFile(fileName.data(), std::move(text)) ? jboolean{JNI_TRUE}
                                                                        : jboolean{JNI_FALSE};
  });
}

}  // extern "C"
