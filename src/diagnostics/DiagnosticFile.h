// Creating the XML log and the trace file.
//
// Their names are predictable and their directory (the installation's Log
// directory, else TEMP) is often shared with other accounts, so a file is
// only ever created new (see qel::port::OutputFile::create): whatever already
// sits at a name is left alone. When the name is taken, the same name with
// "-1", "-2" ... "-99" in front of the extension is tried, in that order
// (user$Unknown$host$20261208143000-1.xml, Debug-java-20261208-143000-1.dbg).
#ifndef QEL_DIAGNOSTICS_DIAGNOSTICFILE_H_
#define QEL_DIAGNOSTICS_DIAGNOSTICFILE_H_

#include <cstdint>

#include "foundation/FilePath.h"
#include "platform/TextFiles.h"
#include "qelLib/MString.h"

namespace qel {

struct DiagnosticFile {
  bool created = false;
  // The path created; when none was, the name asked for.
  MString path;
  // Why nothing was created: the system error code.
  std::uint32_t error = 0;
};

// Creates the file `name` (directory, file name and extension) or the first
// free name with a suffix, into `file`.
DiagnosticFile createDiagnosticFile(port::OutputFile& file, const FilePath& name);

// The highest suffix tried.
constexpr int kMaxDiagnosticFileSuffix = 99;

}  // namespace qel

#endif  // QEL_DIAGNOSTICS_DIAGNOSTICFILE_H_
