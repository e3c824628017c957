// Random byte texts for the walking tests: runs of ASCII, valid UTF-8
// characters of every width (the edges of each range included), and the
// invalid and truncated sequences a decoder must judge byte by byte.
#ifndef QEL_TESTS_RANDOMTEXT_H_
#define QEL_TESTS_RANDOMTEXT_H_

#include <random>
#include <string>

namespace qel::testing {

// At least `bytes` bytes (a little more when the last piece overruns), no
// zero byte.
inline std::string randomText(std::mt19937& rng, std::size_t bytes) {
  static const char* const kPieces[] = {
      "\xC2\x80", "\xDF\xBF", "\xE0\xA0\x80", "\xE2\x82\xAC", "\xED\x9F\xBF", "\xEF\xBF\xBF",
      "\xF0\x90\x80\x80", "\xF4\x8F\xBF\xBF", "\xF3\xA0\x80\x81",
      // invalid: overlong, surrogate, above U+10FFFF, lone and stray bytes
      "\xC0\x80", "\xC1\xBF", "\xE0\x9F\xBF", "\xED\xA0\x80", "\xF0\x8F\xBF\xBF",
      "\xF4\x90\x80\x80", "\xF5\x80", "\xFF", "\x80", "\xBF", "\xE2\x82", "\xF0\x90\x80", "\xE2",
      " ", "\t"};
  std::string s;
  while (s.size() < bytes) {
    const unsigned pick = rng() % 4;
    if (pick == 0) {
      s.append(1 + rng() % 40, static_cast<char>('a' + rng() % 26));
    } else if (pick == 1) {
      s += static_cast<char>(1 + rng() % 255);
    } else {
      s += kPieces[rng() % (sizeof kPieces / sizeof kPieces[0])];
    }
  }
  return s;
}

}  // namespace qel::testing

#endif  // QEL_TESTS_RANDOMTEXT_H_
