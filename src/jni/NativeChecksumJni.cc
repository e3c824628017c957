// JNI entry points of com.corvane.core.util.jni.NativeChecksum.
#include "binding/PackedText.h"
#include "com_corvane_core_util_jni_NativeChecksum.h"
#include "jni/JniSupport.h"
#include "services/QelDigest.h"

#include <cstdint>
#include <cstring>
#include <string>

using qel::EngineFamily;
using qel::QelDigest;
using namespace qel::jni;

namespace {

// Every entry point here passes this family, so findEngine and closeEngine refuse a live handle
// that another family's open returned.
constexpr EngineFamily kFamily = EngineFamily::kChecksum;

// Returns the live digest for h, or raises IllegalStateException through findEngine and throws
// JavaExceptionPending, which the enclosing guarded call turns into its fallback result.
QelDigest* digestOf(JNIEnv* env, jint h, const char* where) {
  return engineOf<QelDigest>(env, h, kFamily, where);
}

// The one-call digest of a Java string, fed piece by piece: the same bytes
// and result as QelDigest::checksum(text) without a copy of the whole text.
// length: the String's length as the Java side passed it.
QelDigest* oneCall(JNIEnv* env, QelDigest* digest, jstring text, jint length, const char* where) {
  // The null check comes before initUpdate, so a null text raises NullPointerException before the
  // digest is touched at all.
  if (text == nullptr) raiseNull(env, where, "text");
  // The three steps repeat the streaming entry points initUpdate, update and endUpdate on this one
  // handle, and leave the result for checksum() or shortChecksum() to read.
  digest->initUpdate();
  // Passing the Java-side length lets a string of up to kPieceUnits units go through one region
  // copy with no length query; a negative length or a larger one makes forEachUtf8Piece ask the
  // JVM, so a length of -1 behaves like the form without a length.
  forEachUtf8Piece(env, text, length, where, "text",
                   [&](const char* p, std::size_t n) { digest->updateText(p, n); });
  digest->endUpdate();
  return digest;
}

// The one-call digest of bytes [offset, offset + length) of an array.
QelDigest* oneCall(JNIEnv* env, QelDigest* digest, jbyteArray bytes, const char* where) {
  // Checked before initUpdate for the same reason as the String form, and before GetArrayLength,
  // which needs a non-null array.
  if (bytes == nullptr) raiseNull(env, where, "bytes");
  digest->initUpdate();
  // updateBytePieces hands this lambda a sink, and the whole array from 0 to its length is
  // streamed in pieces of at most 16384 bytes: a 40000-byte array arrives as 16384, 16384 and
  // 7232.
  digest->updateBytePieces([&](auto&& sink) {
    forEachBytePiece(env, bytes, 0, env->GetArrayLength(bytes), where, "bytes", sink);
  });
  digest->endUpdate();
  return digest;
}

// The result's byte count up to its terminating zero; Java reads that many bytes from the buffer
// that resultText returns.
jint lengthOf(const char* result) { return static_cast<jint>(std::strlen(result)); }

}  // namespace

extern "C" {

// Returns 0 when the engine cannot be made or the handle table is full; close ignores 0, so a
// failed open needs no close.
JNIEXPORT jint JNICALL Java_com_corvane_core_util_jni_NativeChecksum_open(JNIEnv* env, jclass) {
  return openEngine<QelDigest>(env, kFamily);
}

JNIEXPORT void JNICALL Java_com_corvane_core_util_jni_NativeChecksum_close(JNIEnv* env, jclass,
                                                                           jint h) {
  // Not wrapped in guardedVoid: closeEngine is noexcept and raises its own IllegalStateException
  // for a live handle of another family.
  closeEngine(env, h, kFamily, "NativeChecksum.close");
}

JNIEXPORT void JNICALL Java_com_corvane_core_util_jni_NativeChecksum_initUpdate(JNIEnv* env, jclass,
                                                                                jint h) {
  static constexpr const char* kWhere = "NativeChecksum.initUpdate";
  // Starts the streaming sequence that the update entry points feed and endUpdate ends, all on
  // this handle.
  guardedVoid(env, kWhere, [&] { digestOf(env, h, kWhere)->initUpdate(); });
}

JNIEXPORT void JNICALL Java_com_corvane_core_util_jni_NativeChecksum_update__ILjava_lang_String_2(
    JNIEnv* env, jclass, jint h, jstring text) {
  static constexpr const char* kWhere = "NativeChecksum.update";
  guardedVoid(env, kWhere, [&] {
    QelDigest* digest = digestOf(env, h, kWhere);
    // The handle is checked first, so a dead handle reports IllegalStateException even when text
    // is also null.
    if (text == nullptr) raiseNull(env, kWhere, "text");
    // One engine call for the whole text: an empty one has no pieces but is
    // still an update (reported while idle like any other).
    digest->updateTextPieces(
        [&](auto&& sink) { forEachUtf8Piece(env, text, kWhere, "text", sink); });
  });
}

JNIEXPORT void JNICALL Java_com_corvane_core_util_jni_NativeChecksum_update__I_3BII(
    JNIEnv* env, jclass, jint h, jbyteArray bytes, jint offset, jint length) {
  static constexpr const char* kWhere = "NativeChecksum.update";
  guardedVoid(env, kWhere, [&] {
    QelDigest* digest = digestOf(env, h, kWhere);
    // The range is checked before updateBytePieces, so a null array or a range past the end
    // (offset 10 and length 20 on a 25-byte array) raises before the digest receives any update;
    // forEachBytePiece checks the range again inside.
    checkByteRange(env, bytes, offset, length, kWhere, "bytes");
    digest->updateBytePieces(
        [&](auto&& sink) { forEachBytePiece(env, bytes, offset, length, kWhere, "bytes", sink); });
  });
}

JNIEXPORT void JNICALL Java_com_corvane_core_util_jni_NativeChecksum_update__II(JNIEnv* env, jclass,
                                                                                jint h,
                                                                                jint value) {
  static constexpr const char* kWhere = "NativeChecksum.update";
  // The explicit casts pick the engine's 32-bit integer, 64-bit integer and double overloads by
  // width.
  guardedVoid(env, kWhere,
              [&] { digestOf(env, h, kWhere)->update(static_cast<std::int32_t>(value)); });
}

JNIEXPORT void JNICALL Java_com_corvane_core_util_jni_NativeChecksum_update__IJ(JNIEnv* env, jclass,
                                                                                jint h,
                                                                                jlong value) {
  static constexpr const char* kWhere = "NativeChecksum.update";
  guardedVoid(env, kWhere,
              [&] { digestOf(env, h, kWhere)->update(static_cast<std::int64_t>(value)); });
}

JNIEXPORT void JNICALL Java_com_corvane_core_util_jni_NativeChecksum_update__ID(JNIEnv* env, jclass,
                                                                                jint h,
                                                                                jdouble value) {
  static constexpr const char* kWhere = "NativeChecksum.update";
  guardedVoid(env, kWhere, [&] { digestOf(env, h, kWhere)->update(static_cast<double>(value)); });
}

JNIEXPORT void JNICALL Java_com_corvane_core_util_jni_NativeChecksum_endUpdate(JNIEnv* env, jclass,
                                                                               jint h) {
  static constexpr const char* kWhere = "NativeChecksum.endUpdate";
  guardedVoid(env, kWhere, [&] { digestOf(env, h, kWhere)->endUpdate(); });
}

// Results are read by Java in place (resultText), so the entry points that
// make one return only its length and make no JVM call after reading their
// input.

JNIEXPORT jobject JNICALL Java_com_corvane_core_util_jni_NativeChecksum_resultText(JNIEnv* env,
                                                                                   jclass, jint h) {
  static constexpr const char* kWhere = "NativeChecksum.open";
  // The buffer spans kResultSize bytes at the address checksum() returns, not a copy, so Java
  // reads the characters in place; a null buffer throws JavaExceptionPending, and guarded then
  // returns its null fallback.
  return guarded(env, kWhere, jobject{}, [&]() -> jobject {
    const char* text = digestOf(env, h, kWhere)->checksum();
    jobject buffer = env->NewDirectByteBuffer(const_cast<char*>(text), QelDigest::kResultSize);
    if (buffer == nullptr) throw JavaExceptionPending{};
    return buffer;
  });
}

JNIEXPORT jint JNICALL Java_com_corvane_core_util_jni_NativeChecksum_result(JNIEnv* env, jclass,
                                                                            jint h) {
  static constexpr const char* kWhere = "NativeChecksum.checksum";
  // Returns only the length, and makes no JVM call after checksum(); Java reads the characters
  // through resultText.
  return guarded(env, kWhere, jint{0},
                 [&] { return lengthOf(digestOf(env, h, kWhere)->checksum()); });
}

JNIEXPORT jint JNICALL Java_com_corvane_core_util_jni_NativeChecksum_shortResult(JNIEnv* env,
                                                                                 jclass, jint h) {
  static constexpr const char* kWhere = "NativeChecksum.shortChecksum";
  // Works like result, but returns the length of the engine's short form.
  return guarded(env, kWhere, jint{0},
                 [&] { return lengthOf(digestOf(env, h, kWhere)->shortChecksum()); });
}

JNIEXPORT jint JNICALL
Java_com_corvane_core_util_jni_NativeChecksum_checksum__ILjava_lang_String_2I(JNIEnv* env, jclass,
                                                                              jint h, jstring text,
                                                                              jint length) {
  static constexpr const char* kWhere = "NativeChecksum.checksum";
  return guarded(env, kWhere, jint{0}, [&] {
    QelDigest* digest = digestOf(env, h, kWhere);
    // Calling digestOf before oneCall keeps the handle check ahead of the text's null check.
    return lengthOf(oneCall(env, digest, text, length, kWhere)->checksum());
  });
}

// A short ASCII text packed into four words by the Java side (binding/PackedText.h):
// the one-call digest without a JVM call to copy the text.
JNIEXPORT jint JNICALL Java_com_corvane_core_util_jni_NativeChecksum_checksumPacked(
    JNIEnv* env, jclass, jint h, jlong w0, jlong w1, jlong w2, jlong w3, jint length,
    jboolean shortForm) {
  static constexpr const char* kWhere = "NativeChecksum.checksum";
  return guarded(env, kWhere, jint{0}, [&] {
    QelDigest* digest = digestOf(env, h, kWhere);
    // The length is checked before unpacking, so unpackText never writes more than
    // kPackedTextBytes into text; a negative length is refused the same way as one that is too
    // long.
    if (length < 0 || static_cast<std::size_t>(length) > qel::kPackedTextBytes) {
      raise(env, "java/lang/IllegalArgumentException",
            std::string(kWhere) + ": a packed text holds 0 to 32 bytes");
    }
    // The casts keep each word's 64 bits unchanged, so a word whose top bit is set (negative as a
    // jlong) unpacks the same way.
    const std::uint64_t words[qel::kPackedTextWords] = {
        static_cast<std::uint64_t>(w0), static_cast<std::uint64_t>(w1),
        static_cast<std::uint64_t>(w2), static_cast<std::uint64_t>(w3)};
    char text[qel::kPackedTextBytes];
    qel::unpackText(words, static_cast<std::size_t>(length), text);
    digest->initUpdate();
    // An empty text is no update at all, as in the String form.
    if (length > 0) digest->updateText(text, static_cast<std::size_t>(length));
    digest->endUpdate();
    // shortForm picks which result's length is returned, so this one entry point serves both the
    // long and the short digest of packed text.
    return lengthOf(shortForm ? digest->shortChecksum() : digest->checksum());
  });
}

JNIEXPORT jint JNICALL Java_com_corvane_core_util_jni_NativeChecksum_checksum__I_3B(
    JNIEnv* env, jclass, jint h, jbyteArray bytes) {
  static constexpr const char* kWhere = "NativeChecksum.checksum";
  return guarded(env, kWhere, jint{0}, [&] {
    // The byte[] forms take no offset or length; oneCall digests the whole array.
    return lengthOf(oneCall(env, digestOf(env, h, kWhere), bytes, kWhere)->checksum());
  });
}

JNIEXPORT jint JNICALL Java_com_corvane_core_util_jni_NativeChecksum_shortChecksum__I_3B(
    JNIEnv* env, jclass, jint h, jbyteArray bytes) {
  static constexpr const char* kWhere = "NativeChecksum.shortChecksum";
  return guarded(env, kWhere, jint{0}, [&] {
    return lengthOf(oneCall(env, digestOf(env, h, kWhere), bytes, kWhere)->shortChecksum());
  });
}

JNIEXPORT jint JNICALL
Java_com_corvane_core_util_jni_NativeChecksum_shortChecksum__ILjava_lang_String_2I(JNIEnv* env,
                                                                                   jclass, jint h,
                                                                                   jstring text,
                                                                                   jint length) {
  static constexpr const char* kWhere = "NativeChecksum.shortChecksum";
  return guarded(env, kWhere, jint{0}, [&] {
    QelDigest* digest = digestOf(env, h, kWhere);
    return lengthOf(oneCall(env, digest, text, length, kWhere)->shortChecksum());
  });
}

JNIEXPORT jboolean JNICALL
Java_com_corvane_core_util_jni_NativeChecksum_secureChecksum__I(JNIEnv* env, jclass, jint h) {
  static constexpr const char* kWhere = "NativeChecksum.secureChecksum";
  return guarded(env, kWhere, jboolean{JNI_FALSE}, [&] {
    // Only an isSecure() of exactly 1 reports true; any other value gives false.
    return digestOf(env, h, kWhere)->isSecure() == 1 ? jboolean{JNI_TRUE} : jboolean{JNI_FALSE};
  });
}

JNIEXPORT void JNICALL
Java_com_corvane_core_util_jni_NativeChecksum_secureChecksum__ILjava_lang_String_2(JNIEnv* env,
                                                                                   jclass, jint h,
                                                                                   jstring key) {
  static constexpr const char* kWhere = "NativeChecksum.secureChecksum";
  guardedVoid(env, kWhere, [&] {
    QelDigest* digest = digestOf(env, h, kWhere);
    // key becomes NUL-terminated modified UTF-8 in a buffer that lives until this lambda returns;
    // a null key raises NullPointerException naming key.
    Utf8Arg arg(env, key, kWhere, "key");
    digest->setSecureKey(arg.data());
  });
}

JNIEXPORT void JNICALL Java_com_corvane_core_util_jni_NativeChecksum_secureChecksum__IZ(
    JNIEnv* env, jclass, jint h, jboolean on) {
  static constexpr const char* kWhere = "NativeChecksum.secureChecksum";
  // Only JNI_TRUE itself switches secure mode on.
  guardedVoid(env, kWhere, [&] { digestOf(env, h, kWhere)->setSecure(on == JNI_TRUE ? 1 : 0); });
}

}  // extern "C"
