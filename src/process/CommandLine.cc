#include "process/CommandLine.h"

namespace qel {

std::vector<std::string> splitCommandLine(const char* text) {
  std::vector<std::string> args;
  if (text == nullptr) return args;
  std::string current;
  bool inArgument = false;  // an argument has begun (possibly empty, by quotes)
  bool quoted = false;
  const char* p = text;
  while (*p != '\0') {
    const char c = *p;
    if ((c == ' ' || c == '\t') && !quoted) {
      if (inArgument) {
        args.push_back(std::move(current));
        current.clear();
        inArgument = false;
      }
      ++p;
      continue;
    }
    inArgument = true;
    if (c == '\\') {
      std::size_t n = 0;
      while (*p == '\\') {
        ++n;
        ++p;
      }
      if (*p == '"') {
        current.append(n / 2, '\\');
        if (n % 2 == 1) {
          current += '"';
          ++p;
        }
        // An even run leaves the quote to be read as a toggle below.
      } else {
        current.append(n, '\\');
      }
      continue;
    }
    if (c == '"') {
      if (quoted && p[1] == '"') {
        current += '"';
        p += 2;
      } else {
        quoted = !quoted;
        ++p;
      }
      continue;
    }
    current += c;
    ++p;
  }
  if (inArgument) args.push_back(std::move(current));
  return args;
}

}  // namespace qel
