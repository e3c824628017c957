#include "binding/Utf16Pieces.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <new>
#include <string>

#include "binding/ModifiedUtf8.h"

namespace qel {
namespace {

constexpr std::size_t kSizeMax = std::numeric_limits<std::size_t>::max();
constexpr std::size_t kInt32Max = 0x7FFFFFFF;

// The unit at a position of an imaginary text as long as any test needs:
// mostly ASCII, with U+0000, Latin-1, a three-byte unit and a surrogate
// sprinkled in so that pieces end in the middle of every kind of run.
char16_t unitAt(std::size_t pos) {
  switch (pos % 13) {
    case 3:
      return 0;
    case 5:
      return 0xE9;
    case 8:
      return 0x20AC;
    case 11:
      return 0xD83D;
    default:
      return static_cast<char16_t>('a' + pos % 26);
  }
}

// The text's units [begin, end), encoded in one go.
std::string wholeEncoding(std::size_t begin, std::size_t end) {
  std::u16string units;
  for (std::size_t at = begin; at < end; ++at) units += unitAt(at);
  std::string out(3 * units.size(), '\0');
  out.resize(utf16ToModifiedUtf8(units.data(), units.size(), out.data()));
  return out;
}

struct Range {
  const char* what;
  std::size_t begin;
  std::size_t end;
};

// Ranges ending at the lengths where a fixed-stride position would wrap: a
// Java string's largest length, the largest count whose encoding can be
// sized, and the end of the address space. Only the last few pieces are
// read, so nothing of that size is ever allocated.
const Range kRanges[] = {
    {"empty", 0, 0},
    {"empty near the top", kSizeMax, kSizeMax},
    {"one unit", 0, 1},
    {"exactly one piece", 0, kPieceUnits},
    {"one piece and a unit", 0, kPieceUnits + 1},
    {"end of a Java string", kInt32Max - 3 * kPieceUnits - 5, kInt32Max},
    {"a piece short of the end of a Java string", kInt32Max - kPieceUnits, kInt32Max},
    {"largest encodable text", kSizeMax / 3 - 2 * kPieceUnits - 1, kSizeMax / 3},
    {"end of the address space", kSizeMax - 2 * kPieceUnits - 7, kSizeMax},
};

TEST(Utf16PiecesTest, PiecesCoverTheRangeExactlyAtExtremeLengths) {
  for (const Range& r : kRanges) {
    std::size_t next = r.begin;
    std::size_t copies = 0;
    std::string streamed;
    forEachModifiedUtf8Piece(
        r.begin, r.end,
        [&](std::size_t at, std::size_t m, char16_t* units) {
          ASSERT_EQ(at, next) << r.what;
          ASSERT_GE(m, 1u) << r.what;
          ASSERT_LE(m, kPieceUnits) << r.what;
          ASSERT_LE(m, r.end - at) << r.what;
          for (std::size_t k = 0; k < m; ++k) units[k] = unitAt(at + k);
          next = at + m;
          ++copies;
        },
        [&](const char* bytes, std::size_t n) {
          ASSERT_LE(n, 3 * kPieceUnits) << r.what;
          streamed.append(bytes, n);
        });
    EXPECT_EQ(next, r.end) << r.what;
    EXPECT_EQ(copies, (r.end - r.begin + kPieceUnits - 1) / kPieceUnits) << r.what;
    EXPECT_EQ(streamed, wholeEncoding(r.begin, r.end)) << r.what;
  }
}

TEST(Utf16PiecesTest, SmallBuffersAreNeverOverrun) {
  // A capacity that divides nothing evenly, at the very top of the range.
  constexpr std::size_t kCapacity = 3;
  char16_t units[kCapacity + 1];
  units[kCapacity] = u'#';  // sentinel just past the buffer
  for (std::size_t length : {1u, 2u, 3u, 4u, 7u}) {
    std::size_t next = kSizeMax - length;
    forEachUnitPiece(
        kSizeMax - length, kSizeMax, units, kCapacity,
        [&](std::size_t at, std::size_t m, char16_t* into) {
          ASSERT_EQ(at, next);
          ASSERT_LE(m, kCapacity);
          for (std::size_t k = 0; k < m; ++k) into[k] = u'x';
        },
        [&](const char16_t* piece, std::size_t m) {
          ASSERT_EQ(piece, units);
          next += m;
        });
    EXPECT_EQ(next, kSizeMax) << length;
    EXPECT_EQ(units[kCapacity], u'#') << length;
  }
}

TEST(Utf16PiecesTest, EncodingCapacityIsCheckedBeforeItWraps) {
  EXPECT_EQ(modifiedUtf8Capacity(0), 1u);
  if constexpr (sizeof(std::size_t) == 8) {
    EXPECT_EQ(modifiedUtf8Capacity(kInt32Max), 3 * std::uint64_t{kInt32Max} + 1);
  }
  EXPECT_EQ(modifiedUtf8Capacity((kSizeMax - 1) / 3), kSizeMax - 2);
  for (std::size_t n : {kSizeMax / 3, kSizeMax / 3 + 1, kSizeMax / 2, kSizeMax}) {
    EXPECT_THROW(modifiedUtf8Capacity(n), std::bad_alloc) << n;
  }
}

}  // namespace
}  // namespace qel
