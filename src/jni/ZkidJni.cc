// JNI entry points of com.corvane.core.zkid.ZKID (no handle: each call builds
// its own engines).
#include <vector>

#include "com_corvane_core_zkid_ZKID.h"
#include "jni/JniSupport.h"
#include "services/ZkidCalls.h"

using namespace qel::jni;
namespace zkid = qel::zkid;

namespace {

// Every GID crosses the boundary as a 16-byte byte[]; gidArray, GidArg and the getManyGID batch
// buffer all size their copies by this one constant.
constexpr int kGidSize = 16;

jbyteArray gidArray(JNIEnv* env, const unsigned char* gid) {
  jbyteArray a = env->NewByteArray(kGidSize);
  // A null array means allocation failed and the JVM already holds the exception, so unwinding
  // with JavaExceptionPending leaves it to the guarded wrapper.
  if (a == nullptr) throw JavaExceptionPending{};
  env->SetByteArrayRegion(a, 0, kGidSize, reinterpret_cast<const jbyte*>(gid));
  return a;
}

// The first 16 bytes of a byte[] (fewer when it is shorter); n is the number
// copied, 0 for null.
struct GidArg {
  unsigned char bytes[kGidSize] = {};
  std::size_t n = 0;

  GidArg(JNIEnv* env, jbyteArray a) {
    if (a == nullptr) return;
    const jsize len = env->GetArrayLength(a);
    // The copy is capped at 16 bytes. For example, a 10-byte array gives n = 10 with bytes 10..15
    // still zero, so callees must judge length by n, not by the buffer.
    n = static_cast<std::size_t>(len < kGidSize ? len : kGidSize);
    env->GetByteArrayRegion(a, 0, static_cast<jsize>(n), reinterpret_cast<jbyte*>(bytes));
    // A failed region copy leaves a Java exception pending, and unwinding here keeps the callee
    // from running on half-copied bytes.
    if (env->ExceptionCheck()) throw JavaExceptionPending{};
  }
};

// An object array whose elements are created one by one, each local
// reference dropped as soon as it is stored.
jobjectArray newArray(JNIEnv* env, const char* elementClass, jsize n) {
  jclass cls = env->FindClass(elementClass);
  if (cls == nullptr) throw JavaExceptionPending{};
  jobjectArray array = env->NewObjectArray(n, cls, nullptr);
  // The class reference is needed only to create the array, so it is dropped at once. Every
  // element starts null until store fills it.
  env->DeleteLocalRef(cls);
  if (array == nullptr) throw JavaExceptionPending{};
  return array;
}

void store(JNIEnv* env, jobjectArray array, jsize i, jobject element) {
  env->SetObjectArrayElement(array, i, element);
  // Deleting each element's local reference right after storing it keeps a loop over many
  // thousands of elements from exhausting the local reference table.
  env->DeleteLocalRef(element);
}

// Identifiers are made in batches so that a huge count never needs one huge
// native buffer besides the Java array itself.
constexpr int kBatch = 1024;

}  // namespace

extern "C" {

// The digits go into the caller's array, which Java turns into the String.
JNIEXPORT jboolean JNICALL Java_com_corvane_core_zkid_ZKID_getOneText(JNIEnv* env, jclass,
                                                                      jbyteArray out) {
  static constexpr const char* kWhere = "ZKID.getOne";
  return guarded(env, kWhere, jboolean{JNI_FALSE}, [&] {
    // Only a null out array is an error. A short one is caught later by SetByteArrayRegion.
    if (out == nullptr) raiseNull(env, kWhere, "text");
    qel::UuidText text;
    // When generation fails, out is left untouched and Java receives false.
    if (!zkid::getOne(text)) return jboolean{JNI_FALSE};
    // Range-checked by the JVM: a short array raises ArrayIndexOutOfBoundsException.
    env->SetByteArrayRegion(out, 0, static_cast<jsize>(qel::kUuidTextLength),
                            reinterpret_cast<const jbyte*>(text.chars));
    return jboolean{JNI_TRUE};
  });
}

JNIEXPORT jobjectArray JNICALL Java_com_corvane_core_zkid_ZKID_getMany(JNIEnv* env, jclass,
                                                                       jint count) {
  return guarded(env, "ZKID.getMany", jobjectArray{}, [&]() -> jobjectArray {
    // A count of 0 or less yields null here, while getManyGID returns an empty array for 0.
    if (count < 1) return nullptr;
    jobjectArray array = newArray(env, "java/lang/String", count);
    // The buffer holds at most kBatch texts. For count 2500 it holds 1024, and the loop fills it
    // in rounds of 1024, 1024 and 452.
    std::vector<qel::UuidText> batch(static_cast<std::size_t>(count < kBatch ? count : kBatch));
    for (jint done = 0; done < count;) {
      const int n = count - done < kBatch ? count - done : kBatch;
      zkid::getMany(batch.data(), n);
      for (int i = 0; i < n; ++i, ++done) {
        // An entry whose text starts with '\0' is skipped, so that slot of the Java array stays
        // null.
        if (batch[i].chars[0] != '\0') store(env, array, done, newAsciiString(env, batch[i].chars));
      }
    }
    return array;
  });
}

JNIEXPORT jboolean JNICALL Java_com_corvane_core_zkid_ZKID_validateUUID(JNIEnv* env, jclass,
                                                                        jstring text) {
  static constexpr const char* kWhere = "ZKID.validateUUID";
  return guarded(env, kWhere, jboolean{JNI_FALSE}, [&] {
    // A null string is reported as invalid rather than raising an exception.
    if (text == nullptr) return jboolean{JNI_FALSE};
    Utf8Arg arg(env, text, kWhere, "text");
    return zkid::validateUuid(arg.data()) ? jboolean{JNI_TRUE} : jboolean{JNI_FALSE};
  });
}

JNIEXPORT jbyteArray JNICALL Java_com_corvane_core_zkid_ZKID_getOneGID(JNIEnv* env, jclass) {
  return guarded(env, "ZKID.getOneGID", jbyteArray{}, [&]() -> jbyteArray {
    unsigned char gid[kGidSize];
    // When getOneGid reports failure, Java receives null instead of an array.
    return zkid::getOneGid(gid) ? gidArray(env, gid) : nullptr;
  });
}

JNIEXPORT jobjectArray JNICALL Java_com_corvane_core_zkid_ZKID_getManyGID(JNIEnv* env, jclass,
                                                                          jint count) {
  return guarded(env, "ZKID.getManyGID", jobjectArray{}, [&]() -> jobjectArray {
    // Only negative counts give null; a count of 0 returns an empty byte[][].
    if (count < 0) return nullptr;
    jobjectArray array = newArray(env, "[B", count);
    // The buffer is always a full batch of 16 × 1024 = 16384 bytes, whatever the count.
    std::vector<unsigned char> batch(kGidSize * static_cast<std::size_t>(kBatch));
    for (jint done = 0; done < count;) {
      const int n = count - done < kBatch ? count - done : kBatch;
      zkid::getManyGid(batch.data(), n);
      for (int i = 0; i < n; ++i, ++done) {
        // GID i of the batch starts at byte 16·i, and done indexes the whole Java array across
        // batches.
        store(env, array, done, gidArray(env, &batch[kGidSize * static_cast<std::size_t>(i)]));
      }
    }
    return array;
  });
}

JNIEXPORT jboolean JNICALL Java_com_corvane_core_zkid_ZKID_validateGID(JNIEnv* env, jclass,
                                                                       jbyteArray bytes) {
  return guarded(env, "ZKID.validateGID", jboolean{JNI_FALSE}, [&] {
    GidArg gid(env, bytes);
    // Passing n lets validateGid reject a null or short array (n below 16) instead of reading zero
    // padding as real bytes.
    return zkid::validateGid(gid.bytes, gid.n) ? jboolean{JNI_TRUE} : jboolean{JNI_FALSE};
  });
}

JNIEXPORT jstring JNICALL Java_com_corvane_core_zkid_ZKID_stringFromGID(JNIEnv* env, jclass,
                                                                        jbyteArray bytes) {
  return guarded(env, "ZKID.stringFromGID", jstring{}, [&]() -> jstring {
    GidArg gid(env, bytes);
    qel::UuidText text;
    // A conversion failure gives null; otherwise the text is built as an ASCII Java string.
    return zkid::stringFromGid(gid.bytes, gid.n, text) ? newAsciiString(env, text.chars) : nullptr;
  });
}

JNIEXPORT jbyteArray JNICALL Java_com_corvane_core_zkid_ZKID_gidFromString(JNIEnv* env, jclass,
                                                                           jstring text) {
  static constexpr const char* kWhere = "ZKID.gidFromString";
  return guarded(env, kWhere, jbyteArray{}, [&]() -> jbyteArray {
    // A null string yields null rather than an exception.
    if (text == nullptr) return nullptr;
    Utf8Arg arg(env, text, kWhere, "text");
    unsigned char gid[kGidSize];
    return zkid::gidFromString(arg.data(), gid) ? gidArray(env, gid) : nullptr;
  });
}

JNIEXPORT jint JNICALL Java_com_corvane_core_zkid_ZKID_getHashCode(JNIEnv* env, jclass,
                                                                   jbyteArray bytes) {
  static constexpr const char* kWhere = "ZKID.getHashCode";
  return guarded(env, kWhere, jint{0}, [&] {
    GidArg gid(env, bytes);
    std::int32_t hash = 0;
    // The hash has no value to fall back on, so a GID that hashCode rejects (for example, fewer
    // than 16 bytes) raises IllegalArgumentException.
    if (!zkid::hashCode(gid.bytes, gid.n, hash)) {
      raise(env, "java/lang/IllegalArgumentException",
            std::string(kWhere) + ": a GID needs 16 bytes");
    }
    return static_cast<jint>(hash);
  });
}

}  // extern "C"
