// libFuzzer target for the message-file line format.
//
// The first input byte picks the locale's encoding (single-byte or UTF-8)
// and the size of the pieces the rest is fed in. Feeding in pieces must give
// exactly the pairs of feeding the whole text at once; every key is
// non-empty and starts and ends with no white space, and neither key nor
// value is longer than a line may be. A mismatch traps; out-of-bounds access
// is left to the sanitizers.
#include <algorithm>
#include <clocale>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "diagnostics/PropertiesParser.h"

namespace {

void check(bool ok) {
  if (!ok) __builtin_trap();
}

using Pairs = std::vector<std::pair<std::string, std::string>>;

Pairs parse(const char* data, std::size_t size, std::size_t piece) {
  Pairs out;
  qel::PropertiesParser parser([&out](const MString& k, const MString& v) {
    out.emplace_back(k.cStr() != nullptr ? k.cStr() : "", v.cStr() != nullptr ? v.cStr() : "");
  });
  for (std::size_t at = 0; at < size; at += piece) {
    parser.feed(data + at, std::min(piece, size - at));
  }
  parser.finish();
  return out;
}

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) {
    return 0;
  }
  std::setlocale(LC_ALL, (data[0] & 1) != 0 ? "C.UTF-8" : "C");
  const std::size_t piece = 1 + (data[0] >> 1);
  const auto* text = reinterpret_cast<const char*>(data + 1);
  const std::size_t n = size - 1;

  const Pairs whole = parse(text, n, n + 1);
  check(parse(text, n, piece) == whole);
  for (const auto& [key, value] : whole) {
    check(!key.empty() && !isBlank(key.front()) && !isBlank(key.back()));
    check(key.size() + value.size() < qel::PropertiesParser::kMaxLineBytes);
    check(value.empty() || !isBlank(value.front()));
  }
  return 0;
}
