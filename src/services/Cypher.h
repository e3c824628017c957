// Cypher: reversible scrambling of texts, passwords and user-name/password
// pairs with two fixed substitution tables built into the library.
//
// This is obfuscation, not encryption: anyone holding the library can undo
// it. Scrambled text uses only the 190 characters 0x20-0x7E and 0xA0-0xFE
// (the two "pages"), so it never holds a zero byte.
//
// Forms
//   plain    : escaped text, 13 substitution rounds, one marker character
//              that names the starting row (m + 1 characters for m escaped
//              bytes).
//   password : always 40 characters; only the first 30 bytes of a password
//              count, cut on a character boundary (passwordKeptBytes).
//              encryptPw refuses (empty result) a password that the
//              form cannot give back; see Cypher.cc for the exact rule.
//   pair     : a user name and a password form in one plain form; refused
//              (empty result) when the scrambled user name reaches 100
//              characters or the password is refused.
//
// One engine is used by one thread at a time. The fixed tables, and the
// inverse table built from them once per process, are shared and read-only;
// an engine holds only its kept pair (a few dozen bytes and two small
// blocks). The
// random characters (starting rows and padding) come from one process-wide,
// lock-free generator, so separate engines may run on separate threads.
#ifndef QEL_SERVICES_CYPHER_H_
#define QEL_SERVICES_CYPHER_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "qelLib/MString.h"

namespace qel {

class Cypher {
 public:
  Cypher();
  virtual ~Cypher();
  Cypher(const Cypher&) = delete;
  Cypher& operator=(const Cypher&) = delete;

  // Identity, equality (by tag) and inequality; nothing in the library calls
  // them, they exist for callers comparing engines.
  virtual bool isSame(const Cypher& other) const;
  virtual bool isEqual(const Cypher& other) const;
  virtual bool isNotEqual(const Cypher& other) const;

  // Scrambles n bytes (any values) into escaped length + 1 characters; an
  // empty input gives an empty output.
  MString scramble(const char* bytes, std::size_t n);
  // Restores the bytes that were scrambled. Any input is accepted: bytes
  // outside the two pages pass through the rounds unchanged and broken
  // escapes give garbled text, never a read or write outside the buffers.
  // The MString result ends at the first zero byte of the restored bytes.
  MString unscramble(const char* text, std::size_t n);

  // The same two operations on byte buffers, safe for any bytes including
  // zero (a zero byte is escaped like the other control characters).
  std::string scrambleBytes(std::string_view bytes) const;
  std::string unscrambleBytes(std::string_view text) const;

  // scramble() of the text's complete characters; unscramble() of all of it.
  MString encrypt(const MString& text);
  MString decrypt(const MString& text);

  // The 40-character password form of the password's first
  // passwordKeptBytes() bytes; empty when those do not fit the form.
  MString encryptPw(const MString& password);
  // The password, or empty when text is shorter than 40 characters.
  MString decryptPw(const MString& text);

  // The pair form; empty when the pair does not fit the form. Forgets the
  // kept pair first (user name emptied, password overwritten with "x").
  MString encryptUnPw(const MString& userName, const MString& password);
  // Reads a pair form into the kept user name and password (both empty for
  // an empty text).
  void decryptUnPw(const MString& text);

  const MString& userName() const { return userName_; }
  const MString& password() const { return password_; }

  // A run of "x" as long as text (in bytes).
  static MString erasePw(const MString& text);
  // How many leading bytes of a password the password and pair forms keep:
  // all of them up to 30, else the most that fit in 30 without splitting a
  // character. The bytes are read as UTF-8 in any locale (Java's modified
  // UTF-8 included: an encoded surrogate pair is one character); a byte
  // that is no part of a UTF-8 sequence counts as one character.
  static std::size_t passwordKeptBytes(std::string_view password);
  // True when encryptPw accepts the password and decryptPw gives back every
  // byte of it: it is kept whole and its form exists.
  static bool passwordRestoresExactly(std::string_view password);

  // Bytes before the first zero byte of a stored scrambled form, plus one
  // for its terminator (n + 1 when none is zero; 1 for a null buffer).
  static std::size_t storedLength(const std::int8_t* bytes, std::size_t n);

 private:
  static std::string encryptPwBytes(std::string_view password);
  std::string decryptPwBytes(std::string_view text) const;

  std::int32_t tag_ = 0;
  MString userName_;
  MString password_;
};

}  // namespace qel

#endif  // QEL_SERVICES_CYPHER_H_
