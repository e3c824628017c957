// libFuzzer target for the text conversions at the Java boundary.
//
// The input is read twice: as bytes from the system (decoded for Java in a
// UTF-8 and in the C locale) and as UTF-16 units of a Java string (encoded
// to modified UTF-8 whole and piecewise). A wrong result traps;
// out-of-bounds access is left to the sanitizers.
#include <clocale>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "binding/ModifiedUtf8.h"
#include "binding/SystemText.h"
#include "binding/Utf16Pieces.h"

namespace {

void check(bool ok) {
  if (!ok) __builtin_trap();
}

bool isHigh(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool isLow(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// Decoded system text: no lone surrogate, never more units than bytes.
void checkDecoded(const std::u16string& text, std::size_t bytes) {
  check(text.size() <= bytes);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (isHigh(text[i])) {
      check(i + 1 < text.size() && isLow(text[i + 1]));
      ++i;
    } else {
      check(!isLow(text[i]));
    }
  }
}

// The modified UTF-8 of units, one unit at a time.
std::string reference(const std::u16string& units) {
  std::string out;
  for (char16_t u : units) {
    const unsigned c = u;
    if (c != 0 && c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // An exact heap copy with no terminator: any read past the end is caught.
  const std::vector<char> bytes(data, data + size);

  const std::u16string strict = qel::utf8ToUtf16(bytes.data(), bytes.size());
  checkDecoded(strict, size);
  if (std::setlocale(LC_ALL, "C.UTF-8") != nullptr) {
    check(qel::systemTextToUtf16(bytes.data(), bytes.size()) == strict);
  }
  if (std::setlocale(LC_ALL, "C") != nullptr) {
    const std::u16string ascii = qel::systemTextToUtf16(bytes.data(), bytes.size());
    check(ascii.size() == size);
    for (char16_t u : ascii) check(u < 0x80 || u == 0xFFFD);
  }

  // Little-endian pairs of bytes as a Java string's units; a random input
  // exercises every unit class and every alignment of the 16-unit blocks.
  std::u16string units(size / 2, u'\0');
  for (std::size_t i = 0; i < units.size(); ++i) {
    units[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
  }
  const std::string expected = reference(units);
  std::string whole(3 * units.size(), '\0');
  whole.resize(qel::utf16ToModifiedUtf8(units.data(), units.size(), whole.data()));
  check(whole == expected);
  check(qel::isModifiedUtf8(whole.data(), whole.size()));

  std::string streamed;
  qel::forEachModifiedUtf8Piece(
      0, units.size(),
      [&](std::size_t at, std::size_t m, char16_t* into) {
        check(at + m <= units.size() && m <= qel::kPieceUnits);
        std::memcpy(into, units.data() + at, m * sizeof(char16_t));
      },
      [&](const char* piece, std::size_t n) { streamed.append(piece, n); });
  check(streamed == expected);
  return 0;
}
