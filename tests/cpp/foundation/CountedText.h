// CountedText: a text element that counts its live instances, so that
// container tests can tell a leak (count too high) or a double delete (count
// too low, or a destructor running on a dead object) from correct ownership.
#ifndef QEL_TESTS_FOUNDATION_COUNTEDTEXT_H_
#define QEL_TESTS_FOUNDATION_COUNTEDTEXT_H_

#include <ostream>

#include "qelLib/MString.h"

class CountedText {
 public:
  static inline int live = 0;
  static inline int deadDestroyed = 0;

  CountedText() { ++live; }
  CountedText(const char* s) : text_(s) { ++live; }  // NOLINT(google-explicit-constructor)
  CountedText(const CountedText& other) : text_(other.text_) { ++live; }
  CountedText& operator=(const CountedText& other) {
    text_ = other.text_;
    return *this;
  }
  ~CountedText() {
    if (alive_ != kAlive) {
      ++deadDestroyed;
    }
    alive_ = 0;
    --live;
  }

  int hashValue() const { return text_.hashValue(); }
  int isEmpty() const { return text_.isEmpty(); }
  const MString& text() const { return text_; }

  friend int operator==(const CountedText& a, const CountedText& b) { return a.text_ == b.text_; }
  friend std::ostream& operator<<(std::ostream& os, const CountedText& t) { return os << t.text_; }

 private:
  static constexpr unsigned kAlive = 0xA11FEu;
  MString text_;
  unsigned alive_ = kAlive;
};

#endif  // QEL_TESTS_FOUNDATION_COUNTEDTEXT_H_
