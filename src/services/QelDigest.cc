#include "services/QelDigest.h"

#include <cstring>

#include "qelLib/qelTerminate.h"

namespace qel {

namespace {

constexpr const char* kReportFile = "w:\\CPP\\Src\\core\\qelLib\\QelDigest";
constexpr const char* kIdleMessage = "Can't update digest before initialize.";
// Report lines of the three feeding forms.
constexpr int kLineByteString = 106;
constexpr int kLineText = 116;
constexpr int kLineRaw = 126;  // also QelDigest::kRawReportLine

// The library's built-in secure-mode key.
constexpr char kDefaultKey[] = "52719046";

constexpr std::size_t kHexLength = 2 * Md5::kDigestSize;
constexpr std::size_t kShortLength = 10;

inline std::size_t textLength(const char* text) { return text != nullptr ? std::strlen(text) : 0; }

// The two lowercase hex digits of every byte value: one table load per byte
// of the digest instead of two nibble lookups (a short digest's result is
// most of its cost after the compression itself).
struct HexPairs {
  char pairs[256][2];
  constexpr HexPairs() : pairs{} {
    constexpr char kHex[] = "0123456789abcdef";
    for (int b = 0; b < 256; ++b) {
      pairs[b][0] = kHex[b >> 4];
      pairs[b][1] = kHex[b & 0x0f];
    }
  }
};
constexpr HexPairs kHexPairs;

}  // namespace

QelDigest::QelDigest() : resultText_{}, key_(kDefaultKey), secure_(0), digest_{}, initialised_(0) {
  // Nothing fed yet: a zeroed context, as left by a finished digest.
  context_.wipe();
}

// The context wipes itself.
QelDigest::~QelDigest() { secureZero(digest_, sizeof digest_); }

const char* QelDigest::className() const { return "QelDigest"; }

QelDigest& QelDigest::initUpdate() {
  context_.reset();
  initialised_ = 1;
  resultText_[0] = '\0';
  if (secure_ == 1) {
    const char* key = key_.cStr();
    context_.update(key, textLength(key));
  }
  return *this;
}

QelDigest& QelDigest::feed(int reportLine, const void* bytes, std::size_t n) {
  if (initialised_ != 1) {
    qelTerminate(kReportFile, reportLine, kIdleMessage);
    initUpdate();
  }
  context_.update(bytes, n);
  return *this;
}

void QelDigest::startText() { feed(kLineText, nullptr, 0); }

QelDigest& QelDigest::update(const char* text) {
  return feed(kLineByteString, text, textLength(text));
}

QelDigest& QelDigest::update(const MString& text) {
  const char* bytes = text.cStr();
  return feed(kLineText, bytes, textLength(bytes));
}

QelDigest& QelDigest::updateText(const char* bytes, std::size_t n) {
  return feed(kLineText, bytes, bytes != nullptr ? n : 0);
}

QelDigest& QelDigest::update(const void* bytes, std::size_t n) {
  return feed(kLineRaw, bytes, bytes != nullptr ? n : 0);
}

QelDigest& QelDigest::update(std::int32_t value) {
  const auto v = static_cast<std::uint32_t>(value);
  unsigned char bytes[4];
  for (std::size_t i = 0; i < sizeof bytes; ++i)
    bytes[i] = static_cast<unsigned char>(v >> (8 * i));
  return feed(kLineRaw, bytes, sizeof bytes);
}

QelDigest& QelDigest::update(std::int64_t value) {
  const auto v = static_cast<std::uint64_t>(value);
  unsigned char bytes[8];
  for (std::size_t i = 0; i < sizeof bytes; ++i)
    bytes[i] = static_cast<unsigned char>(v >> (8 * i));
  return feed(kLineRaw, bytes, sizeof bytes);
}

QelDigest& QelDigest::update(double value) {
  static_assert(sizeof(double) == sizeof(std::int64_t), "double must be binary64");
  std::int64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return update(bits);
}

QelDigest& QelDigest::endUpdate() {
  if (initialised_ != 1) {
    // Nothing was started (or it was finished already): the wiped context
    // would give a value that is the MD5 of nothing fed. No result instead.
    resultText_[0] = '\0';
    return *this;
  }
  context_.finish(digest_);
  initialised_ = 0;
  for (std::size_t i = 0; i < Md5::kDigestSize; ++i) {
    std::memcpy(resultText_ + 2 * i, kHexPairs.pairs[digest_[i]], 2);
  }
  resultText_[kHexLength] = '\0';
  return *this;
}

const char* QelDigest::checksum() const { return resultText_; }

void QelDigest::shorten() {
  if (std::strlen(resultText_) != kHexLength) return;
  char shortForm[kShortLength];
  // Positions 30, 27, ..., 3 in that order.
  for (std::size_t i = 0; i < kShortLength; ++i) shortForm[i] = resultText_[30 - 3 * i];
  std::memcpy(resultText_, shortForm, kShortLength);
  resultText_[kShortLength] = '\0';
}

const char* QelDigest::shortChecksum() {
  shorten();
  return resultText_;
}

const char* QelDigest::checksum(const char* text) { return checksum(text, textLength(text)); }

const char* QelDigest::checksum(const char* bytes, std::size_t n) {
  initUpdate();
  context_.update(bytes, bytes != nullptr ? n : 0);
  endUpdate();
  return resultText_;
}

const char* QelDigest::shortChecksum(const char* text) {
  checksum(text);
  return shortChecksum();
}

const char* QelDigest::shortChecksum(const char* bytes, std::size_t n) {
  checksum(bytes, n);
  return shortChecksum();
}

QelDigest& QelDigest::setSecureKey(const MString& key) {
  if (key.length() > 0) key_ = key;
  return *this;
}

QelDigest& QelDigest::setSecureKey(const char* key) {
  if (key != nullptr && key[0] != '\0') key_ = key;
  return *this;
}

QelDigest& QelDigest::setSecure(int on) {
  secure_ = on == 1 ? 1 : 0;
  return *this;
}

int QelDigest::isSecure() const { return secure_; }

}  // namespace qel
