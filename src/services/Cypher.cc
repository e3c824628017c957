#include "services/Cypher.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>

#include "platform/Clock.h"
#include "services/CypherTables.h"

namespace qel {

namespace {

constexpr int kPageSize = 95;
constexpr int kRounds = 13;
// The marker goes before the character at this position (or last when the
// text is shorter).
constexpr std::size_t kMarkerPos = 7;

// Password form: 40 characters; the first-level scramble F is followed by
// random padding, and its length f is written as two digits at position 11.
constexpr std::size_t kPwFormLength = 40;
constexpr std::size_t kPwMaxBytes = 30;
constexpr std::size_t kPwDigitsPos = 11;
constexpr std::size_t kPwMaxScrambled = 38;
// The form keeps 39 escaped layout characters (40 minus the marker).
constexpr std::size_t kPwKeptEscaped = kPwFormLength - 1;
// The pair form's user-name length is two digits.
constexpr std::size_t kPairMaxUserName = 99;

constexpr unsigned char kBackslash = 0x5C;
constexpr unsigned char kCaret = 0x5E;
constexpr unsigned char kTilde = 0x7E;

inline int pageOf(unsigned char b) { return b >= 0x80 ? 1 : 0; }

inline bool onPages(unsigned char b) {
  return (b >= 0x20 && b <= 0x7E) || (b >= 0xA0 && b <= 0xFE);
}

// Only meaningful for bytes on the pages (0-94).
inline int columnOf(unsigned char b) { return b - 128 * pageOf(b) - 32; }

inline char pageChar(int page, int column) { return static_cast<char>(128 * page + 32 + column); }

inline unsigned char byteAt(std::string_view s, std::size_t i) {
  return static_cast<unsigned char>(s[i]);
}

// Bytes the escape code writes for b.
inline std::size_t escapedWidth(unsigned char b) {
  if (b < 0x20 || b == kBackslash || b == kCaret || b == kTilde || (b >= 0x7F && b <= 0x9F) ||
      b == 0xFF) {
    return 2;
  }
  return 1;
}

std::size_t escapedLength(std::string_view bytes) {
  std::size_t m = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) m += escapedWidth(byteAt(bytes, i));
  return m;
}

// Every byte comes out as one or two characters on the pages. A zero byte
// (which a NUL-terminated caller never passes) is written like 0x01-0x1F.
std::string escape(std::string_view bytes) {
  std::string out;
  out.reserve(escapedLength(bytes));
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const unsigned char b = byteAt(bytes, i);
    if (b < 0x20) {
      out += static_cast<char>(kCaret);
      out += static_cast<char>(b + 0x20);
    } else if (b == kBackslash || b == kCaret || b == kTilde) {
      out += static_cast<char>(kBackslash);
      out += static_cast<char>(b);
    } else if (b >= 0x7F && b <= 0x9F) {
      out += static_cast<char>(kTilde);
      out += static_cast<char>(b + 0x21);
    } else if (b == 0xFF) {
      out += static_cast<char>(kTilde);
      out += static_cast<char>(0x22);
    } else {
      out += static_cast<char>(b);
    }
  }
  return out;
}

// Reads the escape code back. Arithmetic wraps within a byte, so garbage
// gives garbage, never anything out of range; an escape character standing
// last (cut off from its second byte) is dropped.
std::string unescape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char b = byteAt(text, i);
    if (b != kBackslash && b != kCaret && b != kTilde) {
      out += static_cast<char>(b);
      continue;
    }
    if (i + 1 >= text.size()) break;
    const unsigned char next = byteAt(text, ++i);
    if (b == kBackslash) {
      out += static_cast<char>(next);
    } else if (b == kCaret) {
      out += static_cast<char>(static_cast<unsigned char>(next - 0x20));
    } else if (next == 0x22) {
      out += static_cast<char>(0xFF);
    } else {
      out += static_cast<char>(static_cast<unsigned char>(next - 0x21));
    }
  }
  return out;
}

// Process-wide generator of random characters. It is seeded once, on first
// use, from the millisecond part of the clock; after that every draw is one
// atomic step of a splitmix64 sequence, so engines on several threads can
// draw at the same time without a lock. Unscrambling never depends on it.
std::atomic<std::uint64_t> g_randomState{0};
std::once_flag g_randomSeeded;

unsigned char randomChar() {
  constexpr std::uint64_t kGamma = 0x9E3779B97F4A7C15ULL;
  std::call_once(g_randomSeeded, [] {
    g_randomState.store(static_cast<std::uint64_t>(port::wallTimeNow().millis),
                        std::memory_order_relaxed);
  });
  std::uint64_t z = g_randomState.fetch_add(kGamma, std::memory_order_relaxed) + kGamma;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  z ^= z >> 31;
  int r = static_cast<int>((z >> 33) % 255);
  if (r < 32) {
    r += 32;
  } else if (r >= 127 && r <= 159) {
    r += 33;
  }
  return static_cast<unsigned char>(r);  // always on page 0 or page 1
}

// The inverse of the substitution table: inverse[p][r][column of the
// substituted character] is the character it replaced. Built once, on first
// use, and shared read-only by every engine (static initialisation is
// thread-safe), so an engine holds none of it.
using InverseTable = unsigned char[2][kPageSize][kPageSize];

const InverseTable& inverseTable() {
  struct Holder {
    InverseTable table;
    Holder() : table{} {
      for (int p = 0; p < 2; ++p) {
        for (int r = 0; r < kPageSize; ++r) {
          for (int c = 0; c < kPageSize; ++c) {
            const unsigned char x = substitutionTable[p][r][c];
            table[p][r][columnOf(x)] = static_cast<unsigned char>(pageChar(p, c));
          }
        }
      }
    }
  };
  static const Holder holder;
  return holder.table;
}

// The starting row named by a random character: its position in the key
// alphabet of its page.
int startingRow(unsigned char c) {
  const unsigned char* row = keyAlphabet[pageOf(c)];
  const unsigned char* hit = std::find(row, row + kPageSize, c);
  return static_cast<int>(hit - row);
}

// Rounds and marker for an escaped text (all characters on the pages),
// starting at the given row; the marker is the character of that column on
// the given page.
std::string scrambleEscaped(std::string s, int markerPage, int row) {
  const std::size_t m = s.size();
  int d = row;
  for (int round = 0; round < kRounds; ++round) {
    for (std::size_t i = 0; i < m; ++i) {
      const unsigned char b = byteAt(s, i);
      const int e = static_cast<int>((static_cast<std::size_t>(d) + i) % kPageSize);
      s[i] = static_cast<char>(substitutionTable[pageOf(b)][e][columnOf(b)]);
    }
    d = (d + 1) % kPageSize;
  }
  s.insert(std::min(m, kMarkerPos), 1, pageChar(markerPage, row));
  return s;
}

// The plain form of any bytes, from a random starting row.
std::string scrambleAnyRow(std::string_view bytes) {
  if (bytes.empty()) return {};
  const unsigned char c = randomChar();
  return scrambleEscaped(escape(bytes), pageOf(c), startingRow(c));
}

// UTF-8 shapes, for the password cut.
inline bool isContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// Bytes of the sequence a lead byte opens (by its bit pattern alone); 1 for
// ASCII and for bytes that open none.
inline std::size_t sequenceWidth(unsigned char b) {
  if (b >= 0xC0 && b < 0xE0) return 2;
  if (b >= 0xE0 && b < 0xF0) return 3;
  if (b >= 0xF0 && b < 0xF8) return 4;
  return 1;
}

// An encoded surrogate of modified UTF-8 at the start of s: ED A0-AF xx
// (high) or ED B0-BF xx (low).
inline bool isSurrogate(std::string_view s, unsigned char lo, unsigned char hi) {
  return s.size() >= 3 && byteAt(s, 0) == 0xED && byteAt(s, 1) >= lo && byteAt(s, 1) <= hi &&
         isContinuation(byteAt(s, 2));
}
inline bool isHighSurrogate(std::string_view s) { return isSurrogate(s, 0xA0, 0xAF); }
inline bool isLowSurrogate(std::string_view s) { return isSurrogate(s, 0xB0, 0xBF); }

// The two-digit number at pos: leading decimal digits only (no sign, no
// blanks), a non-digit or the end of the text ends it, no digits read as 0.
std::size_t readTwoDigits(std::string_view s, std::size_t pos) {
  std::size_t value = 0;
  for (std::size_t i = pos; i < pos + 2 && i < s.size(); ++i) {
    const unsigned char b = byteAt(s, i);
    if (b < '0' || b > '9') break;
    value = value * 10 + (b - '0');
  }
  return value;
}

std::string twoDigits(std::size_t n) {
  std::string out;
  if (n < 10) out += '0';
  out += std::to_string(n);
  return out;
}

// A view of an MString's bytes (the block may be absent after compact()).
std::string_view bytesOf(const MString& s, int count) {
  const char* p = s.cStr();
  if (p == nullptr || count <= 0) return {};
  return {p, static_cast<std::size_t>(count)};
}

std::string_view textOf(const MString& s) { return bytesOf(s, s.length()); }

// Scrambled texts hold no zero byte, so nothing is lost here; restored text
// ends at its first zero byte, as every NUL-terminated caller would read it.
MString toMString(const std::string& s) { return MString(s.c_str()); }

// Overwrites the text with "x" in its own block (keeping its length) and
// clears whatever an earlier, longer text left behind the terminator, so no
// old character lingers in memory. cStr() is the block itself.
void wipe(MString& s) {
  char* block = const_cast<char*>(s.cStr());
  if (block == nullptr) return;
  const auto n = static_cast<std::size_t>(s.length());
  const auto capacity = static_cast<std::size_t>(std::max(s.capacity(), 0));
  std::memset(block, 'x', n);
  if (capacity > n) std::memset(block + n + 1, 0, capacity - n);
}

}  // namespace

Cypher::Cypher() = default;

Cypher::~Cypher() { wipe(password_); }

bool Cypher::isSame(const Cypher& other) const { return this == &other; }

bool Cypher::isEqual(const Cypher& other) const { return tag_ == other.tag_; }

bool Cypher::isNotEqual(const Cypher& other) const { return !isEqual(other); }

std::string Cypher::scrambleBytes(std::string_view bytes) const { return scrambleAnyRow(bytes); }

std::string Cypher::unscrambleBytes(std::string_view text) const {
  if (text.empty()) return {};
  const std::size_t n = text.size();
  const std::size_t q = std::min(n - 1, kMarkerPos);
  const unsigned char marker = byteAt(text, q);
  // A marker off the pages (never written by scramble) still names a row.
  const int d0 = onPages(marker) ? columnOf(marker) : marker % kPageSize;
  std::string s;
  s.reserve(n - 1);
  s.append(text.substr(0, q));
  s.append(text.substr(q + 1));

  const InverseTable& inverse = inverseTable();
  const std::size_t m = s.size();
  int d = (d0 + kRounds - 1) % kPageSize;
  for (int round = 0; round < kRounds; ++round) {
    for (std::size_t i = 0; i < m; ++i) {
      const unsigned char b = byteAt(s, i);
      if (!onPages(b)) continue;  // never written by scramble: left as it is
      const int e = static_cast<int>((static_cast<std::size_t>(d) + i) % kPageSize);
      s[i] = static_cast<char>(inverse[pageOf(b)][e][columnOf(b)]);
    }
    d = d == 0 ? kPageSize - 1 : d - 1;
  }
  return unescape(s);
}

MString Cypher::scramble(const char* bytes, std::size_t n) {
  if (bytes == nullptr) return MString();
  return toMString(scrambleBytes(std::string_view(bytes, n)));
}

MString Cypher::unscramble(const char* text, std::size_t n) {
  if (text == nullptr) return MString();
  return toMString(unscrambleBytes(std::string_view(text, n)));
}

MString Cypher::encrypt(const MString& text) {
  return toMString(scrambleBytes(bytesOf(text, text.length())));
}

MString Cypher::decrypt(const MString& text) { return toMString(unscrambleBytes(textOf(text))); }

// The password form keeps 39 escaped characters of a 40-character layout
//   F[0..10] + two digits of f + (F + padding)[11..37]
// where F is the scramble of the password (f characters) and the padding is
// random. It gives the password back exactly when the layout's first
// max(f, 11) + 2 characters (F and the digits) escape to at most 39
// characters; backslash, caret and tilde take two. This cannot hold for
// f >= 38, and for shorter F it depends on how many of those three
// characters F contains, which depends only on its starting row and marker.
//
// Cut: a password longer than 30 bytes keeps the longest prefix of at most
// 30 bytes that splits no character. The bytes are read as UTF-8 whatever
// the locale, because that is what the engine receives from Java (modified
// UTF-8: U+0000 as C0 80, a character above U+FFFF as two 3-byte encoded
// surrogates, which are kept or dropped together). A byte that opens no
// sequence, or a continuation byte without its lead, counts alone.
//
// Refusal rule: the password (cut as above) is refused, with an empty
// result, when its scramble is longer than 38 characters, or when no starting
// row (with either marker page) gives an F that fits. The rows are tried
// from the random one onwards, so a password that can fit always does.
std::size_t Cypher::passwordKeptBytes(std::string_view password) {
  if (password.size() <= kPwMaxBytes) return password.size();
  std::size_t cut = kPwMaxBytes;
  // Back to the lead byte when the cut falls inside a sequence: the byte at
  // the cut continues one that opened at most three bytes before.
  std::size_t lead = cut;
  while (lead > 0 && cut - lead < 3 && isContinuation(byteAt(password, lead))) --lead;
  if (lead < cut && sequenceWidth(byteAt(password, lead)) > cut - lead) cut = lead;
  // An encoded surrogate pair is one character.
  if (cut >= 3 && isHighSurrogate(password.substr(cut - 3)) && isLowSurrogate(password.substr(cut)))
    cut -= 3;
  return cut;
}

bool Cypher::passwordRestoresExactly(std::string_view password) {
  return passwordKeptBytes(password) == password.size() && !encryptPwBytes(password).empty();
}

std::string Cypher::encryptPwBytes(std::string_view password) {
  const std::string escaped = escape(password.substr(0, passwordKeptBytes(password)));
  const std::size_t f = escaped.empty() ? 0 : escaped.size() + 1;
  if (f > kPwMaxScrambled) return {};

  std::string padding(kPwFormLength - f, '\0');
  for (char& ch : padding) ch = static_cast<char>(randomChar());
  const std::size_t needed = std::max(f, kPwDigitsPos) + 2;

  const unsigned char c = randomChar();
  const int firstPage = pageOf(c);
  const int firstRow = startingRow(c);
  for (int k = 0; k < kPageSize; ++k) {
    const int row = (firstRow + k) % kPageSize;
    for (int pageTry = 0; pageTry < 2; ++pageTry) {
      const int page = pageTry == 0 ? firstPage : 1 - firstPage;
      const std::string scrambled =
          escaped.empty() ? std::string() : scrambleEscaped(escaped, page, row);
      const std::string padded = scrambled + padding;  // 40 characters
      std::string layout = padded.substr(0, kPwDigitsPos);
      layout += twoDigits(f);
      layout += padded.substr(kPwDigitsPos, kPwFormLength - 2 - kPwDigitsPos);
      if (escapedLength(std::string_view(layout).substr(0, needed)) > kPwKeptEscaped) continue;
      return scrambleAnyRow(layout).substr(0, kPwFormLength);
    }
  }
  return {};
}

std::string Cypher::decryptPwBytes(std::string_view text) const {
  if (text.size() < kPwFormLength) return {};
  std::string layout = unscrambleBytes(text);
  const std::size_t f = readTwoDigits(layout, kPwDigitsPos);
  if (f > kPwDigitsPos && layout.size() > kPwDigitsPos) layout.erase(kPwDigitsPos, 2);
  return unscrambleBytes(std::string_view(layout).substr(0, std::min(f, layout.size())));
}

MString Cypher::encryptPw(const MString& password) {
  return toMString(encryptPwBytes(bytesOf(password, password.length())));
}

MString Cypher::decryptPw(const MString& text) { return toMString(decryptPwBytes(textOf(text))); }

MString Cypher::encryptUnPw(const MString& userName, const MString& password) {
  userName_.clear();
  wipe(password_);

  const std::string u = scrambleBytes(bytesOf(userName, userName.length()));
  if (u.size() > kPairMaxUserName) return MString();
  const std::string w = encryptPwBytes(bytesOf(password, password.length()));
  if (w.empty()) return MString();
  // The joined text is scrambled whole: it is binary (bytes of both pages),
  // so a multibyte count could drop a last byte that looks like a lead byte.
  return toMString(scrambleBytes(twoDigits(u.size()) + u + w));
}

void Cypher::decryptUnPw(const MString& text) {
  userName_.clear();
  wipe(password_);
  password_.clear();
  const std::string_view in = textOf(text);
  if (in.empty()) return;

  const std::string joined = unscrambleBytes(in);
  const std::size_t u = readTwoDigits(joined, 0);
  const std::string_view rest =
      std::string_view(joined).substr(std::min<std::size_t>(2, joined.size()));
  const std::string_view user = rest.substr(0, std::min(u, rest.size()));
  const std::string_view form = rest.substr(user.size());
  userName_ = toMString(unscrambleBytes(user));
  password_ = toMString(decryptPwBytes(form));
}

MString Cypher::erasePw(const MString& text) { return MString('x', text.length()); }

std::size_t Cypher::storedLength(const std::int8_t* bytes, std::size_t n) {
  if (bytes == nullptr) return 1;
  std::size_t i = 0;
  while (i < n && bytes[i] != 0) ++i;
  return i + 1;
}

}  // namespace qel
