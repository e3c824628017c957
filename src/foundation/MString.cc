#include "qelLib/MString.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <ostream>
#include <utility>

#include "foundation/PatternSearch.h"
#include "foundation/ReplaceBytes.h"
#include "platform/CharScan.h"
#include "platform/Mbcs.h"

// Sizing rule used throughout: blocks are sized by byteLength (the bytes of
// complete characters), except that a text ending in an incomplete multibyte
// sequence still needs all its bytes; since byteLength never exceeds strlen,
// the room a text gets is simply its strlen.
//
// Every edit that needs memory builds its new text in a fresh block held by a
// unique_ptr and swaps it in only when complete, so an allocation failure
// leaves the object as it was.

namespace {

using Block = std::unique_ptr<char[]>;
using qel::port::CharScanner;
using qel::port::CodeSetKind;

// A capacity must fit an int; a text that would not is treated as memory
// that cannot be had.
int checkedCapacity(std::int64_t n) {
  if (n > INT_MAX) {
    throw std::bad_alloc();
  }
  return n < 0 ? 0 : static_cast<int>(n);
}

// Zero-filled block for cap bytes of text and the terminator.
Block newBlock(int cap) { return Block(new char[static_cast<std::size_t>(cap) + 1]()); }

// Copies n bytes to out and returns the end of the copy. Dense matches make
// many copies of a few bytes, cheaper done here than by a library call.
inline char* copyBytes(char* out, const char* from, std::size_t n) {
  if (n >= 8) {
    std::memcpy(out, from, n);
    return out + n;
  }
  // Fixed-size pieces, which the compiler copies without a call.
  char* const end = out + n;
  if ((n & 4) != 0) {
    std::memcpy(out, from, 4);
    out += 4;
    from += 4;
  }
  if ((n & 2) != 0) {
    std::memcpy(out, from, 2);
    out += 2;
    from += 2;
  }
  if ((n & 1) != 0) {
    *out = *from;
  }
  return end;
}

// Reverses the n bytes at s, eight at a time from each end.
void reverseBytes(char* s, std::size_t n) {
  const auto swapped = [](std::uint64_t v) {
    std::uint64_t r = 0;
    for (int i = 0; i < 8; ++i) {  // a byte swap, which compilers make one instruction
      r = (r << 8) | (v & 0xFF);
      v >>= 8;
    }
    return r;
  };
  char* a = s;
  char* b = s + n;
  while (b - a >= 16) {
    b -= 8;
    std::uint64_t front = 0;
    std::uint64_t back = 0;
    std::memcpy(&front, a, 8);
    std::memcpy(&back, b, 8);
    front = swapped(front);
    back = swapped(back);
    std::memcpy(a, &back, 8);
    std::memcpy(b, &front, 8);
    a += 8;
  }
  std::reverse(a, b);
}

std::size_t textBytes(const char* s) { return s == nullptr ? 0 : std::strlen(s); }

// Byte offset of character index pos (pos <= 0 gives 0); the terminator's
// offset when the text has fewer characters. One walk over the first pos
// characters (a bounded byte scan in a single-byte locale).
std::size_t offsetOf(const CharScanner& chars, const char* s, std::int64_t pos) {
  return static_cast<std::size_t>(chars.advance(s, pos) - s);
}

std::size_t offsetOf(const char* s, std::int64_t pos) { return offsetOf(CharScanner(), s, pos); }

// True when every byte below 0x80 is a character of its own, never part of
// another: then an ASCII byte found by a byte search is a character start.
bool asciiStandsAlone(const CharScanner& chars) {
  return chars.kind() == CodeSetKind::kSingleByte || chars.kind() == CodeSetKind::kUtf8;
}

// The first c at or after q, null when the terminator comes first (c is not
// NUL). Matches are often close together: a few bytes are looked at here
// before the library's search is called.
inline const char* findByte(const char* q, char c) {
  constexpr std::size_t kNear = 16;
  for (std::size_t i = 0; i < kNear; ++i) {
    if (q[i] == c) {
      return q + i;
    }
    if (q[i] == '\0') {
      return nullptr;
    }
  }
  return std::strchr(q + kNear, c);
}

// The character starts of a text, met in increasing order: tells whether a
// byte position starts a character and which index it has, walking every
// character once over all questions together. In a single-byte locale every
// byte is a character and nothing is walked.
class CharWalk {
 public:
  // start is a character start with index `index`.
  CharWalk(const char* start, int index, const CharScanner& chars = CharScanner())
      : chars_(chars), at_(start), index_(index) {}

  // p must not lie before the position of an earlier question and must lie
  // before the terminator.
  bool startsAt(const char* p) {
    at_ = chars_.advanceTo(at_, p, &index_);
    return at_ == p;
  }

  const CharScanner& chars() const { return chars_; }

  // The index of the character start last confirmed by startsAt().
  int index() const { return static_cast<int>(index_); }

  // Walks on from p as from a character start (the text after a replaced
  // match is read afresh from its end). Indexes are not kept from here on.
  void restartAt(const char* p) { at_ = p; }

 private:
  CharScanner chars_;
  const char* at_;
  std::int64_t index_;
};

// True when every occurrence of byte b starts a character, wherever the walk
// began: in a single-byte code set every byte does, in UTF-8 every byte that
// is not a continuation byte. Then occurrences need no walk to confirm them.
bool alwaysStartsChar(const CharScanner& chars, char b) {
  const auto u = static_cast<unsigned char>(b);
  return chars.singleByte() || (chars.kind() == CodeSetKind::kUtf8 && (u < 0x80 || u >= 0xC0));
}

constexpr std::size_t kShortPattern = 16;

// The first occurrence of the m-byte pattern (m <= kShortPattern) in text,
// null when there is none.
const char* findShort(const char* text, const char* pattern, std::size_t m) {
  for (const char* q = findByte(text, pattern[0]); q != nullptr; q = findByte(q + 1, pattern[0])) {
    std::size_t j = 1;
    while (j < m && q[j] == pattern[j]) {  // stops at the terminator
      ++j;
    }
    if (j == m) {
      return q;
    }
  }
  return nullptr;
}

// Calls onMatch(start) for each occurrence of the m-byte pattern in the len
// bytes of text that starts a character, left to right and without overlap
// (the text after a match is walked from the match's end), and returns how
// many there were.
template <class OnMatch>
int forEachMatch(const char* text, std::size_t len, const char* pattern, std::size_t m,
                 OnMatch&& onMatch) {
  CharWalk walk(text, 0);
  const bool everyHitStarts = alwaysStartsChar(walk.chars(), pattern[0]);
  int count = 0;
  if (everyHitStarts && m <= kShortPattern) {
    // Each occurrence is a match: the leftmost one from the scan position,
    // compared in place, then the scan goes on after it. Comparing at most
    // kShortPattern bytes per position keeps this linear in the text.
    for (const char* q = findByte(text, pattern[0]); q != nullptr; q = findByte(q, pattern[0])) {
      std::size_t j = 1;
      while (j < m && q[j] == pattern[j]) {  // stops at the terminator
        ++j;
      }
      if (j < m) {
        ++q;
        continue;
      }
      onMatch(q);
      ++count;
      q += m;
    }
    return count;
  }
  qel::PatternSearch search(pattern, m, text, text + len);
  for (const char* hit = search.next(); hit != nullptr; hit = search.next()) {
    if (!everyHitStarts && !walk.startsAt(hit)) {
      continue;
    }
    onMatch(hit);
    ++count;
    search.resumeAt(hit + m);
    walk.restartAt(hit + m);
  }
  return count;
}

// Number of characters of s, walked as positions are.
int charCount(const char* s) { return static_cast<int>(CharScanner().count(s)); }

// Capacity an assignment of n bytes leaves: the block is kept when it is not
// the empty one and can hold the text, otherwise an exact one replaces it.
int assignedCapacity(int cap, std::size_t n) {
  return cap != 0 && static_cast<std::size_t>(cap) >= n ? cap : checkedCapacity(n);
}

// Replaces bytes [a, b) of text by n bytes of ins and leaves a block of
// newCap bytes of room (newCap must hold the result). text may be null (no
// block: the empty text, a == b == 0); ins may point into text.
void splice(char*& text, int& capacity, std::size_t a, std::size_t b, const char* ins,
            std::size_t n, int newCap) {
  const std::size_t len = textBytes(text);
  const std::size_t newLen = len - (b - a) + n;
  const bool keepBlock = text != nullptr && newCap == capacity;
  Block fresh = newBlock(keepBlock ? checkedCapacity(newLen) : newCap);
  char* out = fresh.get();
  if (a > 0) {
    std::memcpy(out, text, a);
  }
  if (n > 0) {
    std::memcpy(out + a, ins, n);
  }
  if (len > b) {
    std::memcpy(out + a + n, text + b, len - b);
  }
  if (keepBlock) {
    std::memcpy(text, out, newLen + 1);
    return;
  }
  delete[] text;
  text = fresh.release();
  capacity = newCap;
}

}  // namespace

// --- Construction -------------------------------------------------------------

MString::MString() : text_(new char[1]()), capacity_(0) {}

MString::MString(const char* s) : text_(nullptr), capacity_(0) {
  const int cap = checkedCapacity(static_cast<std::int64_t>(textBytes(s)));
  Block b = newBlock(cap);
  if (cap > 0) {
    std::memcpy(b.get(), s, static_cast<std::size_t>(cap));
  }
  text_ = b.release();
  capacity_ = cap;
}

MString::MString(const MString& other) : MString(other.text_) {}

MString::MString(char c, int n) : text_(nullptr), capacity_(0) {
  // A non-NUL byte is one character wide here; a lone lead byte of a
  // multibyte code page is incomplete, but its byte still needs room.
  const int width = c == '\0' ? 0 : 1;
  const int cap = n > 0 ? checkedCapacity(static_cast<std::int64_t>(n) * width) : 0;
  Block b = newBlock(cap);
  std::memset(b.get(), c, static_cast<std::size_t>(cap));
  text_ = b.release();
  capacity_ = cap;
}

MString::MString(int cap, const char* s, std::size_t n) : text_(nullptr), capacity_(0) {
  Block b = newBlock(cap);
  if (n > 0) {
    std::memcpy(b.get(), s, n);
  }
  text_ = b.release();
  capacity_ = cap;
}

MString::~MString() { delete[] text_; }

void MString::regrow(int cap) {
  Block b = newBlock(cap);
  if (text_ != nullptr) {
    std::memcpy(b.get(), text_, std::strlen(text_));
  }
  delete[] text_;
  text_ = b.release();
  capacity_ = cap;
}

// --- Access and measurement -----------------------------------------------------

int MString::length() const { return text_ == nullptr ? 0 : static_cast<int>(std::strlen(text_)); }

int MString::byteLength() const { return byteLength(text_); }

int MString::byteLength(const char* s) {
  return s == nullptr ? 0 : static_cast<int>(qel::port::bytesInChars(s, std::strlen(s)));
}

int MString::isEmpty() const { return text_ == nullptr || *text_ == '\0' ? 1 : 0; }

const char* MString::cStr() const { return text_; }

int MString::capacity() const { return capacity_; }

char MString::charAt(int i) const {
  if (text_ == nullptr || i < 0) {
    return '\0';
  }
  return text_[offsetOf(text_, i)];
}

char MString::operator[](int i) const { return charAt(i); }

int MString::hashValue() const {
  std::uint32_t h = 0;
  for (const char* p = text_; p != nullptr && *p != '\0'; ++p) {
    // Bytes enter sign-extended; the arithmetic wraps modulo 2^32.
    const auto b =
        static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(*p)));
    h = (h % 8388593U) * 256U + b;
  }
  return static_cast<int>(h & 0x7FFFFFFFU);
}

// --- Whole-value operations -------------------------------------------------------

MString& MString::operator=(const MString& s) {
  if (this != &s) {
    *this = s.text_;
  }
  return *this;
}

MString& MString::operator=(const char* s) {
  const char* src = s == nullptr ? "" : s;
  const std::size_t n = std::strlen(src);
  if (text_ != nullptr && capacity_ != 0 && static_cast<std::size_t>(capacity_) >= n) {
    // src may lie inside the block (s = s.cStr() + k).
    std::memmove(text_, src, n);
    text_[n] = '\0';
    return *this;
  }
  splice(text_, capacity_, 0, textBytes(text_), src, n, checkedCapacity(n));
  return *this;
}

MString& MString::append(const char* s) {
  if (s == nullptr) {
    return *this;
  }
  const std::size_t len = textBytes(text_);
  const std::size_t n = std::strlen(s);
  const int need = checkedCapacity(static_cast<std::int64_t>(len + n));
  if (text_ == nullptr || capacity_ < need) {
    splice(text_, capacity_, len, len, s, n, need);
  } else {
    std::memmove(text_ + len, s, n);  // s may be the text itself
    text_[len + n] = '\0';
  }
  return *this;
}

MString& MString::append(char c) {
  const char one[2] = {c, '\0'};
  return append(one);
}

MString& MString::operator+=(const char* s) { return append(s); }

MString& MString::operator+=(char c) { return append(c); }

MString& MString::prepend(const char* s) {
  if (s == nullptr) {
    return *this;
  }
  const std::size_t n = std::strlen(s);
  const std::size_t len = textBytes(text_);
  splice(text_, capacity_, 0, 0, s, n, assignedCapacity(capacity_, len + n));
  return *this;
}

MString& MString::prepend(char c) {
  const char one[2] = {c, '\0'};
  return prepend(one);
}

MString& MString::clear() {
  if (text_ != nullptr) {
    *text_ = '\0';
  }
  return *this;
}

MString& MString::reserve(int n) {
  if (text_ == nullptr) {
    regrow(std::max(n, 0));
  } else if (capacity_ < n) {
    regrow(n);
  }
  return *this;
}

MString& MString::compact() {
  if (text_ == nullptr) {
    return *this;
  }
  const int len = length();
  if (len == 0) {
    delete[] text_;
    text_ = nullptr;
    capacity_ = 0;
  } else if (capacity_ != len) {
    regrow(len);
  }
  return *this;
}

MString& MString::toLower() {
  if (text_ == nullptr || *text_ == '\0') {
    return *this;
  }
  const int n = length();
  // A lower-case character takes at most twice the bytes of its source.
  const int cap =
      checkedCapacity(std::max<std::int64_t>(capacity_, 2 * static_cast<std::int64_t>(n)));
  Block b = newBlock(cap);
  const CharScanner chars;
  const char* src = text_;
  char* dst = b.get();
  for (int i = 0; i < n && *src != '\0'; ++i) {
    dst += qel::port::toLowerChar(src, dst);
    src = chars.next(src);
  }
  delete[] text_;
  text_ = b.release();
  capacity_ = cap;
  return *this;
}

namespace {

bool isLeadingTrim(char c) {
  return qel::port::isSpace(static_cast<signed char>(c)) || c == '\n' || c == '\r';
}

constexpr std::uint64_t kBlanks = 0x2020202020202020ULL;
constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;

std::uint64_t word(const char* p) {
  std::uint64_t w = 0;
  std::memcpy(&w, p, sizeof w);
  return w;
}

// Bytes of the run of blanks at the front of s[0, len), eight at a time (a
// multiple of eight: the caller finishes byte by byte).
std::size_t blankRunFront(const char* s, std::size_t len) {
  std::size_t i = 0;
  while (len - i >= 8 && word(s + i) == kBlanks) {
    i += 8;
  }
  return i;
}

// The same at the back of s[0, len).
std::size_t blankRunBack(const char* s, std::size_t len) {
  std::size_t i = 0;
  while (len - i >= 8 && word(s + len - i - 8) == kBlanks) {
    i += 8;
  }
  return i;
}

// Bytes below 0x80 at the front of s[0, len), eight at a time and then one.
std::size_t asciiRun(const char* s, std::size_t len) {
  std::size_t i = 0;
  while (len - i >= 8 && (word(s + i) & kHighBits) == 0) {
    i += 8;
  }
  while (i < len && static_cast<unsigned char>(s[i]) < 0x80) {
    ++i;
  }
  return i;
}

}  // namespace

MString& MString::trimLeft() {
  if (text_ == nullptr) {
    return *this;
  }
  const CharScanner chars;
  const std::size_t len = std::strlen(text_);
  const char* p = text_;
  if (asciiStandsAlone(chars)) {
    // Every white-space byte is ASCII, and there one character.
    p += blankRunFront(text_, len);
    while (*p != '\0' && isLeadingTrim(*p)) {
      ++p;
    }
  } else {
    while (*p != '\0' && isLeadingTrim(*p)) {
      p = chars.next(p);
    }
  }
  if (p != text_) {
    std::memmove(text_, p, len - static_cast<std::size_t>(p - text_) + 1);
  }
  return *this;
}

MString& MString::trimRight() {
  if (text_ == nullptr || *text_ == '\0') {
    return *this;
  }
  const CharScanner chars;
  std::size_t keep = 0;  // bytes up to the end of the last character kept
  if (asciiStandsAlone(chars)) {
    // From the end: white space is ASCII, which no multibyte character
    // holds, so the last byte that is not white space ends a character.
    keep = std::strlen(text_);
    keep -= blankRunBack(text_, keep);
    while (keep > 0 && isLeadingTrim(text_[keep - 1])) {
      --keep;
    }
  } else {
    // Forward, once: stepping back from the end is a walk from the start per
    // character in encodings that cannot be read backwards.
    for (const char* p = text_; *p != '\0';) {
      const char* next = chars.next(p);
      if (!isLeadingTrim(*p)) {
        keep = static_cast<std::size_t>(next - text_);
      }
      p = next;
    }
  }
  text_[keep] = '\0';
  return *this;
}

MString& MString::reverse() {
  if (text_ == nullptr) {
    return *this = "";  // as an assignment of the (empty) result: a block again
  }
  // In place: each multibyte character's bytes are reversed first, so that
  // the reversal of the whole text puts them back in order. Each character is
  // measured before its bytes are touched, and only bytes ahead of it are
  // read, so the walk sees the text as it was.
  const CharScanner chars;
  const std::size_t len = std::strlen(text_);
  if (!chars.singleByte()) {
    char* const end = text_ + len;
    for (char* p = text_; p < end;) {
      // A stretch whose characters' widths follow from their first bytes
      // (valid UTF-8) is done without asking the scanner per character.
      char* const plain = text_ + (chars.wellFormed(p, end) - text_);
      while (p < plain) {
        const auto b = static_cast<unsigned char>(*p);
        if (b < 0x80) {
          p += 1 + asciiRun(p + 1, static_cast<std::size_t>(plain - p - 1));
          continue;
        }
        // Swaps rather than a reversal loop of the character's width.
        if (b >= 0xF0) {
          std::swap(p[0], p[3]);
          std::swap(p[1], p[2]);
          p += 4;
        } else if (b >= 0xE0) {
          std::swap(p[0], p[2]);
          p += 3;
        } else {
          std::swap(p[0], p[1]);
          p += 2;
        }
      }
      if (p == end) {
        break;
      }
      const int w = chars.width(p);
      std::reverse(p, p + w);
      p += w;
    }
  }
  reverseBytes(text_, len);
  return *this;
}

// --- Positional editing -------------------------------------------------------------

MString& MString::insert(int pos, const char* s) {
  if (s == nullptr || pos < 0) {
    return *this;
  }
  if (pos == 0) {
    return prepend(s);
  }
  const int len = length();
  if (pos >= len) {
    return append(s);
  }
  const std::size_t n = std::strlen(s);
  const std::size_t at = offsetOf(text_, pos);
  int cap = capacity_;
  if (static_cast<std::int64_t>(cap) <
      static_cast<std::int64_t>(n) + 2 * static_cast<std::int64_t>(len)) {
    cap = checkedCapacity(static_cast<std::int64_t>(n) + cap);
  }
  splice(text_, capacity_, at, at, s, n, cap);
  return *this;
}

MString& MString::insert(int pos, char c) {
  const char one[2] = {c, '\0'};
  return insert(pos, one);
}

MString& MString::erase(int start, int count) {
  // A negative count removes nothing; a negative start clips the range to
  // the beginning of the text.
  if (text_ == nullptr || count <= 0) {
    return *this;
  }
  const std::size_t len = std::strlen(text_);
  if (start >= static_cast<int>(len)) {
    return *this;
  }
  const std::int64_t end = static_cast<std::int64_t>(start) + count;
  const std::size_t a = offsetOf(text_, start);
  // The end is walked on from the start, not again from the front.
  const std::size_t b = end < static_cast<std::int64_t>(len)
                            ? a + offsetOf(text_ + a, end - std::max(start, 0))
                            : len;
  if (b > a) {
    std::memmove(text_ + a, text_ + b, len - b + 1);
  }
  return *this;
}

MString& MString::setCharAt(char c, int i) {
  if (text_ == nullptr || i < 0) {
    return *this;
  }
  const std::size_t at = offsetOf(text_, i);
  if (text_[at] == '\0') {
    return *this;  // no character at i
  }
  // One splice with the capacity erase(i, 1) followed by insert(i, c) would
  // leave: erase keeps the block; the insert prepends, appends or grows.
  const auto width = static_cast<std::size_t>(CharScanner().width(text_ + at));
  const std::size_t n = c == '\0' ? 0 : 1;
  const std::int64_t lenAfterErase = static_cast<std::int64_t>(std::strlen(text_) - width);
  int cap = capacity_;
  if (i != 0 && i < lenAfterErase && cap < static_cast<std::int64_t>(n) + 2 * lenAfterErase) {
    cap = checkedCapacity(static_cast<std::int64_t>(n) + cap);
  }
  splice(text_, capacity_, at, at + width, &c, n, cap);
  return *this;
}

// The character edits below rewrite the text in place in one pass: a
// character is replaced by at most one byte, so the writer never overtakes
// the reader, and the reader only looks at bytes ahead of it. Characters are
// those of the text before the call.
int MString::removeAll(char c) { return replaceAll(c, '\0'); }

int MString::replaceAll(char from, char to) {
  if (from == to || from == '\0' || text_ == nullptr) {
    return 0;
  }
  const CharScanner chars;
  if (chars.singleByte() || (asciiStandsAlone(chars) && from > 0)) {
    // Every byte equal to from is a whole character: a byte loop (no
    // branches, so the compiler may vectorise the replacing one).
    const std::size_t len = std::strlen(text_);
    char* const t = text_;
    std::size_t count = 0;
    if (to != '\0') {
      for (std::size_t i = 0; i < len; ++i) {
        const bool hit = t[i] == from;
        count += hit ? 1 : 0;
        t[i] = hit ? to : t[i];
      }
      return static_cast<int>(count);
    }
    const std::size_t out = qel::removeByte(t, len, from);
    t[out] = '\0';
    return static_cast<int>(len - out);
  }
  int count = 0;
  char* out = text_;
  const char* p = text_;
  while (*p != '\0') {
    const auto w = static_cast<std::size_t>(chars.width(p));
    if (*p != from) {
      std::memmove(out, p, w);
      out += w;
    } else {
      ++count;
      if (to != '\0') {
        *out++ = to;
      }
    }
    p += w;
  }
  *out = '\0';
  return count;
}

int MString::replaceAll(const char* from, const char* to) {
  // An empty search text would match everywhere without consuming anything.
  if (from == nullptr || *from == '\0' || text_ == nullptr) {
    return 0;
  }
  if (to != nullptr && std::strcmp(from, to) == 0) {
    return 0;
  }
  const std::size_t fromBytes = std::strlen(from);
  const std::size_t toBytes = textBytes(to);
  // Two passes over the text: count, then build the result in one block of
  // the final size. from and to may lie inside the old block, which stays
  // untouched until the new one is complete.
  const std::size_t len = std::strlen(text_);
  const bool shortSearch = fromBytes <= kShortPattern && alwaysStartsChar(CharScanner(), from[0]);
  if (shortSearch && toBytes <= fromBytes && len <= static_cast<std::size_t>(capacity_)) {
    // As below, with each byte copied or replaced as the scan passes it,
    // sixteen bytes at a time: no call per match when matches are dense.
    const char* q = findShort(text_, from, fromBytes);
    if (q == nullptr) {
      return 0;
    }
    Block fresh = newBlock(capacity_);
    char* const out = copyBytes(fresh.get(), text_, static_cast<std::size_t>(q - text_));
    std::size_t count = 0;
    qel::replaceShort(out, q, len - static_cast<std::size_t>(q - text_), from, fromBytes, to,
                      toBytes, &count);
    delete[] text_;
    text_ = fresh.release();
    return static_cast<int>(count);
  }
  if (toBytes <= fromBytes && len <= static_cast<std::size_t>(capacity_)) {
    // The result is never longer than the text, so it keeps the block's
    // capacity: one pass, the new block made at the first match.
    Block fresh;
    char* out = nullptr;
    const char* copied = text_;  // end of the text already written
    const int count = forEachMatch(text_, len, from, fromBytes, [&](const char* hit) {
      if (!fresh) {
        fresh = newBlock(capacity_);
        out = fresh.get();
      }
      out = copyBytes(out, copied, static_cast<std::size_t>(hit - copied));
      out = copyBytes(out, to, toBytes);
      copied = hit + fromBytes;
    });
    if (count == 0) {
      return 0;
    }
    std::memcpy(out, copied, len - static_cast<std::size_t>(copied - text_));
    delete[] text_;
    text_ = fresh.release();
    return count;
  }
  // A one-byte search text that always starts a character: each pass is a
  // plain loop over the bytes.
  const bool oneByte = fromBytes == 1 && alwaysStartsChar(CharScanner(), *from);
  const char f = *from;
  int count = 0;
  if (oneByte) {
    count = static_cast<int>(qel::countByte(text_, len, f));
  } else {
    count = forEachMatch(text_, len, from, fromBytes, [](const char*) {});
  }
  if (count == 0) {
    return 0;
  }
  const std::int64_t newLen =
      static_cast<std::int64_t>(len) +
      static_cast<std::int64_t>(count) *
          (static_cast<std::int64_t>(toBytes) - static_cast<std::int64_t>(fromBytes));
  const int cap = checkedCapacity(std::max<std::int64_t>(capacity_, newLen));
  Block fresh = newBlock(cap);
  char* out = fresh.get();
  if (oneByte) {
    out = qel::replaceByte(out, text_, len, f, to, toBytes);
    *out = '\0';
    delete[] text_;
    text_ = fresh.release();
    capacity_ = cap;
    return count;
  }
  const char* copied = text_;  // end of the text already written
  forEachMatch(text_, len, from, fromBytes, [&](const char* hit) {
    out = copyBytes(out, copied, static_cast<std::size_t>(hit - copied));
    out = copyBytes(out, to, toBytes);
    copied = hit + fromBytes;
  });
  std::memcpy(out, copied, len - static_cast<std::size_t>(copied - text_));
  delete[] text_;
  text_ = fresh.release();
  capacity_ = cap;
  return count;
}

// --- Extraction -----------------------------------------------------------------------

MString MString::substring(int start, int count) const {
  if (text_ == nullptr || start < 0 || count < 0) {
    return MString();
  }
  const char* from = text_ + offsetOf(text_, start);
  if (*from == '\0') {
    return MString();
  }
  // Whole characters are copied: count characters, or all to the end.
  std::size_t n = 0;
  std::int64_t chars = 0;  // characters copied
  if (count == 0) {
    n = std::strlen(from);
  } else {
    n = static_cast<std::size_t>(CharScanner().advance(from, count, &chars) - from);
  }
  // The copy has room for its characters as double-byte ones, never less
  // than the bytes it receives; count 0 sizes it exactly. A count beyond the
  // end of the text reserves nothing for characters that are not there.
  const std::int64_t room = std::min<std::int64_t>(2 * chars, INT_MAX);
  const std::int64_t cap = std::max<std::int64_t>(room, static_cast<std::int64_t>(n));
  return MString(checkedCapacity(cap), from, n);
}

MString MString::left(int n) const {
  if (n == 0) {
    return MString();
  }
  return substring(0, n);
}

MString MString::right(int n) const {
  // Counted in characters, so that the last n characters come back whatever
  // their widths.
  if (n <= 0) {
    return MString();
  }
  return substring(std::max(charCount(text_) - n, 0), 0);
}

// --- Search and comparison ----------------------------------------------------------

int MString::find(const char* s, int from) const {
  if (s == nullptr || text_ == nullptr) {
    return -1;
  }
  const CharScanner chars;
  const int start = std::max(from, 0);
  const char* p = text_ + offsetOf(chars, text_, start);
  if (*p == '\0') {
    return -1;
  }
  const std::size_t n = std::strlen(s);
  if (n == 0) {
    return start;
  }
  // Byte occurrences, each kept when it starts a character; the characters
  // are walked once, from p to the answer. The text is searched in windows
  // that double in size (each overlapping the last by n - 1 bytes, where an
  // occurrence may straddle them), so that an early answer does not cost a
  // measure of the whole text.
  CharWalk walk(p, start, chars);
  std::size_t window = (std::size_t{1} << 16) + n;
  for (const char* from = p;;) {
    const char* const end = from + strnlen(from, window);
    qel::PatternSearch search(s, n, from, end);
    for (const char* hit = search.next(); hit != nullptr; hit = search.next()) {
      if (walk.startsAt(hit)) {
        return walk.index();
      }
    }
    if (*end == '\0') {
      return -1;
    }
    from = end - (n - 1);
    window *= 2;
  }
}

int MString::find(char c, int from) const {
  if (text_ == nullptr || c == '\0') {
    return -1;
  }
  const CharScanner chars;
  const int start = std::max(from, 0);
  const char* p = text_ + offsetOf(chars, text_, start);
  if (chars.singleByte() || (asciiStandsAlone(chars) && c > 0)) {
    // c can only be a character of its own: the first such byte is the
    // answer, and its index the characters walked to it.
    const char* hit = std::strchr(p, c);
    if (hit == nullptr) {
      return -1;
    }
    std::int64_t index = start;
    chars.advanceTo(p, hit, &index);
    return static_cast<int>(index);
  }
  // The first byte of each character is compared.
  for (int i = start; *p != '\0'; p = chars.next(p), ++i) {
    if (*p == c) {
      return i;
    }
  }
  return -1;
}

int MString::compare(const char* s) const {
  if (text_ == nullptr || s == nullptr) {
    return -2;
  }
  return qel::port::collate(text_, s);
}

int MString::compareNoCase(const char* s) const {
  MString a(*this);
  MString b(s);
  a.toLower();
  b.toLower();
  return a.compare(b.cStr());
}

// --- Non-member operators ---------------------------------------------------------------

int operator==(const MString& a, const char* b) {
  return a.cStr() != nullptr && b != nullptr && qel::port::compareBytes(a.cStr(), b) == 0 ? 1 : 0;
}

int operator==(const MString& a, const MString& b) { return a == b.cStr(); }

int operator!=(const MString& a, const char* b) { return (a == b) != 0 ? 0 : 1; }

MString operator+(const MString& a, const char* b) {
  MString r(a);
  r.append(b);
  return r;
}

MString operator+(const MString& a, const MString& b) {
  MString r(a);
  r.append(b.cStr());
  return r;
}

MString operator+(const char* a, const MString& b) {
  MString r(a);
  r.append(b.cStr());
  return r;
}

MString operator+(const MString& a, char b) {
  MString r(a);
  r.append(b);
  return r;
}

MString operator+(char a, const MString& b) {
  MString r(a, 1);
  r.append(b.cStr());
  return r;
}

std::ostream& operator<<(std::ostream& os, const MString& s) {
  if (s.cStr() != nullptr) {
    os << s.cStr();
  }
  return os;
}
