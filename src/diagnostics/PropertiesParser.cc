/*
 * Turns input fed in pieces of any size into lines held in one reusable buffer, and hands each
 * line's key and value to the sink. feed() may be called any number of times; each line feed
 * closes a line through endLine(). finish() must follow the last feed() so that a final line
 * without a line feed is handed over.
 */
#include "diagnostics/PropertiesParser.h"

#include <cstring>
#include <utility>

#include "platform/Mbcs.h"

namespace qel {

PropertiesParser::PropertiesParser(Sink sink) : sink_(std::move(sink)) {
  line_.reserve(kMaxLineBytes + 1);
}

void PropertiesParser::feed(const char* data, std::size_t n) {
  const char* p = data;
  const char* end = data + n;
  while (p < end) {
    const auto* nl =
        static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
    const char* stop = nl != nullptr ? nl : end;
    const std::size_t piece = static_cast<std::size_t>(stop - p);
    sawBytes_ = sawBytes_ || piece > 0;
    // One byte beyond the limit is kept so a CR ending a full line is still
    // recognised; endLine() cuts back.
    const std::size_t room = kMaxLineBytes + 1 - line_.size();
    // Example: with 500 bytes held, room is 12, so a 30-byte piece keeps 12 bytes and marks the
    // line as cut.
    if (piece > room) {
      cut_ = true;
    }
    line_.append(p, piece < room ? piece : room);
    if (nl == nullptr) {
      return;
    }
    endLine();
    p = nl + 1;
  }
}

void PropertiesParser::finish() {
  // Each endLine() clears sawBytes_, so input that ends in a line feed hands over no extra empty
  // line.
  if (sawBytes_) {
    endLine();
  }
}

void PropertiesParser::endLine() {
  std::string line;
  line.swap(line_);
  // The buffer was swapped out, so the reservation is made again and later appends in feed() do
  // not reallocate.
  line_.reserve(kMaxLineBytes + 1);
  const bool cut = cut_;
  cut_ = false;
  sawBytes_ = false;

  line.resize(std::strlen(line.c_str()));  // a zero byte ends the text
  // Only an uncut line's last byte is its real last byte; a cut line is shortened to the limit
  // below anyway.
  if (!cut && !line.empty() && line.back() == '\r') {
    line.pop_back();
  }
  if (line.size() > kMaxLineBytes || cut) {
    line.resize(line.size() < kMaxLineBytes ? line.size() : kMaxLineBytes);
    // Never keep part of a multibyte character.
    line.resize(port::bytesInChars(line.c_str(), line.size()));
  }
  if (line.empty() || line[0] == '#' || line[0] == '!') {
    return;
  }
  MString text(line.c_str());
  text.trimLeft().trimRight();
  const int eq = text.find("=");
  if (eq < 0) {
    return;
  }
  MString key = text.left(eq);
  key.trimRight();
  if (key.isEmpty() != 0) {
    return;
  }
  MString value = text.substring(eq + 1, text.length());
  value.trimLeft();
  sink_(key, value);
}

void parseProperties(const char* text, std::size_t n, const PropertiesParser::Sink& sink) {
  PropertiesParser parser(sink);
  parser.feed(text, n);
  parser.finish();
}

}  // namespace qel
