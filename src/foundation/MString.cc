#include "qelLib/MString.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <ostream>
#include <utility>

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

std::size_t textBytes(const char* s) { return s == nullptr ? 0 : std::strlen(s); }

// Byte offset of character index pos (pos <= 0 gives 0); the terminator's
// offset when the text has fewer characters.
std::size_t offsetOf(const char* s, std::int64_t pos) {
  const char* p = s;
  for (std::int64_t i = 0; i < pos && *p != '\0'; ++i) {
    p = qel::port::nextChar(p);
  }
  return static_cast<std::size_t>(p - s);
}

// Number of characters of s, walked as positions are.
int charCount(const char* s) {
  int n = 0;
  for (const char* p = s; p != nullptr && *p != '\0'; p = qel::port::nextChar(p)) {
    ++n;
  }
  return n;
}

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
  const char* src = text_;
  char* dst = b.get();
  for (int i = 0; i < n && *src != '\0'; ++i) {
    dst += qel::port::toLowerChar(src, dst);
    src = qel::port::nextChar(src);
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

bool isTrailingTrim(char c) { return c == '\0' || isLeadingTrim(c); }

}  // namespace

MString& MString::trimLeft() {
  if (text_ == nullptr) {
    return *this;
  }
  const char* p = text_;
  while (*p != '\0' && isLeadingTrim(*p)) {
    p = qel::port::nextChar(p);
  }
  if (p != text_) {
    std::memmove(text_, p, std::strlen(p) + 1);
  }
  return *this;
}

MString& MString::trimRight() {
  if (text_ == nullptr || *text_ == '\0') {
    return *this;
  }
  const char* pos = text_;
  while (*pos != '\0') {
    pos = qel::port::nextChar(pos);
  }
  while (pos > text_ && isTrailingTrim(*pos)) {
    pos = qel::port::prevChar(text_, pos);
  }
  if (!isTrailingTrim(*pos)) {
    pos = qel::port::nextChar(pos);
  }
  text_[pos - text_] = '\0';
  return *this;
}

MString& MString::reverse() {
  // Whole characters are moved, so a multibyte character keeps its bytes in
  // order; for single-byte text this is the plain byte reversal.
  const std::size_t n = textBytes(text_);
  Block work = newBlock(checkedCapacity(static_cast<std::int64_t>(n)));
  char* out = work.get() + n;
  for (const char* p = text_; p != nullptr && *p != '\0';) {
    const auto w = static_cast<std::size_t>(qel::port::charWidth(p));
    out -= w;
    std::memcpy(out, p, w);
    p += w;
  }
  return *this = work.get();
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
  const std::size_t b = end < static_cast<std::int64_t>(len) ? offsetOf(text_, end) : len;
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
  const auto width = static_cast<std::size_t>(qel::port::charWidth(text_ + at));
  const std::size_t n = c == '\0' ? 0 : 1;
  const std::int64_t lenAfterErase = static_cast<std::int64_t>(std::strlen(text_) - width);
  int cap = capacity_;
  if (i != 0 && i < lenAfterErase && cap < static_cast<std::int64_t>(n) + 2 * lenAfterErase) {
    cap = checkedCapacity(static_cast<std::int64_t>(n) + cap);
  }
  splice(text_, capacity_, at, at + width, &c, n, cap);
  return *this;
}

int MString::removeAll(char c) {
  int count = 0;
  for (int p = find(c, 0); p != -1; p = find(c, 0)) {
    erase(p, 1);
    ++count;
  }
  return count;
}

int MString::replaceAll(char from, char to) {
  if (from == to || text_ == nullptr) {
    return 0;
  }
  // Edits go to a copy with the same block size, swapped in at the end, so
  // a failed allocation leaves the text untouched.
  MString work;
  work.regrow(capacity_);
  std::memcpy(work.text_, text_, std::strlen(text_));
  int count = 0;
  for (int p = work.find(from, 0); p != -1; p = work.find(from, p)) {
    work.setCharAt(to, p);
    ++count;
  }
  std::swap(text_, work.text_);
  std::swap(capacity_, work.capacity_);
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
  // The copy also keeps from and to valid when they point into this text.
  MString work;
  work.regrow(capacity_);
  std::memcpy(work.text_, text_, std::strlen(text_));
  const int fromChars = charCount(from);
  const int toChars = charCount(to);
  int count = 0;
  int pos = 0;
  while (pos < work.length()) {
    const int p = work.find(from, pos);
    if (p == -1) {
      break;
    }
    work.erase(p, fromChars);
    work.insert(p, to);
    ++count;
    // Text just inserted is never searched again.
    pos = p + toChars;
  }
  std::swap(text_, work.text_);
  std::swap(capacity_, work.capacity_);
  return count;
}

// --- Extraction -----------------------------------------------------------------------

MString MString::substring(int start, int count) const {
  MString out;
  const int len = length();
  if (len > 0 && start >= 0 && start < len && count >= 0) {
    const std::size_t a = offsetOf(text_, start);
    // Whole characters are copied: count characters, or all to the end.
    std::size_t b = static_cast<std::size_t>(len);
    if (count != 0) {
      b = a + offsetOf(text_ + a, count);
    }
    const std::size_t n = b - a;
    if (n > 0) {
      // The working copy is sized for count double-byte characters, never
      // less than the text it receives.
      out.regrow(checkedCapacity(std::max<std::int64_t>(2 * static_cast<std::int64_t>(count),
                                                        static_cast<std::int64_t>(n))));
      std::memcpy(out.text_, text_ + a, n);
    }
  }
  return out;
}

MString MString::left(int n) const { return n == 0 ? MString() : substring(0, n); }

MString MString::right(int n) const {
  // Counted in characters, so that the last n characters come back whatever
  // their widths.
  return n == 0 ? MString() : substring(std::max(charCount(text_) - n, 0), 0);
}

// --- Search and comparison ----------------------------------------------------------

int MString::find(const char* s, int from) const {
  if (s == nullptr || text_ == nullptr) {
    return -1;
  }
  const std::size_t n = std::strlen(s);
  int i = std::max(from, 0);
  const char* p = text_ + offsetOf(text_, i);
  for (; *p != '\0'; p = qel::port::nextChar(p), ++i) {
    if (qel::port::compareBytesN(p, s, n) == 0) {
      return i;
    }
  }
  return -1;
}

int MString::find(char c, int from) const {
  if (text_ == nullptr) {
    return -1;
  }
  int i = std::max(from, 0);
  const char* p = text_ + offsetOf(text_, i);
  for (; *p != '\0'; p = qel::port::nextChar(p), ++i) {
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
