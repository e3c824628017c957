// The English message texts compiled into the library: the contents of
// Lang/InfoStrings-English.properties at build time, in the properties
// format.
#ifndef QEL_DIAGNOSTICS_BUILTINMESSAGES_H_
#define QEL_DIAGNOSTICS_BUILTINMESSAGES_H_

#include <string_view>

namespace qel {

std::string_view builtinEnglishMessages();

}  // namespace qel

#endif  // QEL_DIAGNOSTICS_BUILTINMESSAGES_H_
