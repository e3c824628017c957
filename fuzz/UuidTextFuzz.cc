// libFuzzer target for reading identifiers.
//
// The input goes, as Java hands texts over (up to the first zero byte), to
// the UUID text readers; whatever they accept must come back as the same
// digits in lower case. The input's first 16 bytes also go through the GID
// conversions, which must round-trip. A mismatch traps; out-of-bounds access
// is left to the sanitizers.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "services/UuidCodec.h"
#include "services/UuidMgt.h"
#include "services/ZkidCalls.h"

namespace {

void check(bool ok) {
  if (!ok) __builtin_trap();
}

std::string lowerDigits(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c != '-') {
      out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view in(reinterpret_cast<const char*>(data), size);
  // An exact-size block, so that a read past the terminator is caught.
  const std::string text(in.substr(0, in.find('\0')));
  const auto block = std::make_unique<char[]>(text.size() + 1);
  std::memcpy(block.get(), text.c_str(), text.size() + 1);
  const char* t = block.get();

  const bool valid = qel::zkid::validateUuid(t);
  check(valid == (qel::UuidMgt(t).status() == 0));
  if (valid) {
    check(qel::isUuidText(t) == 1);
    const std::string digits = lowerDigits(text);
    unsigned char gid[16];
    check(qel::zkid::gidFromString(t, gid));
    qel::UuidText back{};
    check(qel::zkid::stringFromGid(gid, 16, back));
    // The nil text is replaced by a new identifier; every other text keeps
    // its value.
    check(digits == std::string(32, '0') || digits == back.chars);
  }

  qel::port::Uuid standard{};
  if (qel::uuidFromString(t, standard)) {
    char again[qel::kUuidStringLength + 1];
    qel::uuidToString(standard, again);
    check(lowerDigits(text) == lowerDigits(again));
    check(valid);
  }

  if (size >= 16) {
    qel::UuidText hex{};
    check(qel::zkid::stringFromGid(data, size, hex));
    check(qel::zkid::validateGid(data, size));
    std::int32_t hash = -1;
    check(qel::zkid::hashCode(data, size, hash) && hash >= 0);
    const qel::UuidMgt fromBytes(data);
    check(fromBytes.status() == 0);
    unsigned char gid[16];
    check(qel::zkid::gidFromString(hex.chars, gid));
    const bool zero = std::string(hex.chars) == std::string(32, '0');
    check(zero || std::memcmp(gid, data, 16) == 0);
  } else {
    qel::UuidText hex{};
    std::int32_t hash = -1;
    check(!qel::zkid::stringFromGid(data, size, hex));
    check(!qel::zkid::hashCode(data, size, hash) && hash == -1);
  }
  return 0;
}
