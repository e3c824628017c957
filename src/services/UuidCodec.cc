#include "services/UuidCodec.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace qel {

namespace {

// Two digits per byte value, looked up instead of computed: the text form is
// made for every identifier handed out.
constexpr std::array<char, 512> makeHexPairs() {
  std::array<char, 512> pairs{};
  const char* digits = "0123456789abcdef";
  for (std::size_t b = 0; b < 256; ++b) {
    pairs[2 * b] = digits[b >> 4];
    pairs[2 * b + 1] = digits[b & 15];
  }
  return pairs;
}
constexpr std::array<char, 512> kHexPairs = makeHexPairs();

// Digit value of each byte, kNoDigit for a byte that is no hexadecimal digit.
constexpr std::uint8_t kNoDigit = 0xFF;
constexpr std::array<std::uint8_t, 256> makeDigitValues() {
  std::array<std::uint8_t, 256> values{};
  for (std::size_t c = 0; c < 256; ++c) {
    values[c] = kNoDigit;
  }
  for (std::uint8_t d = 0; d < 10; ++d) {
    values['0' + d] = d;
  }
  for (std::uint8_t d = 0; d < 6; ++d) {
    values['a' + d] = static_cast<std::uint8_t>(10 + d);
    values['A' + d] = static_cast<std::uint8_t>(10 + d);
  }
  return values;
}
constexpr std::array<std::uint8_t, 256> kDigitValues = makeDigitValues();

// Offsets of the hyphens in the standard text.
constexpr std::size_t kHyphens[] = {8, 13, 18, 23};

bool isHyphenOffset(std::size_t i) {
  return i == kHyphens[0] || i == kHyphens[1] || i == kHyphens[2] || i == kHyphens[3];
}

}  // namespace

void writeHex(const unsigned char* bytes, std::size_t n, char* out) {
  for (std::size_t i = 0; i < n; ++i) {
    std::memcpy(out + 2 * i, &kHexPairs[2 * static_cast<std::size_t>(bytes[i])], 2);
  }
}

void uuidToString(const port::Uuid& uuid, char* out) {
  unsigned char gid[kGidBytes];
  uuidToGid(uuid, gid);
  // Groups of 4, 2, 2, 2 and 6 bytes.
  writeHex(gid, 4, out);
  out[8] = '-';
  writeHex(gid + 4, 2, out + 9);
  out[13] = '-';
  writeHex(gid + 6, 2, out + 14);
  out[18] = '-';
  writeHex(gid + 8, 2, out + 19);
  out[23] = '-';
  writeHex(gid + 10, 6, out + 24);
  out[kUuidStringLength] = '\0';
}

bool uuidFromString(const char* text, port::Uuid& uuid) {
  if (text == nullptr) {
    return false;
  }
  unsigned char gid[kGidBytes];
  std::size_t byte = 0;
  std::size_t i = 0;
  // Stops at the first byte out of place, the terminator included, so a
  // short text is never read past its end.
  for (; i < kUuidStringLength; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (isHyphenOffset(i)) {
      if (c != '-') {
        return false;
      }
      continue;
    }
    const std::uint8_t hi = kDigitValues[c];
    // text[i + 1] is read only when text[i] was a digit, so never past the
    // terminator.
    const std::uint8_t lo =
        hi == kNoDigit ? kNoDigit : kDigitValues[static_cast<unsigned char>(text[i + 1])];
    if (lo == kNoDigit) {
      return false;
    }
    gid[byte++] = static_cast<unsigned char>((hi << 4) | lo);
    ++i;
  }
  if (text[kUuidStringLength] != '\0') {
    return false;
  }
  uuid = uuidFromGid(gid);
  return true;
}

void uuidToGid(const port::Uuid& uuid, unsigned char* out) {
  // Shifts, not the host's byte order: the result is the same on any host.
  out[0] = static_cast<unsigned char>(uuid.data1 >> 24);
  out[1] = static_cast<unsigned char>(uuid.data1 >> 16);
  out[2] = static_cast<unsigned char>(uuid.data1 >> 8);
  out[3] = static_cast<unsigned char>(uuid.data1);
  out[4] = static_cast<unsigned char>(uuid.data2 >> 8);
  out[5] = static_cast<unsigned char>(uuid.data2);
  out[6] = static_cast<unsigned char>(uuid.data3 >> 8);
  out[7] = static_cast<unsigned char>(uuid.data3);
  std::memcpy(out + 8, uuid.data4, 8);
}

port::Uuid uuidFromGid(const unsigned char* gid) {
  port::Uuid uuid{};
  uuid.data1 = (static_cast<std::uint32_t>(gid[0]) << 24) |
               (static_cast<std::uint32_t>(gid[1]) << 16) |
               (static_cast<std::uint32_t>(gid[2]) << 8) | static_cast<std::uint32_t>(gid[3]);
  uuid.data2 = static_cast<std::uint16_t>((gid[4] << 8) | gid[5]);
  uuid.data3 = static_cast<std::uint16_t>((gid[6] << 8) | gid[7]);
  std::memcpy(uuid.data4, gid + 8, 8);
  return uuid;
}

port::Uuid nilUuid() { return port::Uuid{}; }

bool uuidIsNil(const port::Uuid& uuid) {
  return uuid.data1 == 0 && uuid.data2 == 0 && uuid.data3 == 0 &&
         std::memcmp(uuid.data4, nilUuid().data4, 8) == 0;
}

bool uuidEqual(const port::Uuid& a, const port::Uuid& b) {
  return a.data1 == b.data1 && a.data2 == b.data2 && a.data3 == b.data3 &&
         std::memcmp(a.data4, b.data4, 8) == 0;
}

}  // namespace qel
