// JNI entry points of com.corvane.core.util.jni.NativeCypher.
#include "com_corvane_core_util_jni_NativeCypher.h"
#include "jni/JniSupport.h"
#include "services/Cypher.h"

using qel::Cypher;
using qel::EngineFamily;
using namespace qel::jni;

namespace {

// Keeps these handles apart from the checksum family, so a digest handle passed here raises
// IllegalStateException.
constexpr EngineFamily kFamily = EngineFamily::kCypher;

Cypher* cypherOf(JNIEnv* env, jint h, const char* where) {
  return engineOf<Cypher>(env, h, kFamily, where);
}

// Modified UTF-8 holds no zero byte (U+0000 is written as C0 80), so building the MString from the
// NUL-terminated data keeps the whole argument.
MString textOf(const Utf8Arg& arg) { return MString(arg.data()); }

// A scrambled form, or IllegalArgumentException when the engine refused the
// input (an empty form is never a valid result of these operations).
jbyteArray formOrRefusal(JNIEnv* env, const MString& form, const char* where, const char* why) {
  // An empty form stands for the engine's refusal, so it becomes IllegalArgumentException with why
  // after where; any other form goes back as a byte[] ending in one zero byte.
  if (form.isEmpty())
    raise(env, "java/lang/IllegalArgumentException", std::string(where) + ": " + why);
  return newTextBytes(env, form);
}

}  // namespace

extern "C" {

JNIEXPORT jint JNICALL Java_com_corvane_core_util_jni_NativeCypher_open(JNIEnv* env, jclass) {
  // Returns 0 when the engine cannot be made or the table is full; close ignores 0.
  return openEngine<Cypher>(env, kFamily);
}

JNIEXPORT void JNICALL Java_com_corvane_core_util_jni_NativeCypher_close(JNIEnv* env, jclass,
                                                                         jint h) {
  closeEngine(env, h, kFamily, "NativeCypher.close");
}

JNIEXPORT jbyteArray JNICALL Java_com_corvane_core_util_jni_NativeCypher_encrypt(JNIEnv* env,
                                                                                 jclass, jint h,
                                                                                 jstring text) {
  static constexpr const char* kWhere = "NativeCypher.encrypt";
  // Unlike the password forms, scramble is given the exact byte count, and its result goes back
  // with no refusal check.
  return guarded(env, kWhere, jbyteArray{}, [&] {
    Cypher* cypher = cypherOf(env, h, kWhere);
    Utf8Arg arg(env, text, kWhere, "text");
    return newTextBytes(env, cypher->scramble(arg.data(), arg.size()));
  });
}

JNIEXPORT jbyteArray JNICALL Java_com_corvane_core_util_jni_NativeCypher_encryptPw(
    JNIEnv* env, jclass, jint h, jstring password) {
  static constexpr const char* kWhere = "NativeCypher.encryptPw";
  return guarded(env, kWhere, jbyteArray{}, [&] {
    Cypher* cypher = cypherOf(env, h, kWhere);
    Utf8Arg arg(env, password, kWhere, "password");
    // encryptPw gets the text as an MString, and an empty result raises IllegalArgumentException
    // instead of returning an empty array.
    return formOrRefusal(env, cypher->encryptPw(textOf(arg)), kWhere,
                         "password does not fit the 40-character password form");
  });
}

JNIEXPORT jbyteArray JNICALL Java_com_corvane_core_util_jni_NativeCypher_encryptUnPw(
    JNIEnv* env, jclass, jint h, jstring userName, jstring password) {
  static constexpr const char* kWhere = "NativeCypher.encryptUnPw";
  return guarded(env, kWhere, jbyteArray{}, [&] {
    Cypher* cypher = cypherOf(env, h, kWhere);
    Utf8Arg user(env, userName, kWhere, "userName");
    // Both arguments are converted before encryptUnPw runs, so a null password raises
    // NullPointerException naming password even when userName is valid.
    Utf8Arg pw(env, password, kWhere, "password");
    return formOrRefusal(env, cypher->encryptUnPw(textOf(user), textOf(pw)), kWhere,
                         "user name or password does not fit the pair form");
  });
}

JNIEXPORT jstring JNICALL Java_com_corvane_core_util_jni_NativeCypher_decrypt(JNIEnv* env, jclass,
                                                                              jint h,
                                                                              jbyteArray bytes) {
  static constexpr const char* kWhere = "NativeCypher.decrypt";
  return guarded(env, kWhere, jstring{}, [&] {
    Cypher* cypher = cypherOf(env, h, kWhere);
    // byteArrayText stops at the first zero byte, which drops the terminating zero that
    // newTextBytes appended to the form encrypt returned; a null array raises NullPointerException
    // naming scrambled.
    const std::string text = byteArrayText(env, bytes, kWhere, "scrambled");
    // newString keeps valid modified UTF-8 byte for byte, so text that encrypt took from Java
    // comes back unchanged, including U+0000 and lone surrogates.
    return newString(env, cypher->unscramble(text.data(), text.size()));
  });
}

JNIEXPORT jstring JNICALL Java_com_corvane_core_util_jni_NativeCypher_decryptPw(JNIEnv* env, jclass,
                                                                                jint h,
                                                                                jbyteArray bytes) {
  static constexpr const char* kWhere = "NativeCypher.decryptPw";
  return guarded(env, kWhere, jstring{}, [&] {
    Cypher* cypher = cypherOf(env, h, kWhere);
    const std::string text = byteArrayText(env, bytes, kWhere, "scrambled");
    // decryptPw is given an MString built from the NUL-terminated copy, so it never sees bytes
    // past the first zero.
    return newString(env, cypher->decryptPw(MString(text.c_str())));
  });
}

JNIEXPORT void JNICALL Java_com_corvane_core_util_jni_NativeCypher_decryptUnPw(JNIEnv* env, jclass,
                                                                               jint h,
                                                                               jbyteArray bytes) {
  static constexpr const char* kWhere = "NativeCypher.decryptUnPw";
  guardedVoid(env, kWhere, [&] {
    Cypher* cypher = cypherOf(env, h, kWhere);
    const std::string text = byteArrayText(env, bytes, kWhere, "scrambled");
    // Nothing is returned to Java here; userName and password below read the same engine through
    // this handle.
    cypher->decryptUnPw(MString(text.c_str()));
  });
}

JNIEXPORT jstring JNICALL Java_com_corvane_core_util_jni_NativeCypher_userName(JNIEnv* env, jclass,
                                                                               jint h) {
  static constexpr const char* kWhere = "NativeCypher.userName";
  // The name as the engine holds it, under newString's rule, so Java's own text comes back exact.
  return guarded(env, kWhere, jstring{},
                 [&] { return newString(env, cypherOf(env, h, kWhere)->userName()); });
}

JNIEXPORT jstring JNICALL Java_com_corvane_core_util_jni_NativeCypher_password(JNIEnv* env, jclass,
                                                                               jint h) {
  static constexpr const char* kWhere = "NativeCypher.password";
  return guarded(env, kWhere, jstring{},
                 [&] { return newString(env, cypherOf(env, h, kWhere)->password()); });
}

JNIEXPORT jstring JNICALL Java_com_corvane_core_util_jni_NativeCypher_erasePw(JNIEnv* env, jclass,
                                                                              jint h, jstring s) {
  static constexpr const char* kWhere = "NativeCypher.erasePw";
  return guarded(env, kWhere, jstring{}, [&] {
    cypherOf(env, h, kWhere);  // the engine is not used, but the handle must be live
    Utf8Arg arg(env, s, kWhere, "text");
    // erasePw is static; its result goes back under the same modified UTF-8 rule as decrypt.
    return newString(env, Cypher::erasePw(textOf(arg)));
  });
}

JNIEXPORT jint JNICALL Java_com_corvane_core_util_jni_NativeCypher_length(JNIEnv* env, jclass,
                                                                          jbyteArray bytes) {
  static constexpr const char* kWhere = "NativeCypher.length";
  return guarded(env, kWhere, jint{0}, [&] {
    const std::string text = byteArrayText(env, bytes, kWhere, "scrambled");
    // This call takes no handle, because storedLength is static, so it works without open; the
    // byte count it returns is narrowed to jint, and a null array raises NullPointerException
    // naming scrambled.
    return static_cast<jint>(
        Cypher::storedLength(reinterpret_cast<const std::int8_t*>(text.data()), text.size()));
  });
}

JNIEXPORT jboolean JNICALL Java_com_corvane_core_util_jni_NativeCypher_passwordRestoresExactly(
    JNIEnv* env, jclass, jstring password) {
  static constexpr const char* kWhere = "NativeCypher.passwordRestoresExactly";
  return guarded(env, kWhere, jboolean{JNI_FALSE}, [&] {
    Utf8Arg arg(env, password, kWhere, "password");
    // The view carries the exact byte count of the modified UTF-8 form, the same bytes that
    // encryptPw receives through textOf.
    return static_cast<jboolean>(
        Cypher::passwordRestoresExactly(std::string_view(arg.data(), arg.size())) ? JNI_TRUE
                                                                                  : JNI_FALSE);
  });
}

}  // extern "C"
