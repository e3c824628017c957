// QelDigest: MD5 checksums of texts and numbers as lowercase hexadecimal
// text, whole (32 characters) or short (10 characters), optionally keyed.
//
// Data is fed in one call (checksum(text)) or streamed between initUpdate()
// and endUpdate(). In secure mode initUpdate() feeds the key ahead of the
// data, so a secure checksum is the MD5 of the key's bytes followed by the
// data's bytes. The default key is built into the library and never handed
// out.
//
// Feeding while idle (before initUpdate() or after endUpdate()) is a misuse:
// it is reported through qelTerminate and then a fresh digest is started
// exactly as initUpdate() would, so the result is always the MD5 of what was
// fed since (key first in secure mode).
//
// Texts are fed byte for byte up to their terminator, without any code-page
// interpretation. Numbers are fed as their little-endian bytes whatever the
// host's byte order.
//
// The result text belongs to the engine: the pointers returned by
// checksum() and shortChecksum() stay valid until the next call that starts,
// finishes or shortens a digest. One engine is used by one thread at a time.
#ifndef QEL_SERVICES_QELDIGEST_H_
#define QEL_SERVICES_QELDIGEST_H_

#include <cstddef>
#include <cstdint>

#include "qelLib/MString.h"
#include "services/Md5.h"

namespace qel {

class QelDigest {
 public:
  // Secure mode off, the default key, no digest started.
  QelDigest();
  virtual ~QelDigest();
  QelDigest(const QelDigest&) = delete;
  QelDigest& operator=(const QelDigest&) = delete;

  // "QelDigest".
  virtual const char* className() const;

  // --- Streaming ----------------------------------------------------------
  // Starts a new digest (dropping any under way), empties the result and, in
  // secure mode, feeds the key.
  QelDigest& initUpdate();
  // A NUL-terminated byte string; null feeds nothing.
  QelDigest& update(const char* text);
  // The bytes of an MString.
  QelDigest& update(const MString& text);
  // n bytes of text held by the caller (the same report as the MString form).
  QelDigest& updateText(const char* bytes, std::size_t n);
  // A text handed over in pieces: forEachPiece(sink) calls
  // sink(const char* bytes, std::size_t n) once per piece, and not at all
  // for an empty text. Fed as updateText() would feed the whole text: the
  // same bytes and, while idle, the same report, made once before the first
  // piece, so an empty text is no exception.
  template <class ForEachPiece>
  QelDigest& updateTextPieces(ForEachPiece&& forEachPiece) {
    startText();
    forEachPiece([this](const char* bytes, std::size_t n) {
      context_.update(bytes, bytes != nullptr ? n : 0);
    });
    return *this;
  }
  // n raw bytes; bytes may be null when n is 0.
  QelDigest& update(const void* bytes, std::size_t n);
  // Raw bytes handed over in pieces, fed as update(bytes, n) would feed them
  // all at once: one report while idle, made before the first piece.
  template <class ForEachPiece>
  QelDigest& updateBytePieces(ForEachPiece&& forEachPiece) {
    feed(kRawReportLine, nullptr, 0);
    forEachPiece([this](const void* bytes, std::size_t n) { context_.update(bytes, n); });
    return *this;
  }
  // The 4 or 8 little-endian bytes of a value (a double as its IEEE 754
  // binary64 bits).
  QelDigest& update(std::int32_t value);
  QelDigest& update(std::int64_t value);
  QelDigest& update(double value);
  // Finishes the digest: the result becomes 32 lowercase hexadecimal digits
  // and the working state is wiped. While idle (no initUpdate() since the
  // last endUpdate(), or none at all) it only empties the result, so a
  // second endUpdate() in a row leaves an empty result.
  QelDigest& endUpdate();

  // --- Results --------------------------------------------------------------
  // The current result: empty before the first digest, after initUpdate()
  // and after an endUpdate() while idle; 32 digits after endUpdate(), or the
  // short form.
  const char* checksum() const;
  // Shortens a 32-digit result in place to the 10-character form and
  // returns it; any other result is returned unchanged.
  const char* shortChecksum();

  // --- One call: initUpdate(), update(), endUpdate() ---------------------------
  // A null text counts as empty.
  const char* checksum(const char* text);
  const char* checksum(const char* bytes, std::size_t n);
  const char* shortChecksum(const char* text);
  const char* shortChecksum(const char* bytes, std::size_t n);

  // --- Secure mode ---------------------------------------------------------------
  // Replaces the key unless the new one is empty (or null). Takes effect at
  // the next initUpdate(); does not switch secure mode.
  QelDigest& setSecureKey(const MString& key);
  QelDigest& setSecureKey(const char* key);
  // 1 switches secure mode on, any other value off.
  QelDigest& setSecure(int on);
  // 1 when secure mode is on, else 0.
  int isSecure() const;

  // checksum() and shortChecksum() always return the same storage, of this
  // many bytes, which lives as long as the engine: a caller may read the
  // result in place.
  static constexpr std::size_t kResultSize = 36;

 private:
  // The report line of the raw-byte forms (kLineRaw in the source).
  static constexpr int kRawReportLine = 126;

  // Reports a feed while idle (at the given report line) and starts a fresh
  // digest, then feeds n bytes.
  QelDigest& feed(int reportLine, const void* bytes, std::size_t n);
  // feed() of no bytes with the report line of texts.
  void startText();
  void shorten();

  // 32 digits or the short form, NUL-terminated.
  char resultText_[kResultSize];
  MString key_;
  std::int32_t secure_;
  Md5 context_;
  unsigned char digest_[Md5::kDigestSize];
  std::int32_t initialised_;
};

}  // namespace qel

#endif  // QEL_SERVICES_QELDIGEST_H_
