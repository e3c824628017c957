// Fixed-width number fields and clock helpers.
//
// The formatters write a 32-bit integer (radix 8, 10, 16 or any radix from 2
// to 36) or a double (fixed-point or exponent form) into an MString, with a
// field width, a precision, justification, an overflow mark and optional
// trimming. The clock helpers give the local time through a strftime pattern
// and the current time in seconds with a millisecond fraction.
//
// Widths and precisions
//   Width 0 means no field: the text takes the room it needs and is never
//   replaced by the overflow mark ("#" repeated width times). Precision is
//   the minimum digit count for integers and the digits after the point for
//   reals. A negative width or precision counts as 0; both are capped at
//   fmtMaxWidth so that no argument can ask for an unbounded buffer.
//
// Integer values are 32-bit: the unsigned long / long parameters are reduced
// to their low 32 bits (read as unsigned or signed) before formatting, so the
// text is the same on every platform.
//
// Thread safety: every function is reentrant; `out` belongs to the caller.
#ifndef QEL_FOUNDATION_FIELDFORMAT_H_
#define QEL_FOUNDATION_FIELDFORMAT_H_

#include "qelLib/MString.h"

// Option flags, combined in one word.
constexpr int fmtTrimLeft = 0x1;           // remove leading white space
constexpr int fmtTrimRight = 0x2;          // remove trailing white space
constexpr int fmtLeftJustify = 0x10000;    // pad on the right
constexpr int fmtPadOtherRadix = 0x20000;  // radices other than 8/10/16: right-justify in width

// Largest width or precision honoured; larger arguments are lowered to it.
constexpr int fmtMaxWidth = 1024;

// Overwrites `out` with the value's low 32 bits as an unsigned number.
MString& formatUnsignedField(unsigned long value, MString& out, int width, int precision, int radix,
                             int flags);
// Overwrites `out` with the value's low 32 bits as a signed number (signed
// only in radix 10; other radices write the 32-bit pattern).
MString& formatSignedField(long value, MString& out, int width, int precision, int radix,
                           int flags);
// Overwrites `out` with the value in fixed-point form, or in exponent form
// when the integer digits do not fit the field.
MString& formatRealField(double value, MString& out, int width, int precision, int flags);

MString unsignedField(unsigned long value, int width, int precision, int radix, int flags);
MString signedField(long value, int width, int precision, int radix, int flags);
MString realField(double value, int width, int precision, int flags);

// Replaces a text longer than width (bytes) by width copies of "#";
// otherwise shrinks its block to fit. Width 0 or less leaves the text and
// only shrinks the block.
void markOverflow(MString& text, int width);

// The current local time (one-second resolution) formatted by a strftime
// pattern; empty for a null pattern or a result that cannot be produced.
MString formatCurrentTime(const char* pattern);

// Seconds since 1970-01-01 00:00 UTC, the milliseconds as the fraction.
double currentTimeSeconds();

#endif  // QEL_FOUNDATION_FIELDFORMAT_H_
