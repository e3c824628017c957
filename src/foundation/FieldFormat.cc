#include "foundation/FieldFormat.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/LocalTime.h"

namespace {

// A real field with width 0 uses its natural size up to this many
// characters, and this width beyond it.
constexpr int kAutoRealWidth = 40;

int clampArg(int v) { return std::clamp(v, 0, fmtMaxWidth); }

// snprintf into `out`. Short texts go through a stack buffer; a longer one
// is measured by the first call and written by a second into a block of the
// exact size, so no width or precision can overrun.
template <typename... Args>
void printTo(MString& out, const char* format, Args... args) {
  char small[128];
  const int n = std::snprintf(small, sizeof small, format, args...);
  if (n < 0) {
    out = "";
    return;
  }
  if (static_cast<std::size_t>(n) < sizeof small) {
    out = small;
    return;
  }
  std::vector<char> big(static_cast<std::size_t>(n) + 1);
  std::snprintf(big.data(), big.size(), format, args...);
  out = big.data();
}

// The 32-bit pattern in radix 2-36, lower-case digits, no sign. An invalid
// radix gives no digits.
void radixDigits(std::uint32_t bits, int radix, char (&digits)[33]) {
  digits[0] = '\0';
  if (radix < 2 || radix > 36) {
    return;
  }
  const auto base = static_cast<std::uint32_t>(radix);
  char reversed[33];
  int n = 0;
  do {
    const std::uint32_t d = bits % base;
    reversed[n++] = static_cast<char>(d < 10 ? '0' + d : 'a' + (d - 10));
    bits /= base;
  } while (bits != 0);
  for (int i = 0; i < n; ++i) {
    digits[i] = reversed[n - 1 - i];
  }
  digits[n] = '\0';
}

MString& formatInteger(std::uint32_t bits, bool isSigned, MString& out, int width, int precision,
                       int radix, int flags) {
  width = clampArg(width);
  precision = clampArg(precision);
  const bool left = (flags & fmtLeftJustify) != 0;
  const auto pattern = static_cast<unsigned int>(bits);
  switch (radix) {
    case 8:
      printTo(out, left ? "%-*.*o" : "%*.*o", width, precision, pattern);
      break;
    case 10:
      if (isSigned) {
        printTo(out, left ? "%-*.*d" : "%*.*d", width, precision,
                static_cast<int>(static_cast<std::int32_t>(bits)));
      } else {
        printTo(out, left ? "%-*.*u" : "%*.*u", width, precision, pattern);
      }
      break;
    case 16:
      printTo(out, left ? "%-*.*X" : "%*.*X", width, precision, pattern);
      break;
    default: {
      char digits[33];
      radixDigits(bits, radix, digits);
      if ((flags & fmtPadOtherRadix) != 0) {
        printTo(out, "%*s", width, digits);
      } else {
        out = digits;
      }
      break;
    }
  }
  markOverflow(out, width);
  if ((flags & fmtTrimLeft) != 0) {
    out.trimLeft();
  }
  if ((flags & fmtTrimRight) != 0) {
    out.trimRight();
  }
  return out;
}

// Digits of the exponent in a "%e" text; 0 when there is none.
int exponentDigits(const MString& text) {
  const char* s = text.cStr();
  if (s == nullptr) {
    return 0;
  }
  const char* e = std::strrchr(s, 'e');
  if (e == nullptr || (e[1] != '+' && e[1] != '-')) {
    return 0;
  }
  int n = 0;
  for (const char* p = e + 2; *p >= '0' && *p <= '9'; ++p) {
    ++n;
  }
  return n;
}

// Exponent form. The field widths are those of a runtime that always writes
// three exponent digits, from which a leading "0" digit is then dropped:
// below 100 in magnitude that is the two-digit text in a field one narrower;
// from 100 on the three-digit text in the full field. `width` is at least 1.
void formatExponent(double v, MString& out, int width, int precision, int e, int s, bool left) {
  const int n = std::max(2, std::snprintf(nullptr, 0, "%d", e));
  const int needed = n + s + precision + 4;
  const double magnitude = std::fabs(v);
  const int w = (v > 0.0 && magnitude > 1e-100 && magnitude < 1e100) ? width + 1 : width;
  if (width < needed) {
    precision = std::max(0, precision - (needed - width));
  }
  const char* format = left ? "%-*.*e" : "%*.*e";
  printTo(out, format, w - 1, precision, v);
  if (exponentDigits(out) >= 3) {
    printTo(out, format, w, precision, v);
  }
}

}  // namespace

void markOverflow(MString& text, int width) {
  if (width > 0 && text.length() > width) {
    text = MString('#', width);
  } else {
    text.compact();
  }
}

MString& formatUnsignedField(unsigned long value, MString& out, int width, int precision, int radix,
                             int flags) {
  return formatInteger(static_cast<std::uint32_t>(value), false, out, width, precision, radix,
                       flags);
}

MString& formatSignedField(long value, MString& out, int width, int precision, int radix,
                           int flags) {
  return formatInteger(static_cast<std::uint32_t>(value), true, out, width, precision, radix,
                       flags);
}

MString& formatRealField(double value, MString& out, int width, int precision, int flags) {
  width = clampArg(width);
  precision = clampArg(precision);
  const bool left = (flags & fmtLeftJustify) != 0;
  // Infinities and NaN have no logarithm; they take the fixed-point path,
  // where printf writes "inf" or "nan" in the field.
  const bool finite = std::isfinite(value);
  // The cast truncates toward zero: 0.05 gives -1, 0.5 gives 0.
  const int e = (value == 0.0 || !finite) ? 0 : static_cast<int>(std::log10(std::fabs(value)));
  const int s = value <= 0.0 ? 1 : 0;

  bool done = false;
  if (width == 0) {
    if (!finite || s + e + precision + 1 <= kAutoRealWidth) {
      printTo(out, "%.*f", precision, value);
      out.compact();
      done = true;
    } else {
      width = kAutoRealWidth;
    }
  }
  if (!done) {
    // Room for the integer digits.
    const int r = width - (precision != 0 ? precision + 1 : 0) - (value < 0.0 ? 1 : 0);
    const bool fixed = value == 0.0 || !finite || (e >= 0 && e < r) || (e < 0 && -e <= r);
    if (fixed) {
      printTo(out, left ? "%-*.*f" : "%*.*f", width, precision, value);
      markOverflow(out, width);
    } else {
      formatExponent(value, out, width, precision, e, s, left);
    }
  }

  if ((flags & fmtTrimLeft) != 0) {
    out.trimLeft();
  } else if ((flags & fmtTrimRight) != 0) {
    out.trimRight();
  }
  return out;
}

MString unsignedField(unsigned long value, int width, int precision, int radix, int flags) {
  MString out;
  formatUnsignedField(value, out, width, precision, radix, flags);
  return out;
}

MString signedField(long value, int width, int precision, int radix, int flags) {
  MString out;
  formatSignedField(value, out, width, precision, radix, flags);
  return out;
}

MString realField(double value, int width, int precision, int flags) {
  MString out;
  formatRealField(value, out, width, precision, flags);
  return out;
}

MString formatCurrentTime(const char* pattern) {
  const std::string text = qel::port::formatLocalTime(qel::port::wallTimeNow().seconds, pattern);
  return MString(text.c_str());
}

double currentTimeSeconds() {
  const qel::port::WallTime now = qel::port::wallTimeNow();
  return static_cast<double>(now.seconds) + now.millis * 0.001;
}
