// JNI entry points of com.corvane.core.util.jni.NativeRandNum.
#include "com_corvane_core_util_jni_NativeRandNum.h"
#include "jni/JniSupport.h"
#include "services/RandNum.h"

#include <atomic>
#include <cstdint>

using qel::EngineFamily;
using qel::RandNum;
using namespace qel::jni;

namespace {

// The family that every open, close and lookup in this file passes along with the handle.
constexpr EngineFamily kFamily = EngineFamily::kRandNum;

// Resolves a handle to its RandNum. The limit calls and seed use it inside their guard, so a bad
// handle is reported under their own names.
RandNum* randOf(JNIEnv* env, jint h, const char* where) {
  return engineOf<RandNum>(env, h, kFamily, where);
}

// Limits are unsigned 32-bit values; Java ints carry their bit patterns.
std::uint32_t bits(jint v) { return static_cast<std::uint32_t>(v); }

// The engine's stored limits for the Java side, which draws itself: the
// lower limit in the high half, the upper in the low half.
jlong packedLimits(const RandNum& r) {
  // For lower 10 and upper 20 this gives (10 << 32) | 20 = 0x0000000A00000014. A lower limit of
  // 0x80000000 or more makes the jlong negative but keeps every bit.
  return static_cast<jlong>((std::uint64_t{r.lowerLimit()} << 32) | r.upperLimit());
}

}  // namespace

extern "C" {

JNIEXPORT jint JNICALL Java_com_corvane_core_util_jni_NativeRandNum_open(JNIEnv* env, jclass) {
  return openEngine<RandNum>(env, kFamily);
}

JNIEXPORT void JNICALL Java_com_corvane_core_util_jni_NativeRandNum_close(JNIEnv* env, jclass,
                                                                          jint h) {
  closeEngine(env, h, kFamily, "NativeRandNum.close");
}

JNIEXPORT jlong JNICALL Java_com_corvane_core_util_jni_NativeRandNum_limits(JNIEnv* env, jclass,
                                                                            jint h) {
  static constexpr const char* kWhere = "NativeRandNum.limits";
  // Reads the stored limits without changing them.
  return guarded(env, kWhere, jlong{0}, [&] { return packedLimits(*randOf(env, h, kWhere)); });
}

JNIEXPORT jlong JNICALL Java_com_corvane_core_util_jni_NativeRandNum_limit(JNIEnv* env, jclass,
                                                                           jint h, jint lower,
                                                                           jint upper) {
  static constexpr const char* kWhere = "NativeRandNum.limit";
  return guarded(env, kWhere, jlong{0}, [&] {
    // Packs the limits the engine holds after the call, not the arguments as given, so Java draws
    // from whatever the engine stored.
    return packedLimits(randOf(env, h, kWhere)->limit(bits(lower), bits(upper)));
  });
}

JNIEXPORT jlong JNICALL Java_com_corvane_core_util_jni_NativeRandNum_lower(JNIEnv* env, jclass,
                                                                           jint h, jint value) {
  static constexpr const char* kWhere = "NativeRandNum.lower";
  return guarded(env, kWhere, jlong{0},
                 [&] { return packedLimits(randOf(env, h, kWhere)->lower(bits(value))); });
}

JNIEXPORT jlong JNICALL Java_com_corvane_core_util_jni_NativeRandNum_upper(JNIEnv* env, jclass,
                                                                           jint h, jint value) {
  static constexpr const char* kWhere = "NativeRandNum.upper";
  return guarded(env, kWhere, jlong{0},
                 [&] { return packedLimits(randOf(env, h, kWhere)->upper(bits(value))); });
}

JNIEXPORT void JNICALL Java_com_corvane_core_util_jni_NativeRandNum_seed(JNIEnv* env, jclass,
                                                                         jint h, jboolean force) {
  static constexpr const char* kWhere = "NativeRandNum.seed";
  // The boolean's byte value is the force flag: only JNI_TRUE (1) reseeds.
  guardedVoid(env, kWhere, [&] { randOf(env, h, kWhere)->seed(force); });
}

JNIEXPORT jint JNICALL Java_com_corvane_core_util_jni_NativeRandNum_nextShared(JNIEnv* env,
                                                                               jclass) {
  // Uses the shared generator, so no handle is needed; the draw is cast to a jint.
  return guarded(env, "NativeRandNum.nextShared", jint{0},
                 [] { return static_cast<jint>(RandNum::nextShared()); });
}

JNIEXPORT jobject JNICALL Java_com_corvane_core_util_jni_NativeRandNum_sharedGenerator(JNIEnv* env,
                                                                                       jclass) {
  const RandNum::SharedGenerator g = RandNum::sharedGenerator();
  // The direct buffer views g.size bytes of the shared words in place, without a copy, so Java's
  // reads and writes go to the native memory itself. This call is not wrapped in guarded.
  return env->NewDirectByteBuffer(g.words, static_cast<jlong>(g.size));
}

JNIEXPORT jobject JNICALL Java_com_corvane_core_util_jni_NativeRandNum_sharedLock(JNIEnv* env,
                                                                                  jclass) {
  std::atomic<std::uint32_t>* word = RandNum::sharedGenerator().lockWord;
  // A null lock word gives null instead of a buffer; otherwise the buffer spans exactly sizeof
  // *word bytes, the atomic word alone.
  return word == nullptr ? nullptr : env->NewDirectByteBuffer(word, sizeof *word);
}

JNIEXPORT void JNICALL Java_com_corvane_core_util_jni_NativeRandNum_wakeAfterSharedRelease(JNIEnv*,
                                                                                           jclass) {
  // Not wrapped in guarded; the call goes straight to RandNum.
  RandNum::wakeAfterSharedRelease();
}

}  // extern "C"
