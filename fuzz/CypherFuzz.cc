// libFuzzer target for the text-scrambling engine.
//
// Every reader gets the raw input (as bytes, and as Java hands texts over:
// up to the first zero byte); every writer must give back what it was given.
// A mismatch traps; out-of-bounds access is left to the sanitizers.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "services/Cypher.h"

namespace {

std::string bytesOf(const MString& s, int count) {
  return s.cStr() == nullptr || count <= 0 ? std::string()
                                           : std::string(s.cStr(), static_cast<std::size_t>(count));
}

bool sameText(const MString& s, const std::string& expected) {
  return bytesOf(s, s.length()) == expected;
}

bool onPages(const std::string& s) {
  for (unsigned char b : s) {
    if (!((b >= 0x20 && b <= 0x7E) || (b >= 0xA0 && b <= 0xFE))) return false;
  }
  return true;
}

void check(bool ok) {
  if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // One engine for the whole run: the inverse table is built once, as in a
  // long-lived Java object, and the kept pair carries over between inputs.
  static qel::Cypher* const cy = new qel::Cypher;  // NOLINT: lives for the process

  const std::string_view in(reinterpret_cast<const char*>(data), size);
  const std::string text(in.substr(0, in.find('\0')));
  const MString m(text.c_str());

  // Readers on arbitrary bytes: no result is longer than its input.
  check(cy->unscrambleBytes(in).size() <= size);
  check(cy->unscramble(in.data(), in.size()).length() <= static_cast<int>(size));
  check(cy->decrypt(m).length() <= m.length());
  check(cy->decryptPw(m).length() <= m.length());
  cy->decryptUnPw(m);
  check(cy->userName().length() + cy->password().length() <= m.length());

  // Writers give back exactly what they took.
  const std::string scrambled = cy->scrambleBytes(in);
  check(onPages(scrambled));
  check(cy->unscrambleBytes(scrambled) == in);
  check(sameText(cy->decrypt(cy->encrypt(m)), bytesOf(m, m.byteLength())));

  // Passwords are kept up to 30 bytes, cut on a character boundary.
  const std::string whole = bytesOf(m, m.byteLength());
  const std::string password = whole.substr(0, qel::Cypher::passwordKeptBytes(whole));
  const MString form = cy->encryptPw(m);
  if (!form.isEmpty()) {
    check(form.length() == 40 && onPages(form.cStr()));
    check(sameText(cy->decryptPw(form), password));
  }

  const std::size_t half = text.size() / 2;
  const MString user(text.substr(0, half).c_str());
  const MString pw(text.substr(half).c_str());
  const MString pair = cy->encryptUnPw(user, pw);
  check(cy->userName().isEmpty());
  if (!pair.isEmpty()) {
    check(onPages(pair.cStr()));
    cy->decryptUnPw(pair);
    check(sameText(cy->userName(), bytesOf(user, user.byteLength())));
    const std::string wholePw = bytesOf(pw, pw.byteLength());
    check(sameText(cy->password(), wholePw.substr(0, qel::Cypher::passwordKeptBytes(wholePw))));
  }
  return 0;
}
