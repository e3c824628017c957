/*
 * Decodes JNI's modified UTF-8 into code points and re-encodes them as standard UTF-8 or in the
 * locale's multibyte code set. decodeUnit reads one unit, forEachCodePoint joins encoded surrogate
 * pairs into one code point, and the public functions pass each code point to an encoder.
 * javaCharsToNative first encodes UTF-16 units as modified UTF-8 and then takes the same path as
 * javaTextToNative. It wipes the intermediate buffer whether the conversion returns or throws.
 */
#include "binding/JavaText.h"

#include <limits>
#include <new>

#include "binding/ModifiedUtf8.h"
#include "foundation/SecureWipe.h"
#include "foundation/Utf8Encode.h"
#include "platform/Mbcs.h"

namespace qel {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool isContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// Decodes one modified UTF-8 unit (a code point or a surrogate) at s[i] and
// advances i; an invalid byte is U+FFFD and advances by one.
char32_t decodeUnit(const unsigned char* s, std::size_t n, std::size_t& i) {
  const unsigned char b0 = s[i];
  if (b0 < 0x80) {
    ++i;
    return b0;
  }
  // Two-byte form, for example C3 A9: (0x03 << 6) | 0x29 gives U+00E9.
  if ((b0 & 0xE0) == 0xC0 && i + 1 < n && isContinuation(s[i + 1])) {
    const char32_t cp = (char32_t{b0 & 0x1Fu} << 6) | (s[i + 1] & 0x3Fu);
    if (cp >= 0x80 || cp == 0) {  // C0 80 is U+0000; other overlong forms are not text
      i += 2;
      return cp;
    }
  } else if ((b0 & 0xF0) == 0xE0 && i + 2 < n && isContinuation(s[i + 1]) &&
             isContinuation(s[i + 2])) {
    const char32_t cp =
        (char32_t{b0 & 0x0Fu} << 12) | (char32_t{s[i + 1] & 0x3Fu} << 6) | (s[i + 2] & 0x3Fu);
    if (cp >= 0x800) {
      i += 3;
      return cp;
    }
  }
  ++i;
  return kReplacement;
}

bool isHighSurrogate(char32_t cp) { return cp >= 0xD800 && cp <= 0xDBFF; }
bool isLowSurrogate(char32_t cp) { return cp >= 0xDC00 && cp <= 0xDFFF; }

// Calls emit(code point) for every character of s[0, n), pairing surrogates.
template <class Emit>
void forEachCodePoint(const char* text, std::size_t n, Emit&& emit) {
  const auto* s = reinterpret_cast<const unsigned char*>(text);
  std::size_t i = 0;
  while (i < n) {
    char32_t cp = decodeUnit(s, n, i);
    if (isHighSurrogate(cp)) {
      // The low half is decoded from a copy of the index, so a high surrogate without a low one
      // leaves i on the next unit, and that unit is decoded again on its own.
      std::size_t next = i;
      const char32_t low = next < n ? decodeUnit(s, n, next) : 0;
      if (isLowSurrogate(low)) {
        // For ED A0 BD ED B8 80 the halves are D83D and DE00, giving 0x10000 + (0x3D << 10) +
        // 0x200 = U+1F600.
        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        i = next;
      } else {
        cp = kReplacement;
      }
    } else if (isLowSurrogate(cp)) {
      cp = kReplacement;
    }
    emit(cp);
  }
}

}  // namespace

std::string modifiedUtf8ToUtf8(const char* s, std::size_t n) {
  std::string out;
  out.reserve(n);
  forEachCodePoint(s, n, [&out](char32_t cp) { appendUtf8(out, cp); });
  return out;
}

std::string javaTextToNative(const char* s, std::size_t n) {
  std::string out;
  out.reserve(n);
  const bool utf8 = port::utf8Locale();
  bool ended = false;
  forEachCodePoint(s, n, [&](char32_t cp) {
    // U+0000 (C0 80) ends the text, so this and every later code point is dropped.
    if (ended || cp == 0) {
      ended = true;
      return;
    }
    if (utf8) {
      appendUtf8(out, cp);
    } else {
      port::appendChar(cp, out);
    }
  });
  return out;
}

std::string javaCharsToNative(const char16_t* units, std::size_t n) {
  // Each UTF-16 unit needs at most 3 bytes, so this check keeps 3 * n from wrapping.
  if (n > std::numeric_limits<std::size_t>::max() / 3) throw std::bad_alloc();
  std::string encoded(3 * n, '\0');
  // Shrinks the buffer to the bytes actually written.
  encoded.resize(utf16ToModifiedUtf8(units, n, &encoded[0]));
  std::string out;
  try {
    out = javaTextToNative(encoded.data(), encoded.size());
  } catch (...) {
    secureWipe(encoded);
    throw;
  }
  secureWipe(encoded);
  return out;
}

}  // namespace qel
