// Text for the content of an XML element.
#ifndef QEL_DIAGNOSTICS_XMLTEXT_H_
#define QEL_DIAGNOSTICS_XMLTEXT_H_

#include <string>

namespace qel {

// Appends s, a text in the locale's code set, to out as UTF-8 XML character
// data: "&", "<" and ">" become entity references; bytes that do not decode,
// and characters XML 1.0 forbids (C0 controls other than tab, line feed and
// carriage return; U+FFFE, U+FFFF), become U+FFFD. A null s appends nothing.
void appendXmlText(std::string& out, const char* s);

}  // namespace qel

#endif  // QEL_DIAGNOSTICS_XMLTEXT_H_
