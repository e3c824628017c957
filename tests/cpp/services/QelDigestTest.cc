/*
 * Tests QelDigest, which returns MD5 digests as 32 lowercase hex digits and as a 10-digit short
 * form. A digest can be taken in one call or streamed through initUpdate, update and endUpdate;
 * numbers are fed little-endian. Secure mode puts a key in front of the data, and feeding while no
 * stream is under way writes a report to stderr and then starts a fresh digest. Expected values
 * come from Md5 directly, so the wrapper is checked against the plain digest.
 */
#include "services/QelDigest.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "services/Md5.h"

namespace {

using qel::QelDigest;

// Gives the reference digest, computed straight from Md5 without QelDigest.
std::string md5Hex(const std::string& data) {
  static const char kHex[] = "0123456789abcdef";
  unsigned char d[qel::Md5::kDigestSize];
  qel::Md5::compute(data.data(), data.size(), d);
  std::string s;
  for (unsigned char b : d) {
    s += kHex[b >> 4];
    s += kHex[b & 15];
  }
  return s;
}

// Builds the exact stderr report for feeding while idle; the line number differs between groups of
// update overloads.
std::string idleReport(int line) {
  return "Assertion failed: file \"w:\\CPP\\Src\\core\\qelLib\\QelDigest\", line " +
         std::to_string(line) + "\nCan't update digest before initialize.\n";
}

// The key the library ships with; stored secure checksums depend on it.
const std::string kDefaultKey = "52719046";

TEST(QelDigestTest, WholeAndShortForms) {
  QelDigest d;
  EXPECT_STREQ(d.className(), "QelDigest");
  EXPECT_STREQ(d.checksum(""), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_STREQ(d.shortChecksum(""), "78e984bfdd");
  EXPECT_STREQ(d.checksum("abc"), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_STREQ(d.shortChecksum("abc"), "712f904c91");
  EXPECT_STREQ(d.checksum(nullptr), "d41d8cd98f00b204e9800998ecf8427e");
  // The length argument limits the input to its first 3 bytes, "abc".
  EXPECT_STREQ(d.checksum("abcdef", 3), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_STREQ(d.shortChecksum("abcdef", 3), "712f904c91");
}

TEST(QelDigestTest, ShorteningTakesEveryThirdDigitReversedAndIsIdempotent) {
  QelDigest d;
  const std::string full = d.checksum("message digest");
  ASSERT_EQ(full.size(), 32u);
  std::string expected;
  // Takes the digits at positions 30, 27, down to 3: ten digits in reverse order.
  for (int pos = 30; pos >= 3; pos -= 3) expected += full[pos];
  EXPECT_STREQ(d.shortChecksum(), expected.c_str());
  // Shortening replaces the stored result, so checksum() now returns the short form, and
  // shortening it again changes nothing.
  EXPECT_STREQ(d.checksum(), expected.c_str());
  EXPECT_STREQ(d.shortChecksum(), expected.c_str());
}

TEST(QelDigestTest, ResultIsEmptyBeforeAnyDigestAndAfterInitUpdate) {
  QelDigest d;
  EXPECT_STREQ(d.checksum(), "");
  EXPECT_STREQ(d.shortChecksum(), "");
  d.checksum("abc");
  // initUpdate clears the previous result, so nothing is returned until endUpdate.
  d.initUpdate();
  EXPECT_STREQ(d.checksum(), "");
  EXPECT_STREQ(d.shortChecksum(), "");
}

TEST(QelDigestTest, StreamedTextEqualsOneCall) {
  QelDigest d;
  testing::internal::CaptureStderr();
  // updateText with length 1 takes only "c", so the stream feeds "abc"; a null pointer and an
  // empty MString add nothing and raise no report.
  d.initUpdate().update("a").update(MString("b")).updateText("cX", 1).endUpdate();
  EXPECT_STREQ(d.checksum(), "900150983cd24fb0d6963f7d28e17f72");
  d.initUpdate().update(static_cast<const char*>(nullptr)).update(MString()).endUpdate();
  EXPECT_STREQ(d.checksum(), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(QelDigestTest, NumbersAreFedLittleEndian) {
  QelDigest d;
  d.initUpdate().update(std::int32_t{1}).endUpdate();
  EXPECT_EQ(d.checksum(), md5Hex(std::string("\x01\x00\x00\x00", 4)));
  d.initUpdate().update(std::int64_t{1}).endUpdate();
  EXPECT_EQ(d.checksum(), md5Hex(std::string("\x01\0\0\0\0\0\0\0", 8)));
  d.initUpdate().update(std::int32_t{-2}).update(std::int64_t{0x0102030405060708}).endUpdate();
  EXPECT_EQ(d.checksum(),
            md5Hex(std::string("\xfe\xff\xff\xff\x08\x07\x06\x05\x04\x03\x02\x01", 12)));
  d.initUpdate().update(1.0).update(-0.0).endUpdate();
  // A double is fed as its IEEE 754 bits, low byte first: 1.0 ends in f0 3f, and -0.0 has only the
  // sign bit set.
  EXPECT_EQ(d.checksum(), md5Hex(std::string("\0\0\0\0\0\0\xf0\x3f\0\0\0\0\0\0\0\x80", 16)));
  const unsigned char raw[] = {0x00, 0xff, 0x80};
  d.initUpdate().update(raw, sizeof raw).endUpdate();
  EXPECT_EQ(d.checksum(), md5Hex(std::string("\x00\xff\x80", 3)));
}

TEST(QelDigestTest, SecureModePrependsKey) {
  QelDigest d;
  const std::string plain = d.checksum("data");
  d.setSecure(1);
  EXPECT_EQ(d.isSecure(), 1);
  EXPECT_EQ(d.checksum("data"), md5Hex(kDefaultKey + "data"));
  EXPECT_NE(d.checksum("data"), plain);

  d.setSecureKey(MString("k1"));
  EXPECT_EQ(d.checksum("data"), md5Hex("k1data"));
  // Empty and null keys leave the key unchanged, so k1 stays in use.
  d.setSecureKey(MString(""));
  d.setSecureKey(static_cast<const char*>(nullptr));
  d.setSecureKey("");
  EXPECT_EQ(d.checksum("data"), md5Hex("k1data"));
  d.setSecureKey("k2");
  // In secure mode a stream also starts with the key, just as the one-call form does.
  d.initUpdate().update("da").update("ta").endUpdate();
  EXPECT_EQ(d.checksum(), md5Hex("k2data"));

  d.setSecure(0);
  EXPECT_EQ(d.isSecure(), 0);
  EXPECT_EQ(d.checksum("data"), plain);
  // Only exactly 1 switches secure mode on.
  d.setSecure(2);
  EXPECT_EQ(d.isSecure(), 0);
  EXPECT_EQ(d.checksum("data"), plain);
}

TEST(QelDigestTest, SecureModeIsReadOnlyWhenADigestStarts) {
  QelDigest d;
  d.initUpdate();
  // The secure flag is read when a digest starts, so changing it mid-stream only affects the next
  // digest.
  d.setSecure(1);
  d.update("data").endUpdate();
  EXPECT_EQ(d.checksum(), md5Hex("data"));
  d.initUpdate();
  d.setSecure(0);
  d.update("data").endUpdate();
  EXPECT_EQ(d.checksum(), md5Hex(kDefaultKey + "data"));
}

TEST(QelDigestTest, OneCallDiscardsStreamUnderWay) {
  QelDigest d;
  d.initUpdate().update("lost");
  // The one-call form drops the "lost" bytes of the stream under way and ends that stream.
  EXPECT_STREQ(d.checksum("abc"), "900150983cd24fb0d6963f7d28e17f72");
  // The stream ended with the one-call form: feeding again is a misuse.
  testing::internal::CaptureStderr();
  d.update("x");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), idleReport(106));
}

TEST(QelDigestTest, UpdateWhileIdleReportsThenStartsFreshDigest) {
  QelDigest d;
  testing::internal::CaptureStderr();
  // The idle update reports and then starts a digest that already holds "a", so after "bc" the
  // result is the digest of "abc".
  d.update("a");
  const std::string first = testing::internal::GetCapturedStderr();
  EXPECT_EQ(first, idleReport(106));
  d.update("bc").endUpdate();
  EXPECT_STREQ(d.checksum(), "900150983cd24fb0d6963f7d28e17f72");

  testing::internal::CaptureStderr();
  d.update(MString("abc")).endUpdate();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), idleReport(116));
  EXPECT_STREQ(d.checksum(), "900150983cd24fb0d6963f7d28e17f72");

  testing::internal::CaptureStderr();
  d.updateText("abc", 3).endUpdate();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), idleReport(116));
  EXPECT_STREQ(d.checksum(), "900150983cd24fb0d6963f7d28e17f72");

  testing::internal::CaptureStderr();
  // The int32, int64 and double updates, and a char pointer with a length, share one report line;
  // each starts a fresh digest, and the last feeds nothing.
  d.update(std::int32_t{1});
  d.endUpdate();
  d.update(std::int64_t{1});
  d.endUpdate();
  d.update(1.0);
  d.endUpdate();
  d.update("", 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            idleReport(126) + idleReport(126) + idleReport(126) + idleReport(126));
  d.endUpdate();
  EXPECT_STREQ(d.checksum(), "d41d8cd98f00b204e9800998ecf8427e");

  // In secure mode the fresh digest starts with the key, as initUpdate would.
  d.setSecure(1);
  testing::internal::CaptureStderr();
  // The fresh digest started by an idle update also begins with the key.
  d.update("data").endUpdate();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), idleReport(106));
  EXPECT_EQ(d.checksum(), md5Hex(kDefaultKey + "data"));
}

// A text handed over in pieces (as from Java) is reported while idle like a
// whole one, once, whatever the number of pieces: none for the empty text.
TEST(QelDigestTest, PiecewiseTextWhileIdleIsReportedOnceLikeAWholeOne) {
  const std::vector<std::vector<std::string>> texts = {{}, {"a"}, {"a", "b", "c"}};
  for (const auto& pieces : texts) {
    QelDigest d;
    std::string whole;
    testing::internal::CaptureStderr();
    // The callable hands the sink each piece in turn; even with no pieces, exactly one report is
    // written.
    d.updateTextPieces([&](auto&& sink) {
      for (const std::string& p : pieces) {
        sink(p.data(), p.size());
        whole += p;
      }
    });
    EXPECT_EQ(testing::internal::GetCapturedStderr(), idleReport(116)) << whole;
    d.endUpdate();
    EXPECT_EQ(d.checksum(), md5Hex(whole));
  }
}

TEST(QelDigestTest, DigestsOfLongStreams) {
  // Crosses block boundaries inside one update and between updates.
  QelDigest d;
  std::string data;
  d.initUpdate();
  for (int i = 0; i < 300; ++i) {
    // Pieces of 0 to 66 bytes, fed as C strings, land at every offset within a block.
    const std::string piece(static_cast<std::size_t>(i % 67), static_cast<char>('a' + i % 26));
    d.update(piece.c_str());
    data += piece;
  }
  d.endUpdate();
  EXPECT_EQ(d.checksum(), md5Hex(data));
  // The one-call form over the whole buffer must match the streamed digest.
  EXPECT_STREQ(d.checksum(data.data(), data.size()), md5Hex(data).c_str());
}

}  // namespace

namespace {

TEST(QelDigestIdleEndTest, EndWithoutStartGivesNoResultInsteadOfABogusOne) {
  qel::QelDigest d;
  // Without initUpdate, endUpdate yields an empty result rather than a digest of an unset context.
  d.endUpdate();
  EXPECT_STREQ(d.checksum(), "");
  d.checksum("abc");
  d.endUpdate();  // a second end: the context was wiped by the first
  EXPECT_STREQ(d.checksum(), "");
}

}  // namespace
