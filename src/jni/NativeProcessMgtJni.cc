// JNI entry points of com.corvane.core.util.jni.NativeProcessMgt.
//
// runProcess blocks for as long as the child runs. The Java class defers
// closing the engine until it returns and meanwhile lets through only the
// readers that are safe beside a launch (getState, getExitCode, report), so
// the engine found here stays valid for the whole call.
#include <optional>
#include <sstream>
#include <string>

#include <vector>

#include "binding/JavaText.h"
#include "com_corvane_core_util_jni_NativeProcessMgt.h"
#include "foundation/SecureWipe.h"
#include "jni/JniSupport.h"
#include "platform/ChildStreams.h"
#include "platform/SystemError.h"
#include "process/ProcessMgt.h"

using qel::EngineFamily;
using namespace qel::jni;

namespace {

// Open, close and every lookup in this file pass this family with the handle, so all of them name
// the same kind of engine.
constexpr EngineFamily kFamily = EngineFamily::kProcessMgt;

// Resolves a Java handle to its ProcessMgt. Every entry point except open and close calls it first
// inside its guard, so a bad handle is reported under that entry point's own name in where.
ProcessMgt* processOf(JNIEnv* env, jint h, const char* where) {
  return engineOf<ProcessMgt>(env, h, kFamily, where);
}

// A Java text the operating system will use (a path, a command line), in the
// process's multibyte code set; null stays null.
std::optional<std::string> nativeText(JNIEnv* env, jstring text, const char* where,
                                      const char* argName) {
  // A null Java string yields no value rather than an empty string, so cStrOrNull can hand the
  // engine a null pointer. For example, a null working directory reaches setWorkingDirectory as
  // nullptr, not as an empty string.
  if (text == nullptr) return std::nullopt;
  // The UTF-8 view in arg is converted into an owned string before arg goes out of scope, so the
  // result outlives this function.
  Utf8Arg arg(env, text, where, argName);
  return qel::javaTextToNative(arg.data(), arg.size());
}

// The pointer lives only as long as the optional. Callers pass nativeText's temporary straight
// into the engine call, and a temporary lasts until the end of that full expression, so the
// pointer stays valid for the whole call.
const char* cStrOrNull(const std::optional<std::string>& text) {
  return text ? text->c_str() : nullptr;
}

// Any nonzero jboolean byte maps to 1, so a caller passing 2 still switches the option on.
int flag(jboolean on) { return on != JNI_FALSE ? 1 : 0; }

// A password from a Java char[], in the native code set; every copy made
// here is wiped when it goes out of scope.
class PasswordArg {
 public:
  // present_ keeps a null array apart from an empty one: null gives a null pointer from
  // cStrOrNull, while a zero-length array gives an empty string.
  PasswordArg(JNIEnv* env, jcharArray chars) : present_(chars != nullptr) {
    if (!present_) return;
    // The UTF-16 units are copied into a local vector so that copy can be wiped once it has been
    // converted; the Java array itself is left as it is.
    std::vector<char16_t> units(static_cast<std::size_t>(env->GetArrayLength(chars)));
    env->GetCharArrayRegion(chars, 0, static_cast<jsize>(units.size()),
                            reinterpret_cast<jchar*>(units.data()));
    // If the conversion throws, the catch wipes the UTF-16 copy before rethrowing, so a failed
    // conversion does not leave the password in freed memory; the success path wipes it right
    // after converting.
    try {
      text_ = qel::javaCharsToNative(units.data(), units.size());
    } catch (...) {
      qel::secureWipe(units.data(), units.size() * sizeof(char16_t));
      throw;
    }
    qel::secureWipe(units.data(), units.size() * sizeof(char16_t));
  }
  // The destructor wipes the converted text, and it also runs when the caller's guarded lambda is
  // left by an exception after construction.
  ~PasswordArg() { qel::secureWipe(text_); }
  PasswordArg(const PasswordArg&) = delete;
  PasswordArg& operator=(const PasswordArg&) = delete;

  // The pointer refers into text_ and is valid only while this object lives; in setUser the object
  // outlives the setUser call.
  const char* cStrOrNull() const { return present_ ? text_.c_str() : nullptr; }

 private:
  bool present_;
  std::string text_;
};

}  // namespace

extern "C" {

// Returns the new engine's handle, which every other call in this class takes as h.
JNIEXPORT jint JNICALL Java_com_corvane_core_util_jni_NativeProcessMgt_open(JNIEnv* env, jclass) {
  return openEngine<ProcessMgt>(env, kFamily);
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
    // The converted name is a temporary that lasts until the end of this statement, so
    // setProcessName gets a pointer that stays valid during its call.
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
  // The boolean goes through flag, so the engine sees exactly 0 or 1.
  guardedVoid(env, kWhere, [&] { processOf(env, h, kWhere)->runWithWait(flag(wait)); });
}

JNIEXPORT jint JNICALL Java_com_corvane_core_util_jni_NativeProcessMgt_runProcess(JNIEnv* env,
                                                                                  jclass, jint h) {
  static constexpr const char* kWhere = "NativeProcessMgt.runProcess";
  return guarded(env, kWhere, jint{-1}, [&] {
    ProcessMgt* process = processOf(env, h, kWhere);
    // Both checks run before the blocking call. A program still running from start, or a stream
    // redirected to a pipe, makes this call fail with IllegalStateException instead of launching,
    // because pipes reach Java only through start.
    if (process->launchBusy() != 0) {
      raise(env, "java/lang/IllegalStateException",
            std::string(kWhere) + ": the program started before is still running");
    }
    if (process->pipesRequested() != 0) {
      raise(env, "java/lang/IllegalStateException",
            std::string(kWhere) +
                ": a stream is redirected to a pipe, which only start() hands over");
    }
    // Blocks until the child ends; its return value goes to Java unchanged.
    return process->runProcess();
  });
}

JNIEXPORT void JNICALL Java_com_corvane_core_util_jni_NativeProcessMgt_setCommandLine(
    JNIEnv* env, jclass, jint h, jstring commandLine) {
  static constexpr const char* kWhere = "NativeProcessMgt.setCommandLine";
  guardedVoid(env, kWhere, [&] {
    ProcessMgt* process = processOf(env, h, kWhere);
    // A null commandLine reaches the engine as a null pointer rather than as an empty string.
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
    // For example, a Java -1 becomes 0xFFFFFFFF, that is 4294967295 milliseconds, not a negative
    // limit.
    processOf(env, h, kWhere)->setTimeLimit(static_cast<std::uint32_t>(millisBits));
  });
}

JNIEXPORT void JNICALL Java_com_corvane_core_util_jni_NativeProcessMgt_setPriority(
    JNIEnv* env, jclass, jint h, jint priorityClassBits) {
  static constexpr const char* kWhere = "NativeProcessMgt.setPriority";
  guardedVoid(env, kWhere, [&] {
    // The Java int's bits become the unsigned priority class unchanged, so -1 becomes 0xFFFFFFFF;
    // no range is checked here.
    processOf(env, h, kWhere)->setPriorityClass(static_cast<unsigned>(priorityClassBits));
  });
}

JNIEXPORT void JNICALL Java_com_corvane_core_util_jni_NativeProcessMgt_setNewProcessGroup(
    JNIEnv* env, jclass, jint h, jboolean on) {
  static constexpr const char* kWhere = "NativeProcessMgt.setNewProcessGroup";
  guardedVoid(env, kWhere, [&] { processOf(env, h, kWhere)->setNewProcessGroup(flag(on)); });
}

JNIEXPORT void JNICALL Java_com_corvane_core_util_jni_NativeProcessMgt_setUser(
    JNIEnv* env, jclass, jint h, jstring user, jstring domain, jcharArray password) {
  static constexpr const char* kWhere = "NativeProcessMgt.setUser";
  guardedVoid(env, kWhere, [&] {
    ProcessMgt* process = processOf(env, h, kWhere);
    // A null user is reported as a null argument. Domain and password may be null, and then they
    // reach the engine as null pointers.
    if (user == nullptr) raiseNull(env, kWhere, "user");
    const std::optional<std::string> nativeUser = nativeText(env, user, kWhere, "user");
    const std::optional<std::string> nativeDomain = nativeText(env, domain, kWhere, "domain");
    // Declared after the two texts, secret is destroyed first when the lambda ends, which wipes
    // the password right after setUser has used it.
    const PasswordArg secret(env, password);
    process->setUser(nativeUser->c_str(), cStrOrNull(nativeDomain), secret.cStrOrNull());
  });
}

JNIEXPORT void JNICALL Java_com_corvane_core_util_jni_NativeProcessMgt_setUserWithPasswordFrom(
    JNIEnv* env, jclass, jint h, jstring user, jstring domain, jint fd) {
  static constexpr const char* kWhere = "NativeProcessMgt.setUserWithPasswordFrom";
  guardedVoid(env, kWhere, [&] {
    ProcessMgt* process = processOf(env, h, kWhere);
    if (user == nullptr) raiseNull(env, kWhere, "user");
    const std::optional<std::string> nativeUser = nativeText(env, user, kWhere, "user");
    const std::optional<std::string> nativeDomain = nativeText(env, domain, kWhere, "domain");
    // The engine reads the password line from descriptor fd itself; only its result code comes
    // back here to be mapped to an exception.
    const int read =
        process->setUserWithPasswordFrom(nativeUser->c_str(), cStrOrNull(nativeDomain), fd);
    // Names the descriptor in every message below; for example, fd 3 gives "descriptor 3".
    const std::string source = "descriptor " + std::to_string(fd);
    switch (read) {
      case ProcessMgt::pwRead:
        break;
      case ProcessMgt::pwNotOpen:
        raise(env, "java/lang/IllegalArgumentException", source + " is not open");
      case ProcessMgt::pwTooLong:
        raise(env, "java/lang/IllegalArgumentException",
              "the password line on " + source + " is longer than " +
                  std::to_string(ProcessMgt::kMaxPasswordBytes) + " bytes");
      case ProcessMgt::pwHasNul:
        raise(env, "java/lang/IllegalArgumentException",
              "the password line on " + source + " contains a NUL byte");
      // Any result other than the four named ones is treated as a failed read and reported as
      // IOException, together with the system's text for its last error.
      default:
        raise(env, "java/io/IOException",
              "cannot read the password from " + source + ": " +
                  qel::port::systemErrorText(qel::port::lastSystemError()));
    }
  });
}

JNIEXPORT void JNICALL Java_com_corvane_core_util_jni_NativeProcessMgt_useDefaultUser(JNIEnv* env,
                                                                                      jclass,
                                                                                      jint h,
                                                                                      jboolean on) {
  static constexpr const char* kWhere = "NativeProcessMgt.useDefaultUser";
  guardedVoid(env, kWhere, [&] { processOf(env, h, kWhere)->setUseDefaultUser(flag(on)); });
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
    // The whole dump is collected in memory first and then handed to Java as one string.
    process->dump("", 0, out);
    const std::string text = out.str();
    // Names and messages in the locale's code set: the system's text.
    return newSystemString(env, text.data(), text.size());
  });
}

JNIEXPORT void JNICALL Java_com_corvane_core_util_jni_NativeProcessMgt_setRedirect(
    JNIEnv* env, jclass, jint h, jint stream, jint kind, jstring path) {
  static constexpr const char* kWhere = "NativeProcessMgt.setRedirect";
  guardedVoid(env, kWhere, [&] {
    ProcessMgt* process = processOf(env, h, kWhere);
    // kind is checked against the range 0 to kAppendFile before the cast, so only those values are
    // cast to Redirect; stream is passed on without a check here.
    if (kind < 0 || kind > static_cast<jint>(ProcessMgt::Redirect::kAppendFile)) {
      raise(env, "java/lang/IllegalArgumentException", std::string(kWhere) + ": unknown kind");
    }
    // A null path reaches the engine as a null pointer.
    process->setRedirect(stream, static_cast<ProcessMgt::Redirect>(kind),
                         cStrOrNull(nativeText(env, path, kWhere, "path")));
  });
}

JNIEXPORT void JNICALL Java_com_corvane_core_util_jni_NativeProcessMgt_setRedirectErrorStream(
    JNIEnv* env, jclass, jint h, jboolean on) {
  static constexpr const char* kWhere = "NativeProcessMgt.setRedirectErrorStream";
  guardedVoid(env, kWhere, [&] { processOf(env, h, kWhere)->setRedirectErrorStream(flag(on)); });
}

JNIEXPORT void JNICALL Java_com_corvane_core_util_jni_NativeProcessMgt_setSearchPath(JNIEnv* env,
                                                                                     jclass, jint h,
                                                                                     jboolean on) {
  static constexpr const char* kWhere = "NativeProcessMgt.setSearchPath";
  guardedVoid(env, kWhere, [&] { processOf(env, h, kWhere)->setSearchPath(flag(on)); });
}

JNIEXPORT void JNICALL Java_com_corvane_core_util_jni_NativeProcessMgt_setEnvironment(
    JNIEnv* env, jclass, jint h, jobjectArray puts, jobjectArray removes) {
  static constexpr const char* kWhere = "NativeProcessMgt.setEnvironment";
  guardedVoid(env, kWhere, [&] {
    ProcessMgt* process = processOf(env, h, kWhere);
    // Converts one Java String[] into native-code-set strings. A null array counts as empty, and a
    // null element is reported under the array's name, puts or removes.
    const auto texts = [&](jobjectArray array, const char* argName) {
      std::vector<std::string> out;
      const jsize n = array != nullptr ? env->GetArrayLength(array) : 0;
      out.reserve(static_cast<std::size_t>(n));
      for (jsize i = 0; i < n; ++i) {
        auto* item = static_cast<jstring>(env->GetObjectArrayElement(array, i));
        if (item == nullptr) raiseNull(env, kWhere, argName);
        out.push_back(*nativeText(env, item, kWhere, argName));
        // Each element's local reference is freed inside the loop, so a long array does not pile
        // up local references.
        env->DeleteLocalRef(item);
      }
      return out;
    };
    // Both lists are built in full before the engine sees either of them.
    process->setEnvironmentEdits(texts(puts, "puts"), texts(removes, "removes"));
  });
}

// {pid, wait handle, stdin, stdout, stderr} of the started program; null
// when it could not be started (startFailure says why).
JNIEXPORT jlongArray JNICALL Java_com_corvane_core_util_jni_NativeProcessMgt_start(JNIEnv* env,
                                                                                   jclass, jint h) {
  static constexpr const char* kWhere = "NativeProcessMgt.start";
  return guarded(env, kWhere, jlongArray{}, [&]() -> jlongArray {
    ProcessMgt* process = processOf(env, h, kWhere);
    ProcessMgt::StartedStreams streams;
    // kBusy becomes IllegalStateException and kFailed becomes a null result; only kStarted goes on
    // to build the array, and streams is read only in that case.
    switch (process->start(&streams)) {
      case ProcessMgt::StartResult::kBusy:
        raise(env, "java/lang/IllegalStateException",
              std::string(kWhere) + ": the program started before is still running");
      case ProcessMgt::StartResult::kFailed:
        return nullptr;
      case ProcessMgt::StartResult::kStarted:
        break;
    }
    // The wait handle and the stream ends are widened to jlong as integers, so Java receives them
    // as plain numbers.
    const jlong values[5] = {process->latestProcessId(),
                             static_cast<jlong>(process->startedWaitHandle()),
                             static_cast<jlong>(streams.input), static_cast<jlong>(streams.output),
                             static_cast<jlong>(streams.error)};
    jlongArray result = env->NewLongArray(5);
    if (result == nullptr) {
      // The program runs; its pipes must not outlive the failed hand-over.
      for (const std::intptr_t end : {streams.input, streams.output, streams.error}) {
        qel::port::closeStream(end);
      }
      // JNI leaves an OutOfMemoryError pending when NewLongArray returns null, so this throw
      // reports that exception instead of raising a new one.
      throw JavaExceptionPending{};
    }
    env->SetLongArrayRegion(result, 0, 5, values);
    return result;
  });
}

JNIEXPORT jstring JNICALL Java_com_corvane_core_util_jni_NativeProcessMgt_startFailure(JNIEnv* env,
                                                                                       jclass,
                                                                                       jint h) {
  static constexpr const char* kWhere = "NativeProcessMgt.startFailure";
  return guarded(env, kWhere, jstring{}, [&] {
    // The engine's text is referenced, not copied, and it is converted before this lambda returns.
    const std::string& text = processOf(env, h, kWhere)->startFailure();
    return newSystemString(env, text.data(), text.size());
  });
}

JNIEXPORT jlong JNICALL Java_com_corvane_core_util_jni_NativeProcessMgt_getProcessId(JNIEnv* env,
                                                                                     jclass,
                                                                                     jint h) {
  static constexpr const char* kWhere = "NativeProcessMgt.getProcessId";
  return guarded(env, kWhere, jlong{-1},
                 [&] { return static_cast<jlong>(processOf(env, h, kWhere)->latestProcessId()); });
}

JNIEXPORT void JNICALL Java_com_corvane_core_util_jni_NativeProcessMgt_terminate(JNIEnv* env,
                                                                                 jclass, jint h) {
  static constexpr const char* kWhere = "NativeProcessMgt.terminate";
  guardedVoid(env, kWhere, [&] { processOf(env, h, kWhere)->terminate(); });
}

// The exit code's bits (0 to 0xFFFFFFFF) once the started program has been
// collected; -1 while it runs.
JNIEXPORT jlong JNICALL Java_com_corvane_core_util_jni_NativeProcessMgt_collectStarted(JNIEnv* env,
                                                                                       jclass,
                                                                                       jint h) {
  static constexpr const char* kWhere = "NativeProcessMgt.collectStarted";
  return guarded(env, kWhere, jlong{-1}, [&] {
    std::uint32_t code = 0;
    // The code is widened through its unsigned type, so every exit code stays non-negative and
    // distinct from -1: an exit code of 0xFFFFFFFF arrives as 4294967295, not as -1.
    return processOf(env, h, kWhere)->collectStarted(&code) ? static_cast<jlong>(code) : jlong{-1};
  });
}

JNIEXPORT void JNICALL Java_com_corvane_core_util_jni_NativeProcessMgt_expireStarted(JNIEnv* env,
                                                                                     jclass,
                                                                                     jint h) {
  static constexpr const char* kWhere = "NativeProcessMgt.expireStarted";
  guardedVoid(env, kWhere, [&] { processOf(env, h, kWhere)->expireStarted(); });
}

JNIEXPORT jboolean JNICALL Java_com_corvane_core_util_jni_NativeProcessMgt_signalStarted(
    JNIEnv* env, jclass, jint h, jboolean forcibly) {
  static constexpr const char* kWhere = "NativeProcessMgt.signalStarted";
  return guarded(env, kWhere, jboolean{JNI_FALSE}, [&] {
    // Any nonzero forcibly counts as true.
    const auto result = processOf(env, h, kWhere)->signalStarted(forcibly != JNI_FALSE);
    // Only kKilled maps to true; every other KillResult gives false, so Java cannot tell those
    // other outcomes apart.
    return result == qel::port::ChildProcess::KillResult::kKilled ? JNI_TRUE : JNI_FALSE;
  });
}

}  // extern "C"
