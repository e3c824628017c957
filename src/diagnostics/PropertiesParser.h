// PropertiesParser: the message files' line format, fed in pieces.
//
// A line ends at a line feed (a CR in front of it is dropped, so CR LF files
// read like LF files). Per line:
//   - empty, or starting with "#" or "!" in its very first byte: a comment
//     (tested before trimming, so an indented "#" starts a key);
//   - otherwise trimmed of white space at both ends and split at the first
//     "=": the key is what precedes it without trailing white space, the
//     value what follows without leading white space (it may be empty and
//     may hold further "="). A line without "=", or with an empty key, is
//     ignored. No escapes, no continuation lines.
// A line keeps at most kMaxLineBytes bytes, cut back to a whole character;
// the rest of a longer line is dropped (never read as a line of its own). A
// zero byte ends the line's text. The last line counts even without a final
// line feed (finish()).
//
// Memory stays bounded whatever the input: one line buffer of at most
// kMaxLineBytes bytes.
#ifndef QEL_DIAGNOSTICS_PROPERTIESPARSER_H_
#define QEL_DIAGNOSTICS_PROPERTIESPARSER_H_

#include <cstddef>
#include <functional>
#include <string>

#include "qelLib/MString.h"

namespace qel {

class PropertiesParser {
 public:
  using Sink = std::function<void(const MString& key, const MString& value)>;
  static constexpr std::size_t kMaxLineBytes = 511;

  explicit PropertiesParser(Sink sink);

  void feed(const char* data, std::size_t n);
  // Ends the input: a last line without a line feed is handed over.
  void finish();

 private:
  void endLine();

  Sink sink_;
  std::string line_;
  bool cut_ = false;       // the line was longer than kMaxLineBytes
  bool sawBytes_ = false;  // the current line has at least one byte
};

// Parses a whole text.
void parseProperties(const char* text, std::size_t n, const PropertiesParser::Sink& sink);

}  // namespace qel

#endif  // QEL_DIAGNOSTICS_PROPERTIESPARSER_H_
