// JNI entry points of com.corvane.core.util.jni.NativeRandNum.
#include "com_corvane_core_util_jni_NativeRandNum.h"
#include "jni/JniSupport.h"
#include "services/RandNum.h"

using qel::EngineFamily;
using qel::RandNum;
using namespace qel::jni;

namespace {

constexpr EngineFamily kFamily = EngineFamily::kRandNum;

RandNum* randOf(JNIEnv* env, jint h, const char* where) {
  return engineOf<RandNum>(env, h, kFamily, where);
}

// Limits are unsigned 32-bit values; Java ints carry their bit patterns.
std::uint32_t bits(jint v) { return static_cast<std::uint32_t>(v); }

}  // namespace

extern "C" {

JNIEXPORT jint JNICALL Java_com_corvane_core_util_jni_NativeRandNum_open(JNIEnv* env, jclass) {
  return openEngine<RandNum>(env, kFamily);
}

JNIEXPORT void JNICALL Java_com_corvane_core_util_jni_NativeRandNum_close(JNIEnv* env, jclass,
                                                                          jint h) {
  closeEngine(env, h, kFamily, "NativeRandNum.close");
}

JNIEXPORT void JNICALL Java_com_corvane_core_util_jni_NativeRandNum_limit(JNIEnv* env, jclass,
                                                                          jint h, jint lower,
                                                                          jint upper) {
  static constexpr const char* kWhere = "NativeRandNum.limit";
  guardedVoid(env, kWhere, [&] { randOf(env, h, kWhere)->limit(bits(lower), bits(upper)); });
}

JNIEXPORT void JNICALL Java_com_corvane_core_util_jni_NativeRandNum_lower(JNIEnv* env, jclass,
                                                                          jint h, jint value) {
  static constexpr const char* kWhere = "NativeRandNum.lower";
  guardedVoid(env, kWhere, [&] { randOf(env, h, kWhere)->lower(bits(value)); });
}

JNIEXPORT void JNICALL Java_com_corvane_core_util_jni_NativeRandNum_upper(JNIEnv* env, jclass,
                                                                          jint h, jint value) {
  static constexpr const char* kWhere = "NativeRandNum.upper";
  guardedVoid(env, kWhere, [&] { randOf(env, h, kWhere)->upper(bits(value)); });
}

JNIEXPORT void JNICALL Java_com_corvane_core_util_jni_NativeRandNum_seed(JNIEnv* env, jclass,
                                                                         jint h, jboolean force) {
  static constexpr const char* kWhere = "NativeRandNum.seed";
  // The boolean's byte value is the force flag: only JNI_TRUE (1) reseeds.
  guardedVoid(env, kWhere, [&] { randOf(env, h, kWhere)->seed(force); });
}

JNIEXPORT jint JNICALL Java_com_corvane_core_util_jni_NativeRandNum_rVal(JNIEnv* env, jclass,
                                                                         jint h) {
  static constexpr const char* kWhere = "NativeRandNum.rVal";
  return guarded(env, kWhere, jint{0}, [&] { return randOf(env, h, kWhere)->rVal(); });
}

}  // extern "C"
