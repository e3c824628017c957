// Splitting a command line into arguments, the way Windows programs split
// theirs, so that one command-line text means the same arguments on every
// platform.
//
// Arguments are separated by blanks and tabs outside double quotes. A double
// quote toggles quoting; inside quotes, two double quotes in a row give one
// literal quote. Backslashes are literal except before a double quote: 2n
// backslashes and a quote give n backslashes and a toggle, 2n + 1 backslashes
// and a quote give n backslashes and a literal quote. A quoted empty text is
// an empty argument.
#ifndef QEL_PROCESS_COMMANDLINE_H_
#define QEL_PROCESS_COMMANDLINE_H_

#include <string>
#include <vector>

namespace qel {

// The arguments of text, in order; linear in its length.
std::vector<std::string> splitCommandLine(const char* text);

}  // namespace qel

#endif  // QEL_PROCESS_COMMANDLINE_H_
