// The code set of the current LC_CTYPE locale: single-byte when
// MB_CUR_MAX is 1, UTF-8 by its name, any other multibyte code set left to
// mbrlen.
#include "platform/CodeSet.h"

#include <langinfo.h>
#include <strings.h>

#include <cstdlib>
#include <cstring>

namespace qel::port {

CodeSet currentCodeSet() {
  if (MB_CUR_MAX == 1) {
    return {CodeSetKind::kSingleByte, nullptr};
  }
  // The name is compared with the last one this thread saw (a short string
  // compare), so the UTF-8 test runs only when the locale changes.
  struct Seen {
    char name[64];
    CodeSetKind kind;
  };
  thread_local Seen seen{{}, CodeSetKind::kOther};
  const char* codeset = nl_langinfo(CODESET);
  if (codeset == nullptr) {
    codeset = "";
  }
  if (seen.name[0] != '\0' && std::strcmp(seen.name, codeset) == 0) {
    return {seen.kind, nullptr};
  }
  const CodeSetKind kind = strcasecmp(codeset, "UTF-8") == 0 || strcasecmp(codeset, "UTF8") == 0
                               ? CodeSetKind::kUtf8
                               : CodeSetKind::kOther;
  if (std::strlen(codeset) < sizeof seen.name) {
    std::strcpy(seen.name, codeset);  // NOLINT: length checked above
    seen.kind = kind;
  }
  return {kind, nullptr};
}

}  // namespace qel::port
