// Message files carried by the host program rather than by an installation:
// the Java binding registers the ones its jar holds when the library loads.
// StringMap reads them, by file name, when the installation's Lang directory
// gave it no file at all, so a program with only the jar gets its texts and
// no report of missing files. An installation's own files always win.
//
// At most kMaxFiles files of at most kMaxFileBytes each are kept; further or
// larger ones are refused.
//
// Thread safety: every function may be called from any thread.
#ifndef QEL_DIAGNOSTICS_BUNDLEDMESSAGES_H_
#define QEL_DIAGNOSTICS_BUNDLEDMESSAGES_H_

#include <cstddef>
#include <cstdint>
#include <string>

namespace qel {

constexpr std::size_t kMaxBundledFiles = 64;
constexpr std::size_t kMaxBundledFileBytes = 1 << 20;

// Registers (or replaces) the file fileName ("InfoStrings-English.properties").
// False when refused by the limits above.
bool addBundledMessageFile(const std::string& fileName, std::string content);

// The content of a registered file; false when none has that name.
bool bundledMessageFile(const std::string& fileName, std::string& content);

// Forgets every registered file (tests).
void clearBundledMessageFiles();

// Changes whenever a file is registered, replaced or forgotten.
std::uint64_t bundledMessagesGeneration();

}  // namespace qel

#endif  // QEL_DIAGNOSTICS_BUNDLEDMESSAGES_H_
