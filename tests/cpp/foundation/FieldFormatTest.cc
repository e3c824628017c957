/*
 * Checks the field formatters for integers, reals and time stamps. The integer and real tests
 * cover width, precision, justification and trim flags, the '#' mark when the text exceeds the
 * width, and clamping of extreme widths and precisions to fmtMaxWidth. Integer tests also cover
 * the 32-bit truncation of long values. The time tests check current-time seconds at millisecond
 * resolution, strftime-style formatting, and local time under a forced UTC zone.
 */
#include "foundation/FieldFormat.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <regex>
#include <string>
#include <thread>

#include "platform/LocalTime.h"
#include "support/TestPlatform.h"

namespace {

// The text of a field; a compacted empty text has no block at all.
std::string str(const MString& m) { return m.cStr() != nullptr ? m.cStr() : ""; }

constexpr int kLeftTrim = fmtLeftJustify | fmtTrimRight;  // what the trace callers pass

TEST(IntegerField, CallerForms) {
  // Width 0 adds no padding. Hex digits come out in upper case, as "00AB" below also shows.
  EXPECT_EQ(str(unsignedField(0x8000020, 0, 1, 16, kLeftTrim)), "8000020");
  EXPECT_EQ(str(signedField(-1, 0, 1, 10, kLeftTrim)), "-1");
  EXPECT_EQ(str(signedField(101, 0, 1, 10, kLeftTrim)), "101");
}

TEST(IntegerField, WidthPrecisionAndJustification) {
  // Precision 4 zero-fills 42 to "0042", and width 6 then pads it with two spaces. The minus sign
  // counts toward the width, so -42 leaves one space.
  EXPECT_EQ(str(signedField(42, 6, 4, 10, 0)), "  0042");
  EXPECT_EQ(str(signedField(42, 6, 4, 10, fmtLeftJustify)), "0042  ");
  EXPECT_EQ(str(signedField(-42, 6, 4, 10, 0)), " -0042");
  EXPECT_EQ(str(signedField(-42, 6, 4, 10, fmtLeftJustify)), "-0042 ");
  // Both trim flags drop all padding. Left justify with only the left trim keeps the trailing
  // spaces.
  EXPECT_EQ(str(signedField(42, 6, 1, 10, fmtTrimLeft | fmtTrimRight)), "42");
  EXPECT_EQ(str(signedField(42, 6, 1, 10, fmtLeftJustify | fmtTrimLeft)), "42    ");
  EXPECT_EQ(str(unsignedField(0xab, 6, 4, 16, 0)), "  00AB");
  EXPECT_EQ(str(unsignedField(8, 0, 1, 8, 0)), "10");
  // Precision 0 with the value 0 writes no digit at all.
  EXPECT_EQ(str(unsignedField(0, 0, 0, 10, 0)), "");
  // Even with no digit written, width 3 still pads to three spaces.
  EXPECT_EQ(str(unsignedField(0, 3, 0, 10, 0)), "   ");
  EXPECT_EQ(str(unsignedField(5, 0, 0, 10, 0)), "5");
}

TEST(IntegerField, OverflowMarkAtTheWidth) {
  EXPECT_EQ(str(signedField(1234, 4, 1, 10, 0)), "1234");
  // 12345 has 5 digits against width 4, so the whole field becomes four '#'. -123 fits because
  // sign plus digits is exactly 4.
  EXPECT_EQ(str(signedField(12345, 4, 1, 10, 0)), "####");
  EXPECT_EQ(str(signedField(-123, 4, 1, 10, 0)), "-123");
  EXPECT_EQ(str(signedField(-1234, 4, 1, 10, 0)), "####");
  EXPECT_EQ(str(signedField(1234567, 4, 1, 10, 0)), "####");
  EXPECT_EQ(str(signedField(7, 3, 5, 10, 0)), "###");  // precision beyond the width
  // The trim flag does not rescue a value whose 5 hex digits exceed width 4.
  EXPECT_EQ(str(unsignedField(0x10000, 4, 1, 16, fmtTrimRight)), "####");
}

TEST(IntegerField, ThirtyTwoBitValues) {
  // Where long is wider than 32 bits the field keeps the low 32; where it is
  // not (Windows), the conversions below already do.
  const auto wideUnsigned = static_cast<unsigned long>(0x1FFFFFFFFull);
  // -1 is formatted as its 32-bit pattern, 0xFFFFFFFF, which is 37777777777 in octal.
  EXPECT_EQ(str(signedField(-1, 0, 1, 16, 0)), "FFFFFFFF");
  EXPECT_EQ(str(signedField(-1, 0, 1, 8, 0)), "37777777777");
  EXPECT_EQ(str(unsignedField(wideUnsigned, 0, 1, 16, 0)), "FFFFFFFF");
  EXPECT_EQ(str(unsignedField(wideUnsigned, 0, 1, 10, 0)), "4294967295");
  // 0x100000005 keeps its low 32 bits, which are 5. 0x80000000 read as signed 32 bits is INT_MIN.
  EXPECT_EQ(str(signedField(static_cast<long>(0x100000005LL), 0, 1, 10, 0)), "5");
  EXPECT_EQ(str(signedField(static_cast<long>(0x80000000LL), 0, 1, 10, 0)), "-2147483648");
}

TEST(IntegerField, OtherRadices) {
  EXPECT_EQ(str(unsignedField(255, 0, 0, 2, 0)), "11111111");
  EXPECT_EQ(str(signedField(-1, 0, 0, 2, 0)), std::string(32, '1'));
  // Radix 36 uses lower-case letters, unlike the upper-case hex above. Signed -1 formats the same
  // as the unsigned 32-bit maximum.
  EXPECT_EQ(str(unsignedField(35, 0, 0, 36, 0)), "z");
  EXPECT_EQ(str(unsignedField(0xFFFFFFFFul, 0, 0, 36, 0)), "1z141z3");
  EXPECT_EQ(str(signedField(-1, 0, 0, 36, 0)), "1z141z3");
  EXPECT_EQ(str(unsignedField(0, 0, 5, 3, 0)), "0");  // no precision here

  // Without the pad flag the width only bounds the text.
  EXPECT_EQ(str(unsignedField(5, 6, 0, 2, 0)), "101");
  // With the pad flag, 101 is right-justified to 6. Left justify is not honoured for these
  // radices, while the left trim removes the padding.
  EXPECT_EQ(str(unsignedField(5, 6, 0, 2, fmtPadOtherRadix)), "   101");
  EXPECT_EQ(str(unsignedField(5, 6, 0, 2, fmtPadOtherRadix | fmtLeftJustify)), "   101");
  EXPECT_EQ(str(unsignedField(5, 6, 0, 2, fmtPadOtherRadix | fmtTrimLeft)), "101");
  EXPECT_EQ(str(unsignedField(5, 3, 0, 2, fmtPadOtherRadix)), "101");
  // 255 needs 8 binary digits, which exceeds width 4 with or without padding.
  EXPECT_EQ(str(unsignedField(255, 4, 0, 2, 0)), "####");
  EXPECT_EQ(str(unsignedField(255, 4, 0, 2, fmtPadOtherRadix)), "####");

  // Outside the contract: no digits, no crash.
  EXPECT_EQ(str(unsignedField(5, 0, 0, 1, 0)), "");
  EXPECT_EQ(str(unsignedField(5, 0, 0, 37, 0)), "");
  EXPECT_EQ(str(signedField(5, 0, 0, -2, 0)), "");
}

TEST(IntegerField, ArgumentsAreClamped) {
  // Negative widths and precisions, even INT_MIN, behave like zero.
  EXPECT_EQ(str(signedField(42, -5, -3, 10, 0)), "42");
  EXPECT_EQ(str(signedField(42, INT_MIN, INT_MIN, 10, fmtLeftJustify)), "42");
  // Width INT_MAX is cut to fmtMaxWidth, and the value stays right-justified at the end of the
  // field.
  const MString wide = signedField(42, INT_MAX, 1, 10, 0);
  EXPECT_EQ(wide.length(), fmtMaxWidth);
  EXPECT_EQ(str(wide.right(3)), " 42");
  // Precision INT_MAX is cut the same way, so the zero-filled digits fill fmtMaxWidth.
  const MString digits = signedField(42, 0, INT_MAX, 10, 0);
  EXPECT_EQ(digits.length(), fmtMaxWidth);
  EXPECT_EQ(str(unsignedField(5, INT_MAX, 0, 2, fmtPadOtherRadix)).size(),
            static_cast<std::size_t>(fmtMaxWidth));
}

TEST(IntegerField, OverwritesAndReturnsOut) {
  MString out("previous text that is long");
  // The result is written into the caller's text and the same reference is returned. The old
  // 26-character text is replaced, and storage shrinks to the new length.
  MString& back = formatSignedField(7, out, 3, 1, 10, 0);
  EXPECT_EQ(&back, &out);
  EXPECT_EQ(str(out), "  7");
  EXPECT_EQ(out.capacity(), 3);  // shrunk to fit
}

TEST(MarkOverflow, ReplacesOnlyLongerTexts) {
  MString t("abc");
  // "abc" is longer than 2, so it becomes two '#'. A length of exactly 3 is kept, and a width of 0
  // or below never marks.
  markOverflow(t, 2);
  EXPECT_EQ(str(t), "##");
  t = "abc";
  markOverflow(t, 3);
  EXPECT_EQ(str(t), "abc");
  markOverflow(t, 0);
  EXPECT_EQ(str(t), "abc");
  markOverflow(t, -1);
  EXPECT_EQ(str(t), "abc");
  t.reserve(100);
  markOverflow(t, 10);
  // Even when nothing is marked, the call trims capacity to the length: 3 here after the reserve
  // of 100.
  EXPECT_EQ(t.capacity(), 3);
}

TEST(RealField, FixedPoint) {
  // "0.045" is 5 characters, so width 7 adds two spaces unless the trim flag removes them.
  EXPECT_EQ(str(realField(0.045, 7, 3, kLeftTrim)), "0.045");
  EXPECT_EQ(str(realField(0.045, 7, 3, 0)), "  0.045");
  EXPECT_EQ(str(realField(0.045, 7, 3, fmtLeftJustify)), "0.045  ");
  EXPECT_EQ(str(realField(0.5, 0, 2, 0)), "0.50");
  EXPECT_EQ(str(realField(-0.5, 0, 2, 0)), "-0.50");
  // Precision 0 writes no decimal point, and 2.25 becomes "2".
  EXPECT_EQ(str(realField(2.25, 0, 0, 0)), "2");
  EXPECT_EQ(str(realField(2.25, 4, 0, 0)), "   2");
  EXPECT_EQ(str(realField(0.0, 5, 1, 0)), "  0.0");
  // "0.0" needs 3 characters, which exceeds width 2.
  EXPECT_EQ(str(realField(0.0, 2, 1, 0)), "##");
  // Integer digits that just fit: room r = width - precision - 1 (- 1 if negative).
  EXPECT_EQ(str(realField(12345.67, 8, 2, 0)), "12345.67");
  EXPECT_EQ(str(realField(-1234.5, 8, 2, 0)), "-1234.50");
  // Rounding up past the width gives the mark.
  EXPECT_EQ(str(realField(999.999, 6, 2, 0)), "######");
}

TEST(RealField, ExponentForm) {
  // 123456789 has 9 integer digits but room for only 5, so exponent form is used. "1.23e+08" is
  // exactly 8 characters.
  EXPECT_EQ(str(realField(123456789.0, 8, 2, 0)), "1.23e+08");
  EXPECT_EQ(str(realField(123456.7, 8, 2, 0)), "1.23e+05");
  EXPECT_EQ(str(realField(123456789.0, 11, 2, 0)), "   1.23e+08");
  EXPECT_EQ(str(realField(123456789.0, 11, 2, fmtLeftJustify)), "1.23e+08   ");
  // Negative values fill width - 1; a short width lowers the precision.
  EXPECT_EQ(str(realField(-123456789.0, 11, 2, 0)), " -1.23e+08");
  // -12345.6 has room for 4 integer digits, so exponent form is used. "-1.23e+04" would be 9
  // characters, so precision drops to 1, giving 8.
  EXPECT_EQ(str(realField(-12345.6, 8, 2, 0)), "-1.2e+04");
  EXPECT_EQ(str(realField(-123456789.0, 8, 2, 0)), "-1.2e+08");
  // Here the room is 3-2-1-1 = -1, so exponent form is used even for a small value.
  EXPECT_EQ(str(realField(-0.5, 3, 2, 0)), "-5e-01");  // longer than the field, no mark
  EXPECT_EQ(str(realField(0.000012345, 6, 2, 0)), " 1e-05");
  // Three-digit exponents keep all three and the full width.
  EXPECT_EQ(str(realField(1e150, 10, 2, 0)), " 1.00e+150");
  EXPECT_EQ(str(realField(1.5e-150, 10, 2, 0)), " 1.50e-150");
  EXPECT_EQ(str(realField(-1e150, 11, 2, fmtLeftJustify)), "-1.00e+150 ");
  // Trimming in this formatter: left wins over right.
  EXPECT_EQ(str(realField(123456789.0, 11, 2, fmtTrimLeft | fmtTrimRight)), "1.23e+08");
  // 1.5 with one decimal is "1.5"; the five spaces after it survive because only the left trim
  // applies.
  EXPECT_EQ(str(realField(1.5, 8, 1, fmtLeftJustify | fmtTrimLeft | fmtTrimRight)), "1.5     ");
}

TEST(RealField, NaturalWidthUpToForty) {
  // s + e + precision + 1 = 40: the natural fixed text.
  const std::string natural = str(realField(3e39, 0, 0, 0));
  // 3e39 has 40 integer digits and precision 0 adds no point, so the fixed text is exactly 40
  // characters.
  EXPECT_EQ(natural.size(), 40u);
  EXPECT_EQ(natural.find('e'), std::string::npos);
  // One more and the field becomes 40 wide, in exponent form.
  EXPECT_EQ(str(realField(3e40, 0, 0, 0)), std::string(35, ' ') + "3e+40");
  EXPECT_EQ(str(realField(-3e39, 0, 0, 0)), std::string(33, ' ') + "-3e+39");
  EXPECT_EQ(str(realField(1e50, 0, 2, kLeftTrim)), "1.00e+50");
  // With width 0, 1e-300 stays in fixed form and rounds to "0.00".
  EXPECT_EQ(str(realField(1e-300, 0, 2, 0)), "0.00");
}

TEST(RealField, OddArgumentsStayBounded) {
  // Infinities print as text, padded like other fields. NaN's text does not fit width 2, so it is
  // marked.
  EXPECT_EQ(str(realField(INFINITY, 0, 2, 0)), "inf");
  EXPECT_EQ(str(realField(-INFINITY, 6, 2, 0)), "  -inf");
  EXPECT_EQ(str(realField(NAN, 2, 2, 0)), "##");
  EXPECT_EQ(str(realField(2.25, -3, -1, 0)), "2");
  // Extreme widths and precisions keep the text within fmtMaxWidth, or within 40 when the width is
  // 0.
  EXPECT_LE(realField(1.5, INT_MAX, INT_MAX, 0).length(), fmtMaxWidth);
  EXPECT_LE(realField(-1.7e308, INT_MAX, INT_MAX, 0).length(), fmtMaxWidth);
  EXPECT_LE(realField(-1.7e308, 0, INT_MAX, 0).length(), 40);
  EXPECT_LE(realField(0.0, INT_MAX, INT_MAX, 0).length(), fmtMaxWidth);
  EXPECT_EQ(realField(1.7e308, 0, 0, 0).length(), 40);
  // The exponent text is 6 characters against width 1, yet no mark is written, as with -0.5 above.
  EXPECT_EQ(str(realField(5e-324, 1, 1, 0)), "5e-324");  // exponent form, no mark
}

TEST(TimeStamp, CurrentTimeSeconds) {
  const double before = static_cast<double>(std::time(nullptr));
  const double a = currentTimeSeconds();
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  const double b = currentTimeSeconds();
  // The allowed window runs from 1 s before time() to 2 s after it, leaving room for the second
  // boundary and slow machines.
  EXPECT_GE(a, before - 1.0);
  EXPECT_LE(a, before + 2.0);
  // A 30 ms sleep must show at least 25 ms of difference.
  EXPECT_GE(b - a, 0.025);
  EXPECT_LT(b - a, 2.0);
  // Milliseconds only: the fraction has at most three decimals.
  const double millis = (a - std::floor(a)) * 1000.0;
  EXPECT_NEAR(millis, std::round(millis), 1e-3);
}

TEST(TimeStamp, FormatCurrentTime) {
  // The seconds pattern allows values up to 69, so a leap second still matches.
  EXPECT_TRUE(std::regex_match(str(formatCurrentTime("%H:%M:%S.")),
                               std::regex("[0-2][0-9]:[0-5][0-9]:[0-6][0-9]\\.")));
  EXPECT_TRUE(
      std::regex_match(str(formatCurrentTime("-%Y%m%d-%H%M%S")), std::regex("-[0-9]{8}-[0-9]{6}")));
  EXPECT_EQ(str(formatCurrentTime("%Y%m%d%H%M%S")).size(), 14u);
  EXPECT_EQ(str(formatCurrentTime("plain %% text")), "plain % text");
  EXPECT_EQ(str(formatCurrentTime("")), "");
  // An empty or null format both give an empty result.
  EXPECT_EQ(str(formatCurrentTime(nullptr)), "");
  std::string many;
  for (int i = 0; i < 3000; ++i) {
    many += "%Y";
  }
  // Each "%Y" gives 4 characters, so 3000 of them make 12000. The output must not be limited by a
  // small fixed buffer.
  EXPECT_EQ(formatCurrentTime(many.c_str()).length(), 12000);
}

TEST(TimeStamp, LocalTimeAtAFixedInstant) {
  const char* saved = std::getenv("TZ");
  const std::string savedTz = saved != nullptr ? saved : "";
  // TZ is forced to UTC and reloaded so that the expected texts do not depend on the machine's
  // zone.
  qel::testing::setEnvironmentVariable("TZ", "UTC");
  qel::testing::reloadTimeZone();
  EXPECT_EQ(qel::port::formatLocalTime(0, "%Y-%m-%d %H:%M:%S"), "1970-01-01 00:00:00");
  EXPECT_EQ(qel::port::formatLocalTime(1700000000, "%Y%m%d%H%M%S"), "20231114221320");
  EXPECT_EQ(qel::port::formatLocalTime(0, ""), "");
  // The saved TZ is put back, or removed if it was unset. The checks above use EXPECT rather than
  // ASSERT, so this restore always runs.
  qel::testing::setEnvironmentVariable("TZ", saved != nullptr ? savedTz.c_str() : nullptr);
  qel::testing::reloadTimeZone();
}

}  // namespace
