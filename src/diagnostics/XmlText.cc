/*
 * Converts a text in the locale's code set to UTF-8 XML character data one character at a time,
 * escaping the markup characters and replacing characters XML cannot hold.
 */
#include "diagnostics/XmlText.h"

#include "foundation/Utf8Encode.h"
#include "platform/Mbcs.h"

namespace qel {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool allowedInXml(char32_t cp) {
  // Example: 0x0B, a vertical tab, is refused and written as U+FFFD.
  if (cp < 0x20) {
    return cp == '\t' || cp == '\n' || cp == '\r';
  }
  // Above the C0 range only U+FFFE and U+FFFF are refused.
  return cp != 0xFFFE && cp != 0xFFFF;
}

}  // namespace

void appendXmlText(std::string& out, const char* s) {
  if (s == nullptr) {
    return;
  }
  const char* p = s;
  while (*p != '\0') {
    const auto b = static_cast<unsigned char>(*p);
    char32_t cp = b;
    int width = 1;
    // ASCII is the same in every supported code set: no decoding call.
    if (b >= 0x80) {
      width = port::decodeChar(p, &cp);
    }
    // Advancing by the decoded width keeps p on character boundaries, so the next byte is never
    // read as part of the character before it.
    p += width;
    switch (cp) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      default:
        appendUtf8(out, allowedInXml(cp) ? cp : kReplacement);
    }
  }
}

}  // namespace qel
