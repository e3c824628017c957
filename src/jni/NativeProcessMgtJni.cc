// JNI entry points of com.corvane.core.util.jni.NativeProcessMgt.
//
// runProcess blocks for as long as the child runs. The Java class defers
// closing the engine until it returns and meanwhile lets through only the
// readers that are safe beside a launch (getState, getExitCode, report), so
// the engine found here stays valid for the whole call.
#include <optional>
#include <sstream>
#include <string>

#include "binding/JavaText.h"
#include "com_corvane_core_util_jni_NativeProcessMgt.h"
#include "jni/JniSupport.h"
#include "process/ProcessMgt.h"

using qel::EngineFamily;
using namespace qel::jni;

namespace {

constexpr EngineFamily kFamily = EngineFamily::kProcessMgt;

ProcessMgt* processOf(JNIEnv* env, jint h, const char* where) {
  return engineOf<ProcessMgt>(env, h, kFamily, where);
}

// A Java text the operating system will use (a path, a command line), in the
// process's multibyte code set; null stays null.
std::optional<std::string> nativeText(JNIEnv* env, jstring text, const char* where,
                                      const char* argName) {
  if (text == nullptr) return std::nullopt;
  Utf8Arg arg(env, text, where, argName);
  return qel::javaTextToNative(arg.data(), arg.size());
}

const char* cStrOrNull(const std::optional<std::string>& text) {
  return text ? text->c_str() : nullptr;
}

int flag(jboolean on) { return on != JNI_FALSE ? 1 : 0; }

}  // namespace

extern "C" {

JNIEXPORT jint JNICALL Java_com_corvane_core_util_jni_NativeProcessMgt_open(JNIEnv*, jclass) {
  return openEngine<ProcessMgt>(kFamily);
}

JNIEXPORT void JNICALL Java_com_corvane_core_util_jni_NativeProcessMgt_close(JNIEnv* env, jclass,
                                                                             jint h) {
  closeEngine(env, h, kFamily, "NativeProcessMgt.close");
}

JNIEXPORT void JNICALL Java_com_corvane_core_util_jni_NativeProcessMgt_setProcessName(
    JNIEnv* env, jclass, jint h, jstring name) {
  static constexpr const char* kWhere = "NativeProcessMgt.setProcessName";
  guardedVoid(env, kWhere, [&] {
    ProcessMgt* process = processOf(env, h, kWhere);
    Utf8Arg arg(env, name, kWhere, "name");
    process->setProcessName(qel::javaTextToNative(arg.data(), arg.size()).c_str());
  });
}

JNIEXPORT void JNICALL Java_com_corvane_core_util_jni_NativeProcessMgt_setConsoleMinimized(
    JNIEnv* env, jclass, jint h, jboolean minimized) {
  static constexpr const char* kWhere = "NativeProcessMgt.setConsoleMinimized";
  guardedVoid(env, kWhere,
              [&] { processOf(env, h, kWhere)->setConsoleMinimized(flag(minimized)); });
}

JNIEXPORT void JNICALL Java_com_corvane_core_util_jni_NativeProcessMgt_runWithWait(JNIEnv* env,
                                                                                   jclass, jint h,
                                                                                   jboolean wait) {
  static constexpr const char* kWhere = "NativeProcessMgt.runWithWait";
  guardedVoid(env, kWhere, [&] { processOf(env, h, kWhere)->runWithWait(flag(wait)); });
}

JNIEXPORT jint JNICALL Java_com_corvane_core_util_jni_NativeProcessMgt_runProcess(JNIEnv* env,
                                                                                  jclass, jint h) {
  static constexpr const char* kWhere = "NativeProcessMgt.runProcess";
  return guarded(env, kWhere, jint{-1}, [&] { return processOf(env, h, kWhere)->runProcess(); });
}

JNIEXPORT void JNICALL Java_com_corvane_core_util_jni_NativeProcessMgt_setCommandLine(
    JNIEnv* env, jclass, jint h, jstring commandLine) {
  static constexpr const char* kWhere = "NativeProcessMgt.setCommandLine";
  guardedVoid(env, kWhere, [&] {
    ProcessMgt* process = processOf(env, h, kWhere);
    process->setCommandLine(cStrOrNull(nativeText(env, commandLine, kWhere, "commandLine")));
  });
}

JNIEXPORT void JNICALL Java_com_corvane_core_util_jni_NativeProcessMgt_setWorkingDirectory(
    JNIEnv* env, jclass, jint h, jstring dir) {
  static constexpr const char* kWhere = "NativeProcessMgt.setWorkingDirectory";
  guardedVoid(env, kWhere, [&] {
    ProcessMgt* process = processOf(env, h, kWhere);
    process->setWorkingDirectory(cStrOrNull(nativeText(env, dir, kWhere, "dir")));
  });
}

// Milliseconds are an unsigned 32-bit value; the Java int carries its bits.
JNIEXPORT void JNICALL Java_com_corvane_core_util_jni_NativeProcessMgt_setTimeLimit(
    JNIEnv* env, jclass, jint h, jint millisBits) {
  static constexpr const char* kWhere = "NativeProcessMgt.setTimeLimit";
  guardedVoid(env, kWhere, [&] {
    processOf(env, h, kWhere)->setTimeLimit(static_cast<std::uint32_t>(millisBits));
  });
}

JNIEXPORT void JNICALL Java_com_corvane_core_util_jni_NativeProcessMgt_setPriority(
    JNIEnv* env, jclass, jint h, jint priorityClassBits) {
  static constexpr const char* kWhere = "NativeProcessMgt.setPriority";
  guardedVoid(env, kWhere, [&] {
    processOf(env, h, kWhere)->setPriorityClass(static_cast<unsigned>(priorityClassBits));
  });
}

JNIEXPORT void JNICALL Java_com_corvane_core_util_jni_NativeProcessMgt_setNewProcessGroup(
    JNIEnv* env, jclass, jint h, jboolean on) {
  static constexpr const char* kWhere = "NativeProcessMgt.setNewProcessGroup";
  guardedVoid(env, kWhere, [&] { processOf(env, h, kWhere)->setNewProcessGroup(flag(on)); });
}

JNIEXPORT jint JNICALL Java_com_corvane_core_util_jni_NativeProcessMgt_getState(JNIEnv* env, jclass,
                                                                                jint h) {
  static constexpr const char* kWhere = "NativeProcessMgt.getState";
  return guarded(env, kWhere, jint{0},
                 [&] { return static_cast<jint>(processOf(env, h, kWhere)->getState()); });
}

JNIEXPORT jint JNICALL Java_com_corvane_core_util_jni_NativeProcessMgt_getExitCode(JNIEnv* env,
                                                                                   jclass, jint h) {
  static constexpr const char* kWhere = "NativeProcessMgt.getExitCode";
  return guarded(env, kWhere, jint{0},
                 [&] { return static_cast<jint>(processOf(env, h, kWhere)->exitCode()); });
}

JNIEXPORT jstring JNICALL Java_com_corvane_core_util_jni_NativeProcessMgt_report(JNIEnv* env,
                                                                                 jclass, jint h) {
  static constexpr const char* kWhere = "NativeProcessMgt.report";
  return guarded(env, kWhere, jstring{}, [&] {
    ProcessMgt* process = processOf(env, h, kWhere);
    std::ostringstream out;
    process->dump("", 0, out);
    const std::string text = out.str();
    return newString(env, text.data(), text.size());
  });
}

}  // extern "C"
